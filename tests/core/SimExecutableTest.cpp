// The built zeltra-sim, run over its own pseudo-terminal as a client would use it.

#include "TempDir.h"

#include "link/Frame.h"
#include "sim/DeviceState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zeltra {
namespace {

namespace fs = std::filesystem;
using testing::fileBytes;
using testing::writeFileBytes;

// Bounds every wait on the child; the simulator answers in well under a millisecond.
constexpr int kWaitMs = 5000;

class SimProcess {
public:
    explicit SimProcess(std::vector<std::string> args)
    {
        int out[2];
        int err[2];
        if (::pipe(out) != 0 || ::pipe(err) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        for (int fd : {out[0], out[1], err[0], err[1]}) posix_spawn_file_actions_addclose(&actions, fd);
        args.insert(args.begin(), ZELTRA_SIM_PATH);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&pid_, ZELTRA_SIM_PATH, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(err[1]);
        stdout_ = out[0];
        stderr_ = err[0];
    }
    ~SimProcess()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (stdout_ >= 0) ::close(stdout_);
        if (stderr_ >= 0) ::close(stderr_);
    }

    bool started() const { return pid_ > 0; }

    // The first line of the output; empty if none comes.
    std::string firstLine()
    {
        std::string line;
        char c;
        while (waitReadable(stdout_) && ::read(stdout_, &c, 1) == 1) {
            if (c == '\n') return line;
            line += c;
        }
        return {};
    }

    // Reads the error output until a line holds `text`; the whole of it so far.
    std::string waitForLog(const std::string& text)
    {
        char c;
        while (waitReadable(stderr_) && ::read(stderr_, &c, 1) == 1) {
            log_ += c;
            if (c == '\n' && log_.find(text) != std::string::npos) break;
        }
        return log_;
    }

    // The whole of the error output, once the simulator has ended.
    std::string errorOutput()
    {
        char buf[256];
        ssize_t got;
        while (waitReadable(stderr_) && (got = ::read(stderr_, buf, sizeof buf)) > 0)
            log_.append(buf, static_cast<std::size_t>(got));
        return log_;
    }

    // From now on the simulator cannot write a file beyond `bytes`.
    bool limitFileSize(rlim_t bytes)
    {
        const rlimit limit{bytes, bytes};
        return ::prlimit(pid_, RLIMIT_FSIZE, &limit, nullptr) == 0;
    }

    // Stops the simulator with SIGTERM and returns its wait status, or -1 if it does not end.
    int terminate()
    {
        ::kill(pid_, SIGTERM);
        return wait();
    }

    // Waits for the simulator to end by itself; its wait status, or -1 if it does not end.
    int wait()
    {
        // Its end closes the output pipe; that is the bounded wait.
        char buf[256];
        ssize_t got = 1;
        while (got > 0 && waitReadable(stdout_)) got = ::read(stdout_, buf, sizeof buf);
        if (got != 0) return -1;
        // The output closes as the process exits, so this wait is short.
        int status = 0;
        if (::waitpid(pid_, &status, 0) != pid_) return -1;
        pid_ = -1;
        return status;
    }

    static bool waitReadable(int fd)
    {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, kWaitMs) == 1;
    }

private:
    pid_t pid_ = -1;
    int stdout_ = -1;
    int stderr_ = -1;
    std::string log_;
};

// Writes to a fresh opening of the device and reads until n bytes came or nothing more does.
Bytes exchange(const std::string& device, const Bytes& out, std::size_t n)
{
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) return {};
    Bytes in;
    if (::write(fd, out.data(), out.size()) == static_cast<ssize_t>(out.size())) {
        std::uint8_t buf[64];
        while (in.size() < n && SimProcess::waitReadable(fd)) {
            const ssize_t got = ::read(fd, buf, sizeof buf);
            if (got <= 0) break;
            in.insert(in.end(), buf, buf + got);
        }
    }
    ::close(fd);
    return in;
}

