#pragma once

#include "toolkit/Scheduler.h"
#include "toolkit/SerialPort.h"

#include <cstdint>
#include <functional>
#include <istream>
#include <ostream>

namespace zeltra::cli {

// How a command ends; scripts branch on these.
enum ExitStatus : int {
    Success = 0,
    Differences = 1, // diff: the files differ
    UsageError = 2,  // bad arguments, or a setting or slot the editor refuses
    LinkFailure = 3, // the engine gave up, no answer in time, or the port is missing or gone
    FileRefused = 4, // a preset the reader would not fully read, or a file that cannot be written
};

// How the tool lets the link run: the Qt event loop in the program, virtual time in tests.
class EventPump {
public:
    virtual ~EventPump() = default;
    // Runs events until done() holds or limitMs have passed; the result of done(). done() is
    // asked between events only, never from inside a handler.
    virtual bool runUntil(const std::function<bool()>& done, std::int64_t limitMs) = 0;
};

// What a device command drives.
struct CliPlatform {
    Scheduler& scheduler;
    SerialPort& port;
    EventPump& pump;
};

// Where output goes. Bytes are UTF-8 whatever the locale.
struct Console {
    std::ostream& out;
    std::ostream& err;
    bool errIsTerminal = false; // progress lines only for a person watching
    std::istream* in = nullptr; // a preset named "-" is read from here; null: there is none
};

} // namespace zeltra::cli
