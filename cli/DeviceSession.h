#pragma once

#include "cli/CliDialogs.h"
#include "cli/CliPlatform.h"
#include "cli/TraceSerialPort.h"
#include "ui/Editor.h"

#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zeltra::cli {

struct DeviceOptions {
    std::string device;          // a device path, or COMn as the editor maps it
    double timeoutSeconds = 20;  // for the whole command
    std::string tracePath;       // every byte with its time; empty for none
};

// The editor without its window, bound to one port, and the steps a device command takes
// through it. Each step drives the window's own controls and then lets the event loop run
// until the link reaches what the step awaits, fails, or the command's time is up; the tool
// never looks at a reply itself. A step returns Success, or the exit status after it has
// written its one line on stderr.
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

    // Ends the command with status and its one line on stderr.
    int fail(int status, const std::string& line);
    // Prints a line of the command's own on stdout.
    void say(const std::string& line);

private:
    int await(const std::function<bool()>& awaited, const std::string& what);
    bool idle() const;
    void showProgress();
    void clearProgress();
    // After a failure: nothing more is sent and the port is closed without a goodbye.
    void abandon();
    std::int64_t remainingMs() const;

    CliPlatform& platform_;
    Console& console_;
    std::string command_;
    DeviceOptions options_;
    std::int64_t deadlineMs_;
    CliDialogs dialogs_;
    std::ofstream traceFile_;
    std::string traceError_;
    std::unique_ptr<TraceSerialPort> trace_;
    SerialPort* port_ = nullptr; // the port the form uses: the trace or the platform's own
    std::unique_ptr<Editor> editor_;
    int acknowledgements_ = 0;
    int readyReplies_ = 0;
    std::optional<PortError> portFault_;
    int progressShown_ = 0;
};

// One line of a message that may run over several (what the system says about a port).
std::string oneLine(std::string text);

} // namespace zeltra::cli
