#include "cli/DeviceSession.h"

#include "link/PortSetup.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace zeltra::cli {

namespace {

constexpr int BlockRequestCode = 11;
constexpr int LastBlock = 0x27;       // a connect load
constexpr int LastRecallBlock = 0x25; // a recall

// "COM8" (any case) names a COM number, anything else is a device path.
std::optional<int> comNumber(const std::string& device)
{
    if (device.size() < 4 || device.size() > 6) return std::nullopt;
    for (std::size_t i = 0; i < 3; ++i)
        if (std::toupper(static_cast<unsigned char>(device[i])) != "COM"[i]) return std::nullopt;
    int n = 0;
    for (std::size_t i = 3; i < device.size(); ++i) {
        if (device[i] < '0' || device[i] > '9') return std::nullopt;
        n = n * 10 + (device[i] - '0');
    }
    return n >= 1 ? std::optional<int>(n) : std::nullopt;
}

} // namespace

std::string oneLine(std::string text)
{
    for (std::size_t at; (at = text.find('\n')) != std::string::npos;) text.replace(at, 1, "; ");
    return text;
}

DeviceSession::DeviceSession(CliPlatform& platform, Console& console, std::string command, DeviceOptions options)
    : platform_(platform), console_(console), command_(std::move(command)), options_(std::move(options)),
      deadlineMs_(platform.scheduler.nowMs() + static_cast<std::int64_t>(std::ceil(options_.timeoutSeconds * 1000)))
{
    port_ = &platform_.port;
    if (!options_.tracePath.empty()) {
        errno = 0;
        traceFile_.open(options_.tracePath, std::ios::out | std::ios::trunc | std::ios::binary);
        if (!traceFile_) traceError_ = errno != 0 ? std::strerror(errno) : "cannot open";
        trace_ = std::make_unique<TraceSerialPort>(platform_.port, traceFile_, platform_.scheduler);
        port_ = trace_.get();
    }
    editor_ = std::make_unique<Editor>(Platform{platform_.scheduler, *port_, dialogs_});
    // The start-up bands, as the window has them before its first connect.
    editor_->eqGroups.initialise();
    editor_->link.hooks().acknowledged = [this](int) { ++acknowledgements_; };
    editor_->link.hooks().ready = [this] { ++readyReplies_; };
    // The engine ends the link on a fault of the line; the tool also keeps what the system said.
    port_->onError = [this, engine = port_->onError](const PortError& error) {
        portFault_ = error;
        if (engine) engine(error);
    };
}

DeviceSession::~DeviceSession()
{
    clearProgress();
    abandon();
    // The editor goes with this session; the port may outlive it.
    port_->onReceive = nullptr;
    port_->onError = nullptr;
}

int DeviceSession::fail(int status, const std::string& line)
{
    clearProgress();
    console_.err << "zeltra " << command_ << ": " << oneLine(line) << '\n';
    console_.err.flush();
    if (status == LinkFailure) abandon();
    return status;
}

void DeviceSession::say(const std::string& line) { console_.out << line << '\n'; }

void DeviceSession::abandon()
{
    if (!editor_) return;
    editor_->link.stopTimers();
    if (port_->isOpen()) port_->close();
}

std::int64_t DeviceSession::remainingMs() const
{
    return std::max<std::int64_t>(0, deadlineMs_ - platform_.scheduler.nowMs());
}

int DeviceSession::openPort()
{
    if (!traceError_.empty())
        return fail(FileRefused, options_.tracePath + ": " + traceError_ + ": cannot write the trace");
    if (const std::optional<int> n = comNumber(options_.device)) {
        port_->setDevicePath({});
        port_->setPortNumber(*n);
    } else {
        // Qt takes a name without a folder as one in /dev; a relative path is the user's own.
        std::string path = options_.device;
        if (path.find('/') != std::string::npos && std::filesystem::path(path).is_relative())
            path = std::filesystem::absolute(path).string();
        port_->setDevicePath(path);
    }
    if (!port_->open()) return fail(LinkFailure, port_->lastError().detail + ": cannot open the port");
    if (!port_->applySettings(linkPortSettings()))
        return fail(LinkFailure, port_->lastError().detail + ": cannot set up the port");
    port_->clearOutput();
    port_->clearInput();
    return Success;
}

