#include "cli/DeviceSession.h"

#include "link/PortSetup.h"
#include "toolkit/NetworkPortName.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace zeltra::cli {

namespace {

constexpr int BlockRequestCode = 11;
constexpr int LastBlock = 0x27;       // a connect load
constexpr int LastRecallBlock = 0x25; // a recall
// The link sends a poll or a frame this many times before it gives up.
constexpr int LinkTries = 101;
// How long the device's goodbye may take to leave the computer before the port is closed.
constexpr std::int64_t ExitFrameWaitMs = 2000;

std::string secondsText(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::int64_t toMs(double seconds) { return static_cast<std::int64_t>(std::ceil(seconds * 1000)); }

// The processor's replies begin with the ready reply's 5A, an acknowledgement's 35 or a data
// block's 10; a read that begins otherwise is no reply of its, or one that lost its start.
bool beginsAsAReply(std::uint8_t byte) { return byte == 0x5A || byte == 0x35 || byte == 0x10; }

// The system's own text, set apart from the tool's words around it.
std::string quoted(const std::string& text) { return '"' + text + '"'; }

// a, then sep and b, without a stop or a separator already ending a doubling sep's.
std::string joined(std::string a, const std::string& sep, const std::string& b)
{
    while (!a.empty() && (a.back() == '.' || a.back() == ';' || a.back() == ':' || a.back() == ',' || a.back() == ' '))
        a.pop_back();
    return a.empty() ? b : a + sep + b;
}

std::string withoutPrefix(const std::string& text, const std::string& prefix)
{
    return !prefix.empty() && text.rfind(prefix, 0) == 0 ? text.substr(prefix.size()) : text;
}

// The date and time of day, in UTC: a trace read elsewhere needs no time zone.
std::string utcNow()
{
    using namespace std::chrono;
    const auto now = floor<seconds>(system_clock::now());
    const auto day = floor<days>(now);
    const year_month_day date{day};
    const hh_mm_ss time{now - day};
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d UTC", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

} // namespace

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

std::string oneLine(std::string text)
{
    while (!text.empty() && text.back() == '\n') text.pop_back();
    for (std::size_t at; (at = text.find('\n')) != std::string::npos;)
        text = joined(text.substr(0, at), "; ", text.substr(at + 1));
    return text;
}

std::string devicePathFor(const std::string& given, const std::filesystem::path& folder)
{
    namespace fs = std::filesystem;
    if (NetworkPortName::isNetworkName(given)) return given;
    const fs::path path(given);
    if (path.is_absolute()) return given;
    std::error_code error;
    if (given.find('/') != std::string::npos || fs::exists(folder / path, error)) return (folder / path).string();
    return "/dev/" + given;
}

DeviceSession::DeviceSession(CliPlatform& platform, Console& console, std::string command, DeviceOptions options)
    : platform_(platform), console_(console), command_(std::move(command)), options_(std::move(options))
{
    const std::int64_t now = platform_.scheduler.nowMs();
    if (options_.deadlineSeconds > 0) deadlineMs_ = now + toMs(options_.deadlineSeconds);
    lastProgressMs_ = now;

    std::ostream* trace = nullptr;
    if (options_.tracePath == "-") {
        trace = &console_.err;
        traceToConsole_ = true;
    } else if (!options_.tracePath.empty()) {
        errno = 0;
        traceFile_.open(options_.tracePath, std::ios::out | std::ios::trunc | std::ios::binary);
        if (traceFile_)
            trace = &traceFile_;
        else
            traceError_ = errno != 0 ? std::strerror(errno) : "cannot open";
    }
    trace_ = std::make_unique<TraceSerialPort>(platform_.port, trace, platform_.scheduler);
    trace_->heading("zeltra trace " + utcNow());
    if (!options_.commandLine.empty()) trace_->heading(options_.commandLine);
    trace_->received = [this](const Bytes& bytes) {
        received_ += bytes.size();
        for (std::size_t i = 0; i < bytes.size() && firstReceived_.size() < 8; ++i) firstReceived_.push_back(bytes[i]);
        replyLike_ = replyLike_ || beginsAsAReply(bytes.front());
    };

    editor_ = std::make_unique<Editor>(Platform{platform_.scheduler, *trace_, dialogs_});
    // The start-up bands, as the window has them before its first connect.
    editor_->eqGroups.initialise();
    LinkHooks& hooks = editor_->link.hooks();
    hooks.acknowledged = [this](int) {
        ++acknowledgements_;
        progressed(false);
    };
    hooks.ready = [this] {
        ++readyReplies_;
        progressed(true);
    };
    hooks.decodeBlock = [this, decode = hooks.decodeBlock](int block, const std::string& rx) {
        lastBlock_ = block;
        progressed(false);
        if (decode) decode(block, rx);
    };
    // The engine ends the link on a fault of the line; the tool also keeps what the system said.
    trace_->onError = [this, engine = trace_->onError](const PortError& error) {
        portFault_ = error;
        if (engine) engine(error);
    };
    // The signal is only taken here; the reaction comes between events, where a step looks.
    platform_.pump.watch(stops_.descriptor(), [this] {
        const std::optional<StopSignal> signal = stops_.take();
        if (signal && !stop_) stop_ = signal;
    });
}

DeviceSession::~DeviceSession()
{
    platform_.pump.watch(-1, {});
    clearProgress();
    endLink();
    if (!failure_.empty() && !traceToConsole_) trace_->note("end", failure_);
    // The editor goes with this session; the port may outlive it.
    trace_->onReceive = nullptr;
    trace_->onError = nullptr;
}

void DeviceSession::report(const std::string& line)
{
    const std::string said = oneLine(stage_.empty() ? line : joined(stage_, ": ", line));
    console_.err << "zeltra " << command_ << ": " << said << '\n';
    console_.err.flush();
    if (failure_.empty()) failure_ = said;
}

int DeviceSession::fail(int status, const std::string& line)
{
    clearProgress();
    if (status == LinkFailure) endLink();
    report(line);
    return status;
}

void DeviceSession::say(const std::string& line) { console_.out << line << '\n'; }

bool DeviceSession::endLink()
{
    if (!editor_) return false;
    editor_->link.stopTimers();
    if (!trace_->isOpen()) return false;
    // The disconnect item does nothing until the load is through, and a failed link has no
    // poll left: the frame goes out as the window's exit sends it.
    bool told = false;
    if (editor_->form.mnutuoji.enabled()) {
        told = trace_->write(exitFrame());
        if (told && platform_.waitUntilSent) platform_.waitUntilSent(device_, ExitFrameWaitMs);
    }
    trace_->close();
    return told;
}

void DeviceSession::progressed(bool ready)
{
    ++progress_;
    lastProgressWasReady_ = ready;
    lastProgressMs_ = platform_.scheduler.nowMs();
    receivedAtProgress_ = received_;
}

int DeviceSession::openPort()
{
    if (const int s = checkStop("opening " + options_.device)) return s;
    if (!traceError_.empty())
        return fail(FileRefused, "cannot write the trace " + options_.tracePath + ": " + traceError_);
    std::string tried;
    if (const std::optional<int> n = comNumber(options_.device)) {
        trace_->setDevicePath({});
        trace_->setPortNumber(*n);
        device_ = trace_->deviceFor(*n);
        tried = options_.device + (device_.empty() ? "" : " (" + device_ + ")");
    } else {
        std::error_code error;
        device_ = devicePathFor(options_.device, std::filesystem::current_path(error));
        trace_->setDevicePath(device_);
        tried = device_;
    }
    const PortSettings settings = linkPortSettings();
    trace_->heading("port " + tried + " at " + settings.settings);
    // The system's text usually names the device already.
    const auto said = [&] {
        const std::string detail = trace_->lastError().detail;
        return withoutPrefix(withoutPrefix(detail, device_ + ": "), options_.device + ": ");
    };
    if (!trace_->open()) return fail(LinkFailure, "cannot open " + tried + ": " + said());
    if (!trace_->applySettings(settings))
        return fail(LinkFailure, "cannot set " + tried + " to " + settings.settings + ": " + said());
    trace_->clearOutput();
    trace_->clearInput();
    return Success;
}

bool DeviceSession::idle() const
{
    const Form1& f = editor_->form;
    return !f.Timer1.enabled() && !f.Timer2.enabled() && !f.Timer3.enabled() && !f.Timer4.enabled();
}

std::string DeviceSession::position(int blocks) const
{
    // A connect's load begins once the device has taken the connect frame.
    if (blocks == 0 || editor_->form.PendingCommand != BlockRequestCode) return {};
    return " at block " + std::to_string(std::min(lastBlock_ + 1, blocks)) + " of " + std::to_string(blocks);
}

bool DeviceSession::onlyNoise() const { return received_ > 0 && progress_ == 0 && !replyLike_; }

std::string DeviceSession::answers(const std::string& nothing, const std::string& unmatched) const
{
    if (onlyNoise())
        return "the port answered only with bytes the processor never sends (" + hexPairs(firstReceived_) +
               (received_ > firstReceived_.size() ? " and more" : "") +
               "): check that the line runs at 38400 baud 8N1 and that the cable is the processor's";
    return received_ == receivedAtProgress_ ? nothing : unmatched;
}

int DeviceSession::await(const std::function<bool()>& awaited, const std::string& what, int blocks)
{
    const std::size_t messagesBefore = dialogs_.shown.size();
    // The time without progress counts from the step's start: the command's own work between
    // steps (writing a file, say) is no silence of the device.
    lastProgressMs_ = platform_.scheduler.nowMs();
    if (blocks > 0) lastBlock_ = 0;
    const auto over = [&] {
        showProgress();
        return stopComing() || dialogs_.failureSince(messagesBefore) || portFault_ || idle();
    };
    for (;;) {
        const int before = progress_;
        std::int64_t limitAt = lastProgressMs_ + toMs(options_.timeoutSeconds);
        const bool byDeadline = deadlineMs_ && *deadlineMs_ <= limitAt;
        if (byDeadline) limitAt = *deadlineMs_;
        const std::int64_t left = limitAt - platform_.scheduler.nowMs();
        // Back from the loop at each progress, to count the time again from there.
        if (left > 0) platform_.pump.runUntil([&] { return over() || progress_ != before; }, left);
        if (over()) break;
        if (progress_ != before) continue;
        if (platform_.scheduler.nowMs() >= limitAt) {
            clearProgress();
            return ranOut(byDeadline, what, blocks);
        }
    }
    clearProgress();

    if (stop_) return stopped(what, blocks);
    const CliDialogs::Shown* failure = dialogs_.failureSince(messagesBefore);
    // The fault of the line first: the engine's message that follows it says less.
    if (portFault_)
        return fail(LinkFailure, (failure ? quoted(failure->text) + " " : std::string()) + "the port failed while " +
                                     what + position(blocks) + ": " + portFault_->detail);
    if (failure) {
        const std::string tries = std::to_string(LinkTries);
        // The device that answers the poll and then falls silent did answer.
        const std::string silent = lastProgressWasReady_
                                       ? "the device answered the poll but not the frame that followed"
                                       : "the device did not answer";
        const std::string why =
            answers(silent + " within the link's " + tries + " tries",
                    "the device's answers matched nothing the link awaited in its " + tries + " tries");
        return fail(LinkFailure, quoted(failure->text) + " " + what + " failed" + position(blocks) + ": " +
                                     (failure->detail.empty() ? why : joined(failure->detail, "; ", why)));
    }
    if (!awaited())
        return fail(LinkFailure, "the link stopped while " + what + position(blocks) +
                                     ": the device's reply matched nothing it awaited");
    return Success;
}

int DeviceSession::ranOut(bool deadline, const std::string& what, int blocks)
{
    if (deadline)
        return fail(LinkFailure, "ran out of its " + secondsText(options_.deadlineSeconds) + " s (--deadline)" +
                                     position(blocks) + " while " + what);
    return fail(LinkFailure, "ran out of its " + secondsText(options_.timeoutSeconds) +
                                 " s without progress (--timeout)" + position(blocks) + " while " + what + ": " +
                                 answers("the device sent nothing in that time",
                                         "the device's answers in that time matched nothing the link awaited"));
}

bool DeviceSession::stopComing()
{
    if (!stop_ && options_.sharedStop) stop_ = options_.sharedStop->requested();
    return stop_.has_value();
}

int DeviceSession::checkStop(const std::string& what, int blocks)
{
    if (!stop_) stop_ = stops_.take();
    return stopComing() ? stopped(what, blocks) : Success;
}

int DeviceSession::stopped(const std::string& what, int blocks)
{
    const int status = exitStatusAfter(*stop_);
    if (stopReported_) return status;
    stopReported_ = true;
    clearProgress();
    const bool told = endLink();
    report(std::string("stopped by ") + signalName(*stop_) + position(blocks) + " while " + what +
           (told ? "; the device was told the link ends" : ""));
    return status;
}

int DeviceSession::connect()
{
    const std::string what = "loading the device's settings from " + options_.device;
    if (const int s = checkStop(what)) return s;
    progressShown_ = 0;
    editor_->form.mnulianji.userClick();
    if (idle()) return fail(LinkFailure, "the connect did not start: the port is not open");
    return await([this] { return editor_->form.online(); }, what, LastBlock);
}

int DeviceSession::probe()
{
    const std::string what = "polling " + options_.device;
    if (const int s = checkStop(what)) return s;
    // No code of any sender is pending, so the ready reply wakes the senders only for them to
    // stop at their first tick: nothing but poll bytes goes out.
    Form1& f = editor_->form;
    f.PendingCommand = 0;
    f.Timer1.setEnabled(true);
    const int before = readyReplies_;
    return await([this, before] { return readyReplies_ > before; }, what);
}

int DeviceSession::perform(const std::function<void()>& action, const std::string& what, Awaited awaited,
                           bool* started)
{
    if (const int s = checkStop(what)) return s;
    const int acknowledged = acknowledgements_;
    action();
    const bool running = !idle();
    if (started) *started = running;
    if (portFault_) return fail(LinkFailure, "the port failed while " + what + ": " + portFault_->detail);
    if (!running) return Success;
    if (awaited == Awaited::RecallEnd) {
        // The end of a recall gives the pages back without a message; its failures come with one.
        const Form1& f = editor_->form;
        return await([&f] { return f.XTab1.visible() && !f.Label9.visible(); }, what, LastRecallBlock);
    }
    return await([this, acknowledged] { return acknowledgements_ > acknowledged; }, what);
}

int DeviceSession::disconnect()
{
    Form1& f = editor_->form;
    const std::string what = "disconnecting from " + options_.device;
    if (const int s = checkStop(what)) return s;
    if (portFault_) return fail(LinkFailure, "the port failed before " + what + ": " + portFault_->detail);
    f.mnutuoji.userClick();
    if (idle()) return fail(LinkFailure, "the disconnect did not start: the link is not online");
    return await([this, &f] { return f.mnulianji.enabled() && !trace_->isOpen(); }, what);
}

void DeviceSession::showProgress()
{
    if (!console_.errIsTerminal || traceToConsole_) return;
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