Bytes blockRequest(std::uint8_t block) { return {0xA5, 0x67, 0x35, 0x31, 0x31, 0x30, 0x05, 0, 0, 0x10, block, 0x08}; }

Bytes blockReply(const DeviceState& s, std::uint8_t block)
{
    Bytes r{0x10, block};
    r.insert(r.end(), s.payload(block).begin(), s.payload(block).end());
    return r;
}

// A client of the simulator's TCP port; -1 when the connection is not made.
int connectTcp(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

// Writes on a connection and reads until n bytes came, the far end closed it or nothing more comes.
Bytes talk(int fd, const Bytes& out, std::size_t n)
{
    Bytes in;
    if (!out.empty() && ::write(fd, out.data(), out.size()) != static_cast<ssize_t>(out.size())) return in;
    std::uint8_t buf[64];
    while (in.size() < n && SimProcess::waitReadable(fd)) {
        const ssize_t got = ::read(fd, buf, sizeof buf);
        if (got <= 0) break;
        in.insert(in.end(), buf, buf + got);
    }
    return in;
}

bool exitedWith(int status, int code) { return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == code; }

TEST(SimExecutable, ServesTheProtocolOnAPtyAndEndsOnSigterm)
{
    const testing::TempDir dir;
    const std::string link = dir / "link";
    SimProcess sim({"--link", link});
    ASSERT_TRUE(sim.started());
    const std::string device = sim.firstLine();
    ASSERT_FALSE(device.empty());

    char target[256] = {};
    ASSERT_GT(::readlink(link.c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(std::string(target), device);

    EXPECT_EQ(exchange(device, {0xD7}, 2), (Bytes{0x5A, 0x79}));
    // The client closed the device and comes back: the simulator still answers.
    EXPECT_EQ(exchange(device, blockRequest(0x27), 9), blockReply(DeviceState::startValues(), 0x27));
    EXPECT_EQ(exchange(device, {0xD7}, 2), (Bytes{0x5A, 0x79}));

    const int status = sim.terminate();
    ASSERT_NE(status, -1);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    struct stat st{};
    EXPECT_NE(::lstat(link.c_str(), &st), 0) << "the link outlived the simulator";
}

TEST(SimExecutable, ANewClientGetsNoReplyMeantForTheLastOne)
{
    // The reply delay keeps the first client's answer on its way while the port changes hands;
    // the log says when the simulator has the request and when it has seen the port closed.
    SimProcess sim({"--delay", "50", "--log"});
    const std::string device = sim.firstLine();
    ASSERT_FALSE(device.empty());

    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    const Bytes request = blockRequest(0x01);
    ASSERT_EQ(::write(fd, request.data(), request.size()), static_cast<ssize_t>(request.size()));
    ASSERT_NE(sim.waitForLog("frame").find("frame"), std::string::npos);
    ::close(fd);
    ASSERT_NE(sim.waitForLog("closed").find("closed"), std::string::npos);

    EXPECT_EQ(exchange(device, {0xD7}, 2), (Bytes{0x5A, 0x79}));
    ASSERT_EQ(WEXITSTATUS(sim.terminate()), 0);
}

TEST(SimExecutable, StartsFromAStateFileAndSavesAtExit)
{
    DeviceState s = DeviceState::startValues();
    s.set("ctSlide11", 20);
    s.set("List2", 7);
    const testing::TempDir dir;
    const std::string stateFile = dir / "state.txt";
    const std::string saveFile = dir / "saved.txt";
    std::string error;
    ASSERT_TRUE(s.saveFile(stateFile, error)) << error;

    SimProcess sim({"--state", stateFile, "--save", saveFile});
    const std::string device = sim.firstLine();
    ASSERT_FALSE(device.empty());
    EXPECT_EQ(exchange(device, blockRequest(0x27), 9), blockReply(s, 0x27));
    EXPECT_EQ(exchange(device, blockRequest(0x20), 8), blockReply(s, 0x20));

    const int status = sim.terminate();
    ASSERT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0);
    auto saved = DeviceState::loadFile(saveFile, error);
    ASSERT_TRUE(saved) << error;
    EXPECT_EQ(*saved, s);
}

TEST(SimExecutable, RefusesAStateFileItCannotStartFrom)
{
    const testing::TempDir dir;
    writeFileBytes(dir / "empty.txt", "");
    writeFileBytes(dir / "short.txt", "01: 68 78\n");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    const struct {
        std::string path;
        const char* reason;
    } refused[] = {
        {dir.path(), "Is a directory"},
        {"/dev/zero", "over 1048576 bytes"}, // never ends
        {dir / "empty.txt", "empty file"},    // what a save cut short used to leave
        {dir / "missing.txt", "No such file"},
        {dir / "short.txt", "line 1: block 01 needs 6 bytes"},
        {dir / "fifo", "a FIFO with no writer"}, // would wait in open() for ever
    };
    for (const auto& [path, reason] : refused) {
        SimProcess sim({"--state", path});
        EXPECT_TRUE(sim.firstLine().empty()) << path << ": a device was served";
        EXPECT_TRUE(exitedWith(sim.wait(), 2)) << path;
        const std::string message = sim.errorOutput();
        EXPECT_EQ(message.rfind("zeltra-sim: cannot use state file " + path + ": ", 0), 0u) << message;
        EXPECT_NE(message.find(reason), std::string::npos) << message;
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    }
}

// As `--state <(command)` gives it: a pipe whose writer is there but has not written yet.
TEST(SimExecutable, StartsFromAPipeOnceItsWriterIsDone)
{
    int pipeFds[2];
    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
    // Only the read end reaches the simulator, which sees the end of the text when the test
    // closes the write end.
    ASSERT_EQ(::fcntl(pipeFds[0], F_SETFD, 0), 0);
    SimProcess sim({"--state", "/dev/fd/" + std::to_string(pipeFds[0])});
    ::close(pipeFds[0]);
    DeviceState s = DeviceState::startValues();
    s.set("ctSlide11", 20);
    const std::string text = s.toText();
    EXPECT_EQ(::write(pipeFds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(pipeFds[1]);

    const std::string device = sim.firstLine();
    ASSERT_FALSE(device.empty()) << sim.errorOutput();
    EXPECT_EQ(exchange(device, blockRequest(0x27), 9), blockReply(s, 0x27));
    EXPECT_TRUE(exitedWith(sim.terminate(), 0));
}

TEST(SimExecutable, ServesTheSameProcessorOnALoopbackTcpPortToOneClientAtATime)
{
    SimProcess sim({"--tcp", "0", "--log"});
    const std::string device = sim.firstLine();
    ASSERT_FALSE(device.empty());
    const std::string second = sim.firstLine();
    std::smatch found;
    ASSERT_TRUE(std::regex_match(second, found, std::regex(R"(tcp 127\.0\.0\.1:(\d+))"))) << second;
    const int port = std::stoi(found[1]);
    ASSERT_GT(port, 0);

    const int first = connectTcp(port);
    ASSERT_GE(first, 0);
    EXPECT_EQ(talk(first, {0xD7}, 2), (Bytes{0x5A, 0x79}));
    // Another client while the first is connected: closed at once, with nothing said.
    const int other = connectTcp(port);
    ASSERT_GE(other, 0);
    char byte;
    ASSERT_TRUE(SimProcess::waitReadable(other));
    EXPECT_EQ(::read(other, &byte, 1), 0);
    ::close(other);

    // What the TCP client sets, the pty's client reads back: one processor.
    Bytes micMaximum = makeFrame(10, 0x08, 0x01);
    micMaximum[9] = 20;
    EXPECT_EQ(talk(first, micMaximum, 4), (Bytes{0x35, 0x82, 0x08, 0x01}));
    DeviceState expected = DeviceState::startValues();
    expected.set("ctSlide5", 20);
    const std::uint8_t block = fieldOf("ctSlide5").at.block;
    EXPECT_EQ(exchange(device, blockRequest(block), 2 + expected.payload(block).size()), blockReply(expected, block));

    // Once the first has gone, the next is served.
    ::close(first);
    const std::string log = sim.waitForLog("closed tcp");
    ASSERT_NE(log.find("closed tcp"), std::string::npos) << log;
    EXPECT_NE(log.find("refuse tcp"), std::string::npos) << log;
    const int next = connectTcp(port);
    ASSERT_GE(next, 0);
    EXPECT_EQ(talk(next, {0xD7}, 2), (Bytes{0x5A, 0x79}));
    ::close(next);
    EXPECT_TRUE(exitedWith(sim.terminate(), 0));
}

// help2man reads the version from here.
TEST(SimExecutable, VersionIsOneLineWithTheProgramsName)
{
    SimProcess sim({"--version"});
    const std::string line = sim.firstLine();
    EXPECT_TRUE(std::regex_match(line, std::regex(R"(zeltra-sim \d+\.\d+\.\d+)"))) << line;
    EXPECT_TRUE(exitedWith(sim.wait(), 0));
}

TEST(SimExecutable, ASaveThatCannotCompleteLeavesTheOldFileWhole)
{
    const testing::TempDir dir;
    DeviceState old = DeviceState::startValues();
    old.set("ctSlide11", 20);
    const fs::path saveFile = dir / "saved.txt";
    writeFileBytes(saveFile, old.toText());

    SimProcess sim({"--save", saveFile});
    ASSERT_FALSE(sim.firstLine().empty());
    // Far below a state's text, as a full disk would stop it.
    ASSERT_TRUE(sim.limitFileSize(64)) << std::strerror(errno);
    EXPECT_TRUE(exitedWith(sim.terminate(), 1));
    const std::string message = sim.errorOutput();
    EXPECT_NE(message.find("zeltra-sim: state not saved: "), std::string::npos) << message;
    EXPECT_NE(message.find(std::strerror(EFBIG)), std::string::npos) << message;

    EXPECT_EQ(fileBytes(saveFile), old.toText());
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1)
        << "a temporary file stayed";
}

// What stands at a path, as far as the tests below tell things apart.
std::string whatIsAt(const fs::path& path)
{
    std::error_code ec;
    const auto status = fs::symlink_status(path, ec);
    if (fs::is_symlink(status)) return "a link to " + fs::read_symlink(path, ec).string();
    if (fs::is_regular_file(status)) return "a file holding " + fileBytes(path);
    return "nothing";
}

TEST(SimExecutable, LinkLeavesWhatItDidNotMakeAlone)
{
    const testing::TempDir dir;
    const fs::path link = dir / "tty";
    const std::pair<const char*, void (*)(const fs::path&)> others[] = {
        {"a file", [](const fs::path& p) { writeFileBytes(p, "mine"); }},
        {"another link", [](const fs::path& p) { fs::create_symlink("/dev/null", p); }},
    };
    for (const auto& [what, put] : others) {
        SCOPED_TRACE(what);
        // There before the start: refused, untouched.
        put(link);
        const std::string before = whatIsAt(link);
        {
            SimProcess sim({"--link", link});
            EXPECT_TRUE(sim.firstLine().empty());
            EXPECT_TRUE(exitedWith(sim.wait(), 1));
            EXPECT_NE(sim.errorOutput().find("zeltra-sim: cannot link " + link.string() + ": "), std::string::npos);
            EXPECT_EQ(whatIsAt(link), before);
        }
        fs::remove(link);

        // Put in place of the simulator's link while it runs: still there after it ends.
        SimProcess sim({"--link", link});
        ASSERT_FALSE(sim.firstLine().empty());
        ASSERT_TRUE(fs::is_symlink(fs::symlink_status(link)));
        fs::remove(link);
        put(link);
        EXPECT_TRUE(exitedWith(sim.terminate(), 0));
        EXPECT_EQ(whatIsAt(link), before);
        fs::remove(link);
    }
}

} // namespace
} // namespace zeltra