bool DeviceSession::idle() const
{
    const Form1& f = editor_->form;
    return !f.Timer1.enabled() && !f.Timer2.enabled() && !f.Timer3.enabled() && !f.Timer4.enabled();
}

int DeviceSession::await(const std::function<bool()>& awaited, const std::string& what)
{
    const std::size_t messagesBefore = dialogs_.shown.size();
    const auto over = [&] {
        showProgress();
        return dialogs_.failureSince(messagesBefore) || portFault_ || idle();
    };
    const bool ended = platform_.pump.runUntil(over, remainingMs());
    clearProgress();

    // The fault of the line first: the engine's message that follows it says less.
    if (portFault_) return fail(LinkFailure, portFault_->detail + ": the port failed while " + what);
    if (const CliDialogs::Shown* failure = dialogs_.failureSince(messagesBefore))
        return fail(LinkFailure, (failure->detail.empty() ? "" : failure->detail + ": ") + failure->text + ": " +
                                     what + " failed: the device did not answer within the link's 101 tries");
    if (!ended) {
        char budget[32];
        std::snprintf(budget, sizeof budget, "%g", options_.timeoutSeconds);
        return fail(LinkFailure, std::string("no answer within the ") + budget + " s of --timeout while " + what);
    }
    if (!awaited())
        return fail(LinkFailure, "the link stopped while " + what + ": the device's reply matched nothing it awaited");
    return Success;
}

int DeviceSession::connect()
{
    progressShown_ = 0;
    editor_->form.mnulianji.userClick();
    if (idle()) return fail(LinkFailure, "the connect did not start: the port is not open");
    return await([this] { return editor_->form.online(); }, "loading the device's settings from " + options_.device);
}

int DeviceSession::probe()
{
    // No code of any sender is pending, so the ready reply wakes the senders only for them to
    // stop at their first tick: nothing but poll bytes goes out.
    Form1& f = editor_->form;
    f.PendingCommand = 0;
    f.Timer1.setEnabled(true);
    const int before = readyReplies_;
    return await([this, before] { return readyReplies_ > before; }, "polling " + options_.device);
}

int DeviceSession::perform(const std::function<void()>& action, const std::string& what, Awaited awaited,
                           bool* started)
{
    const int acknowledged = acknowledgements_;
    action();
    const bool running = !idle();
    if (started) *started = running;
    if (portFault_) return fail(LinkFailure, portFault_->detail + ": the port failed while " + what);
    if (!running) return Success;
    if (awaited == Awaited::RecallEnd) {
        // The end of a recall gives the pages back without a message; its failures come with one.
        const Form1& f = editor_->form;
        return await([&f] { return f.XTab1.visible() && !f.Label9.visible(); }, what);
    }
    return await([this, acknowledged] { return acknowledgements_ > acknowledged; }, what);
}

int DeviceSession::disconnect()
{
    Form1& f = editor_->form;
    const std::string what = "disconnecting from " + options_.device;
    if (portFault_) return fail(LinkFailure, portFault_->detail + ": the port failed before " + what);
    f.mnutuoji.userClick();
    if (idle()) return fail(LinkFailure, "the disconnect did not start: the link is not online");
    return await([this, &f] { return f.mnulianji.enabled() && !port_->isOpen(); }, what);
}

void DeviceSession::showProgress()
{
    if (!console_.errIsTerminal) return;
    // A load shows its progress label; the block it asks for next is the progress.
    const Form1& f = editor_->form;
    if (!f.Label9.visible() || f.PendingCommand != BlockRequestCode || f.LoadBlock == progressShown_) return;
    progressShown_ = f.LoadBlock;
    const int last = f.RecallGroup != 0 ? LastRecallBlock : LastBlock;
    console_.err << "\rloading block " << progressShown_ << "/" << last << "   ";
    console_.err.flush();
}

void DeviceSession::clearProgress()
{
    if (!console_.errIsTerminal || progressShown_ == 0) return;
    console_.err << "\r                         \r";
    console_.err.flush();
    progressShown_ = 0;
}

} // namespace zeltra::cli
