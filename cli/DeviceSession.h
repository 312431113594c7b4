#pragma once

#include "cli/CliDialogs.h"
#include "cli/CliPlatform.h"
#include "cli/Signals.h"
#include "cli/TraceSerialPort.h"
#include "ui/Editor.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zeltra::cli {

struct DeviceOptions {
    std::string device;         // a device path, or COMn as the editor maps it
    double timeoutSeconds = 20; // the longest time without progress: a ready reply, an acknowledgement, a block
    double deadlineSeconds = 0; // for the whole command; 0 for none
    std::string tracePath;      // every byte with its time; "-" for standard error; empty for none
    std::string commandLine;    // as given, for the trace's heading
    const SharedStop* sharedStop = nullptr; // a stop caught for many sessions (the rooms of a command)
};

// The editor without its window, bound to one port, and the steps a device command takes
// through it. Each step drives the window's own controls and then lets the event loop run
// until the link reaches what the step awaits, fails, makes no progress for the timeout, or
// the deadline comes; the tool never looks at a reply itself. A step returns Success, or the
// exit status after it has written its one line on stderr.
//
// While the session lives, SIGINT, SIGTERM and SIGHUP stop the command: the next step starts
// nothing, the device is told the link ends and the command ends with 130, 143 or 129.
class DeviceSession {
public:
    DeviceSession(CliPlatform& platform, Console& console, std::string command, DeviceOptions options);
    ~DeviceSession();
    DeviceSession(const DeviceSession&) = delete;
    DeviceSession& operator=(const DeviceSession&) = delete;

    Editor& editor() { return *editor_; }
    Form1& form() { return editor_->form; }
    CliDialogs& dialogs() { return dialogs_; }

    // Opens the port directly (no scan) with the link's line settings. Fails when the trace
    // file cannot be written either.
    int openPort();
    // The connect menu item, then the 39-block load until the link is online.
    int connect();
    // Polls until the device answers ready; no frame goes out.
    int probe();
    // What a user action's transaction ends with.
    enum class Awaited {
        Acknowledgement, // the device acknowledges the frame
        RecallEnd,       // a mode recall's load has ended
    };
    // Runs a user action and, when its handler started a transaction, lets the link run until
    // the awaited event. `started` (if given) tells whether there was a transaction at all.
    int perform(const std::function<void()>& action, const std::string& what,
                Awaited awaited = Awaited::Acknowledgement, bool* started = nullptr);
    // The disconnect menu item, until the device has acknowledged and the port is closed.
    int disconnect();

    // What the command has done so far, said before the reason of a failure ("applied 3 of 5;
    // stopped at List1=2"); empty for nothing.
    void setStage(std::string stage) { stage_ = std::move(stage); }
    // Ends the command with status and its one line on stderr; a link failure ends the link.
    int fail(int status, const std::string& line);
    // Prints a line of the command's own on stdout.
    void say(const std::string& line);

private:
    // blocks: the blocks of the load that the step runs (its progress is said in blocks); 0
    // for a step that is no load.
    int await(const std::function<bool()>& awaited, const std::string& what, int blocks = 0);
    int ranOut(bool deadline, const std::string& what, int blocks);
    // Whether a stop has come, from this session's signals or the shared stop.
    bool stopComing();
    // Takes a stop signal that came in; ends the command if one has.
    int checkStop(const std::string& what, int blocks = 0);
    int stopped(const std::string& what, int blocks);
    // Nothing more is started; a device that took the connect is told the link ends, without
    // the poll; the port is closed. Whether the device was told.
    bool endLink();
    void report(const std::string& line);
    void progressed(bool ready);
    bool idle() const;
    std::string position(int blocks) const;
    // Why the device gave the link nothing it awaited, from what came in.
    std::string answers(const std::string& nothing, const std::string& unmatched) const;
    bool onlyNoise() const;
    void showProgress();
    void clearProgress();

    CliPlatform& platform_;
    Console& console_;
    std::string command_;
    DeviceOptions options_;
    std::optional<std::int64_t> deadlineMs_;
    std::int64_t lastProgressMs_ = 0;
    int progress_ = 0;
    bool lastProgressWasReady_ = false;
    CliDialogs dialogs_;
    std::ofstream traceFile_;
    bool traceToConsole_ = false;
    std::string traceError_;
    std::unique_ptr<TraceSerialPort> trace_; // the port the form uses
    std::unique_ptr<Editor> editor_;
    std::string device_; // the device opened, as tried
    int acknowledgements_ = 0;
    int readyReplies_ = 0;
    int lastBlock_ = 0; // of the running load
    // What came in: how many bytes, the first of them, whether any read began as a reply does.
    std::uint64_t received_ = 0;
    std::uint64_t receivedAtProgress_ = 0;
    Bytes firstReceived_;
    bool replyLike_ = false;
    std::optional<PortError> portFault_;
    int progressShown_ = 0;
    std::string stage_;
    std::string failure_; // the first failure's line, which ends the trace
    StopSignals stops_;
    std::optional<StopSignal> stop_;
    bool stopReported_ = false;
};

// "COM8" (any case) names a COM number, anything else a device.
std::optional<int> comNumber(const std::string& device);

// One line of a message that may run over several (what the system says about a port).
std::string oneLine(std::string text);

// The device a --port that names no COM number opens. A path, or a bare name that exists in
// `folder`, is the user's own (made absolute: a name without a folder would otherwise be
// looked for under /dev); a bare name that does not exist there names a device under /dev. A
// network port's name ("tcp://HOST:PORT") stays as it is.
std::string devicePathFor(const std::string& given, const std::filesystem::path& folder);

} // namespace zeltra::cli
