// zeltra-sim: a ZELTRA processor on a pseudo-terminal, for the editor and the command-line
// tool to talk to when no processor is at hand.

#include "sim/DeviceModel.h"
#include "sim/TcpLine.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <optional>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#ifdef __linux__
#include <sys/inotify.h>
#endif
#include <termios.h>
#include <unistd.h>

namespace {

using zeltra::Bytes;
using zeltra::DeviceModel;
using Clock = std::chrono::steady_clock;

const char* const kUsage =
    "Usage: zeltra-sim [options]\n"
    "Serves a simulated ZELTRA processor on a pseudo-terminal and prints the path of its\n"
    "device on the first line of the output.\n"
    "\n"
    "  --tcp PORT       serve the same processor on 127.0.0.1:PORT as well, the raw bytes of the\n"
    "                   line, one client at a time (another connection is closed at once); 0 takes\n"
    "                   a free port; the second line of the output is then \"tcp 127.0.0.1:PORT\"\n"
    "  --link PATH      also make PATH a symbolic link to the device (PATH must not exist, or be\n"
    "                   a link left to a device that is gone; the link is removed at exit)\n"
    "  --state FILE     start from the settings in FILE (one line per block: hex bytes)\n"
    "  --save FILE      write the settings to FILE at exit (the old FILE stays whole if that fails)\n"
    "  --log            log every poll byte, frame and reply to stderr, from the pty and from TCP\n"
    "  --silent         answer nothing\n"
    "  --no-ack         answer polls but no frame\n"
    "  --garbage        answer polls and frames with bytes that match nothing\n"
    "  --drop-rate R    lose each outgoing byte with probability R (0..1)\n"
    "  --drop-in R      lose each incoming byte with probability R (0..1) before the device reads it\n"
    "  --corrupt-download N\n"
    "                   change one byte (the microphone phase) of the first N bulk downloads, every\n"
    "                   copy of each, as a line that garbled it would; the device acknowledges them\n"
    "  --seed N         seed of the byte losses and the drawn delays (default fixed)\n"
    "  --delay MS       wait MS milliseconds before each reply\n"
    "  --delay-max MS   wait a time drawn from --delay..MS before each reply instead\n"
    "  --frame-gap MS   forget a frame still unfinished after MS quiet milliseconds (default: never)\n"
    "  --help           show this text\n";

struct Options {
    std::string link;
    std::string stateFile;
    std::string saveFile;
    bool log = false;
    int frameGapMs = 0;
    std::optional<std::uint16_t> tcpPort;
    zeltra::DeviceFaults faults;
    std::optional<std::uint32_t> seed;
};

int stopPipe[2] = {-1, -1};

extern "C" void onStopSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(stopPipe[1], &byte, 1);
    errno = saved;
}

bool parseNumber(const std::string& text, double& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0' && errno == 0;
}

