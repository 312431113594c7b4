#pragma once

#include "toolkit/EventPump.h"
#include "toolkit/Scheduler.h"
#include "toolkit/SerialPort.h"

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <string>

namespace zeltra::cli {

// How a command ends; scripts branch on these.
enum ExitStatus : int {
    Success = 0,
    Differences = 1,  // diff: the files differ; verify: the processor holds other values than the file
    UsageError = 2,   // bad arguments, or a setting or slot the editor refuses
    LinkFailure = 3,  // the engine gave up, no answer in time, or the port is missing or gone
    FileRefused = 4,  // a preset the reader would not fully read, or a file that cannot be written
    VerifyFailed = 5, // push: the processor read back other values than the file after the last download
    // Stopped by a signal: the shell's 128 + its number.
    HungUp = 129,      // SIGHUP: the terminal went away
    Interrupted = 130, // SIGINT: Ctrl+C
    Terminated = 143,  // SIGTERM
};

using zeltra::EventPump;

struct CliPlatform;

// A platform of one room's own (scheduler, port, event loop), made on the thread that drives it
// and used there only: the link's blocking waits stall the thread they run on.
class RoomPlatform {
public:
    virtual ~RoomPlatform() = default;
    virtual CliPlatform& platform() = 0;
};

// What a device command drives.
struct CliPlatform {
    Scheduler& scheduler;
    SerialPort& port;
    EventPump& pump;
    // Waits at most limitMs for what was written to the device to leave the computer, before
    // the port is closed under it; none where a write is on the line at once (tests).
    std::function<void(const std::string& device, std::int64_t limitMs)> waitUntilSent = {};
    // Makes the platform of a room that `port` reaches, on the calling thread; none where the
    // rooms of a list cannot run.
    std::function<std::unique_ptr<RoomPlatform>(const std::string& port)> newRoomPlatform = {};
};

// Where output goes. Bytes are UTF-8 whatever the locale.
struct Console {
    std::ostream& out;
    std::ostream& err;
    bool errIsTerminal = false; // progress lines only for a person watching
    std::istream* in = nullptr; // a preset named "-" is read from here; null: there is none
};

} // namespace zeltra::cli
