// The built zeltra-sim, run over its own pseudo-terminal as a client would use it.

#include "sim/DeviceState.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zeltra {
namespace {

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

    // Stops the simulator with SIGTERM and returns its wait status, or -1 if it does not end.
    int terminate()
    {
        ::kill(pid_, SIGTERM);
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

std::string tempPath(const std::string& name)
{
    return ::testing::TempDir() + "zeltra-sim-test-" + std::to_string(::getpid()) + "-" + name;
}

TEST(SimExecutable, ServesTheProtocolOnAPtyAndEndsOnSigterm)
{
    const std::string link = tempPath("link");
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
    const std::string stateFile = tempPath("state.txt");
    const std::string saveFile = tempPath("saved.txt");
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
    std::remove(stateFile.c_str());
    std::remove(saveFile.c_str());
}

TEST(SimExecutable, RefusesABadStateFile)
{
    const std::string stateFile = tempPath("bad.txt");
    std::ofstream(stateFile) << "01: 68 78\n";
    SimProcess sim({"--state", stateFile});
    EXPECT_TRUE(sim.firstLine().empty());
    const int status = sim.terminate();
    ASSERT_NE(status, -1);
    EXPECT_EQ(WEXITSTATUS(status), 2);
    std::remove(stateFile.c_str());
}

} // namespace
} // namespace zeltra