// Returns the exit code to stop with, or -1 to run.
int parseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool hasValue = false;
        if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.erase(eq);
            hasValue = true;
        }
        auto takeValue = [&]() -> bool {
            if (hasValue) return true;
            if (i + 1 >= argc) return false;
            value = argv[++i];
            return true;
        };
        auto bad = [&](const char* why) {
            std::fprintf(stderr, "zeltra-sim: %s: %s\n%s", arg.c_str(), why, kUsage);
            return 2;
        };
        double number = 0;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--version") {
            std::puts("zeltra-sim " ZELTRA_VERSION);
            return 0;
        } else if (arg == "--log") {
            options.log = true;
        } else if (arg == "--silent") {
            options.faults.silent = true;
        } else if (arg == "--no-ack") {
            options.faults.noAck = true;
        } else if (arg == "--garbage") {
            options.faults.garbage = true;
        } else if (arg == "--link" || arg == "--state" || arg == "--save") {
            if (!takeValue() || value.empty()) return bad("needs a path");
            (arg == "--link" ? options.link : arg == "--state" ? options.stateFile : options.saveFile) = value;
        } else if (arg == "--drop-rate" || arg == "--drop-in") {
            if (!takeValue() || !parseNumber(value, number) || number < 0 || number > 1)
                return bad("needs a number from 0 to 1");
            (arg == "--drop-rate" ? options.faults.dropRate : options.faults.dropInRate) = number;
        } else if (arg == "--delay" || arg == "--delay-max" || arg == "--frame-gap") {
            if (!takeValue() || !parseNumber(value, number) || number < 0 || number > 60000)
                return bad("needs milliseconds from 0 to 60000");
            (arg == "--delay" ? options.faults.delayMs
             : arg == "--delay-max" ? options.faults.delayMaxMs
                                    : options.frameGapMs) = static_cast<int>(number);
        } else if (arg == "--tcp") {
            if (!takeValue() || !parseNumber(value, number) || number < 0 || number > 65535 ||
                number != static_cast<int>(number))
                return bad("needs a port number from 0 to 65535");
            options.tcpPort = static_cast<std::uint16_t>(number);
        } else if (arg == "--corrupt-download") {
            if (!takeValue() || !parseNumber(value, number) || number < 0 || number > 1000000 ||
                number != static_cast<int>(number))
                return bad("needs a whole number of downloads");
            options.faults.corruptDownloads = static_cast<int>(number);
        } else if (arg == "--seed") {
            if (!takeValue() || !parseNumber(value, number) || number < 0 || number > 4294967295.0)
                return bad("needs a whole number");
            options.seed = static_cast<std::uint32_t>(number);
        } else {
            return bad("unknown option");
        }
    }
    return -1;
}

std::string hex(const Bytes& bytes)
{
    std::string out;
    char buf[4];
    for (std::uint8_t b : bytes) {
        std::snprintf(buf, sizeof buf, out.empty() ? "%02X" : " %02X", b);
        out += buf;
    }
    return out;
}

void logText(const char* what, const std::string& text)
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%H:%M:%S", &local);
    std::fprintf(stderr, "%s.%03d %-6s %s\n", stamp, static_cast<int>(ms), what, text.c_str());
}

void logLine(const char* what, const Bytes& bytes) { logText(what, hex(bytes)); }

// Sends what it can; a line with nobody listening loses the rest, as a real one would.
void writeReply(int master, const Bytes& reply, bool log)
{
    std::size_t done = 0;
    while (done < reply.size()) {
        const ssize_t n = ::write(master, reply.data() + done, reply.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            if (log) logLine("lost", Bytes(reply.begin() + static_cast<std::ptrdiff_t>(done), reply.end()));
            return;
        }
    }
    if (log) logLine("tx", reply);
}

bool makeRaw(int fd)
{
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) return false;
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B38400);
    ::cfsetospeed(&tio, B38400);
    return ::tcsetattr(fd, TCSANOW, &tio) == 0;
}

// Who has the device open, as the kernel reports it. Replies that nobody can read would sit in
// the terminal's buffer and reach the next client ahead of its own replies; a real port loses
// what arrives while it is closed, so the simulator drops them.
class ClientWatch {
public:
    explicit ClientWatch(const char* device)
    {
#ifdef __linux__
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ >= 0 && ::inotify_add_watch(fd_, device, IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) < 0) {
            ::close(fd_);
            fd_ = -1;
        }
#else
        (void)device;
#endif
    }
    ~ClientWatch()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    ClientWatch(const ClientWatch&) = delete;
    ClientWatch& operator=(const ClientWatch&) = delete;

    int fd() const { return fd_; }
    // Without notifications every reply goes out, as if a client were always there.
    bool anyone() const { return fd_ < 0 || clients_ > 0; }

    struct Change {
        bool opened = false; // went from free to used
        bool freed = false;  // went from used to free
    };
    // Takes in the notifications.
    Change update()
    {
        Change change;
#ifdef __linux__
        alignas(inotify_event) char buf[4096];
        ssize_t n;
        while (fd_ >= 0 && (n = ::read(fd_, buf, sizeof buf)) > 0) {
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buf + at);
                const bool before = clients_ > 0;
                if (event->mask & IN_Q_OVERFLOW)
                    clients_ = std::max(clients_, 1); // lost count: keep answering
                else if (event->mask & IN_OPEN)
                    ++clients_;
                else if ((event->mask & (IN_CLOSE_WRITE | IN_CLOSE_NOWRITE)) && clients_ > 0)
                    --clients_;
                (clients_ > 0 ? change.opened : change.freed) |= before != (clients_ > 0);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
#endif
        return change;
    }

private:
    int fd_ = -1;
    int clients_ = 0;
};

// Only while it is still the link this run made: whatever took its place since is someone else's.
void removeOwnLink(const std::string& link, const std::string& device)
{
    struct stat st{};
    if (::lstat(link.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return;
    char target[PATH_MAX];
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target);
    if (n < 0 || std::string(target, static_cast<std::size_t>(n)) != device) return;
    ::unlink(link.c_str());
}

void onStop(int signal)
{
    struct sigaction action{};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (const int code = parseOptions(argc, argv, options); code >= 0) return code;

    zeltra::DeviceState start = zeltra::DeviceState::startValues();
    if (!options.stateFile.empty()) {
        std::string error;
        auto loaded = zeltra::DeviceState::loadFile(options.stateFile, error);
        if (!loaded) {
            std::fprintf(stderr, "zeltra-sim: cannot use state file %s\n", error.c_str());
            return 2;
        }
        start = std::move(*loaded);
    }
    DeviceModel model(std::move(start));
    model.setFaults(options.faults);
    if (options.seed) model.seed(*options.seed);
    if (options.log) {
        model.onReceived = [](DeviceModel::Received kind, const Bytes& bytes) {
            logLine(kind == DeviceModel::Received::Poll    ? "poll"
                    : kind == DeviceModel::Received::Frame ? "frame"
                    : kind == DeviceModel::Received::Lost  ? "lostin"
                                                           : "skip",
                    bytes);
        };
    }

    int master = -1;
    int slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        std::fprintf(stderr, "zeltra-sim: cannot open a pseudo-terminal: %s\n", std::strerror(errno));
        return 1;
    }
    // The slave end stays open here for the whole run: when a client closes the device the
    // master then sees no hangup, and the next client finds it as it was.
    if (!makeRaw(slave)) {
        std::fprintf(stderr, "zeltra-sim: cannot set up %s: %s\n", name, std::strerror(errno));
        return 1;
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);

    if (::pipe(stopPipe) != 0) {
        std::fprintf(stderr, "zeltra-sim: %s\n", std::strerror(errno));
        return 1;
    }
    for (int fd : stopPipe) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    onStop(SIGTERM);
    onStop(SIGINT);
    onStop(SIGHUP);
    std::signal(SIGPIPE, SIG_IGN);
    // Beyond a file size limit the save then fails with an error to report and cleans up after
    // itself, instead of the process dying half-way through it.
    std::signal(SIGXFSZ, SIG_IGN);

    // Whatever is at the path already stays, unless it is a link to a device that is gone (left
    // by a run that crashed); a link to a live device may be another simulator's.
    if (!options.link.empty()) {
        struct stat st{};
        if (::lstat(options.link.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ::stat(options.link.c_str(), &st) != 0)
            ::unlink(options.link.c_str());
        if (::symlink(name, options.link.c_str()) != 0) {
            std::fprintf(stderr, "zeltra-sim: cannot link %s: %s\n", options.link.c_str(), std::strerror(errno));
            return 1;
        }
    }

    ClientWatch clients(name);
    zeltra::TcpLine tcp;
    if (options.tcpPort) {
        std::string error;
        if (!tcp.listen(*options.tcpPort, error)) {
            std::fprintf(stderr, "zeltra-sim: cannot serve on TCP: %s\n", error.c_str());
            if (!options.link.empty()) removeOwnLink(options.link, name);
            return 1;
        }
    }

    std::printf("%s\n", name);
    if (options.tcpPort) std::printf("tcp %s\n", tcp.address().c_str());
    std::fflush(stdout);

    struct Due {
        Clock::time_point at;
        Bytes bytes;
        bool tcp = false; // for the TCP client, else for the pty's
    };
    std::deque<Due> outgoing;
    auto send = [&](const Bytes& reply, bool toTcp) {
        if (toTcp && tcp.connected()) {
            const bool whole = tcp.write(reply);
            if (options.log) logLine(whole ? "tx" : "lost", reply);
        } else if (!toTcp && clients.anyone()) {
            writeReply(master, reply, options.log);
        } else if (options.log) {
            logLine("unheard", reply);
        }
    };
    // What a client's end gives up when it goes: its answers on their way, its unfinished frame.
    auto forget = [&](bool tcpClient) {
        std::erase_if(outgoing, [&](const Due& due) { return due.tcp == tcpClient; });
        model.resync();
    };
    Clock::time_point lastIn{};
    auto take = [&](const Bytes& in, bool fromTcp) {
        const auto now = Clock::now();
        if (options.frameGapMs > 0 && now - lastIn >= std::chrono::milliseconds(options.frameGapMs)) model.resync();
        lastIn = now;
        const Bytes reply = model.feed(in);
        if (reply.empty()) return;
        // Drawn delays do not reorder the answers: each waits behind the one before it.
        const int delayMs = model.drawReplyDelayMs();
        if (delayMs == 0 && outgoing.empty())
            send(reply, fromTcp);
        else
            outgoing.push_back({now + std::chrono::milliseconds(delayMs), reply, fromTcp});
    };
    int exitCode = 0;
    for (;;) {
        int timeout = -1;
        if (!outgoing.empty()) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(outgoing.front().at - Clock::now());
            timeout = static_cast<int>(std::max<std::int64_t>(0, left.count()));
        }
        // Negative descriptors (no client watch, no TCP, no TCP client) are passed over.
        pollfd fds[5] = {{master, POLLIN, 0},
                         {stopPipe[0], POLLIN, 0},
                         {clients.fd(), POLLIN, 0},
                         {tcp.listener(), POLLIN, 0},
                         {tcp.client(), POLLIN, 0}};
        const int ready = ::poll(fds, 5, timeout);
        if (ready < 0 && errno != EINTR) {
            std::fprintf(stderr, "zeltra-sim: poll: %s\n", std::strerror(errno));
            exitCode = 1;
            break;
        }
        if (ready > 0 && (fds[1].revents & POLLIN)) break;

        // When the last client leaves, what is on its way to it and what it left half-sent are
        // nobody's. (The notices can overtake the client's last bytes, which the line hands
        // over with a lag; those are answered like bytes that arrive late on a real line.)
        const auto change = clients.update();
        if (change.freed) {
            ::tcflush(slave, TCIFLUSH);
            forget(false);
            if (options.log) logLine("closed", {});
        }
        if (change.opened && options.log) logLine("open", {});
        while (!outgoing.empty() && outgoing.front().at <= Clock::now()) {
            send(outgoing.front().bytes, outgoing.front().tcp);
            outgoing.pop_front();
        }
        if (ready <= 0) continue;

        if (fds[4].revents & (POLLIN | POLLHUP | POLLERR)) {
            Bytes in;
            const zeltra::TcpLine::Event read = tcp.read(in);
            if (read == zeltra::TcpLine::Event::Data) take(in, true);
            if (read == zeltra::TcpLine::Event::Closed) {
                forget(true);
                if (options.log) logText("closed", "tcp");
            }
        }
        if (fds[3].revents & POLLIN) {
            const zeltra::TcpLine::Event accepted = tcp.accept();
            if (accepted == zeltra::TcpLine::Event::Connected && options.log) logText("open", "tcp");
            if (accepted == zeltra::TcpLine::Event::Refused && options.log)
                logText("refuse", "tcp: a client is connected");
        }

        if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        std::uint8_t buf[1024];
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0) {
            if (n == 0 || errno == EINTR || errno == EAGAIN) continue;
            std::fprintf(stderr, "zeltra-sim: read: %s\n", std::strerror(errno));
            exitCode = 1;
            break;
        }
        // What a client wrote before it closed the port still reaches the device.
        take(Bytes(buf, buf + n), false);
    }

    if (!options.link.empty()) removeOwnLink(options.link, name);
    if (!options.saveFile.empty()) {
        std::string error;
        if (!model.state().saveFile(options.saveFile, error)) {
            std::fprintf(stderr, "zeltra-sim: state not saved: %s\n", error.c_str());
            exitCode = 1;
        }
    }
    ::close(slave);
    ::close(master);
    return exitCode;
}
