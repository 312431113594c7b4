// `mkfifo p; zeltra pull --port COM8 --out p & cat p > room.ktv3`: the built `zeltra` writes
// its file into a FIFO for a reader, as a stage of a pipeline, and leaves the FIFO in place.
#include "../CliFixture.h"

#include <csignal>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zeltra::testing {
namespace {

// Bounds every wait on the programs, so that a fault fails the test instead of hanging it.
constexpr int kWaitMs = 60000;

bool waitReadable(int fd)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, kWaitMs) == 1;
}

// A program with its output and error output on pipes; killed if the test leaves it running.
class Program {
public:
    Program(const char* path, std::vector<std::string> args)
    {
        int out[2];
        int err[2];
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        args.insert(args.begin(), path);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&pid_, path, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(err[1]);
        out_ = out[0];
        err_ = err[0];
    }
    ~Program()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(out_);
        ::close(err_);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    std::string firstLine()
    {
        std::string line;
        char c;
        while (waitReadable(out_) && ::read(out_, &c, 1) == 1 && c != '\n') line += c;
        return line;
    }
    // Its exit status once its output has ended, or -1 if it does not end.
    int wait()
    {
        char buf[256];
        ssize_t got = 1;
        while (got > 0 && waitReadable(out_)) got = ::read(out_, buf, sizeof buf);
        int status = 0;
        if (got != 0 || ::waitpid(pid_, &status, 0) != pid_) return -1;
        pid_ = -1;
        return status;
    }
    std::string errorOutput()
    {
        std::string text;
        char buf[256];
        ssize_t got;
        while (waitReadable(err_) && (got = ::read(err_, buf, sizeof buf)) > 0)
            text.append(buf, static_cast<std::size_t>(got));
        return text;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
};

TEST(CliFifoOut, PullIntoAFifoGivesItsReaderTheFileAndLeavesTheFifo)
{
    std::string pattern = (fs::temp_directory_path() / "zeltra-cli-fifo-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    struct Cleanup {
        fs::path dir;
        ~Cleanup() { fs::remove_all(dir); }
    } cleanup{dir};

    std::string error;
    const DeviceState known = DeviceState::factoryEffect(3);
    ASSERT_TRUE(known.saveFile((dir / "state.txt").string(), error)) << error;
    Program sim(ZELTRA_SIM_PATH, {"--state", (dir / "state.txt").string()});
    const std::string device = sim.firstLine();
    ASSERT_FALSE(device.empty());

    const fs::path fifo = dir / "p";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Program pull(ZELTRA_CLI_PATH, {"pull", "--port", device, "--out", fifo.string()});

    // cat p > room.ktv3
    const int cat = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(cat, 0);
    std::string got;
    char buf[4096];
    while (waitReadable(cat)) {
        const ssize_t n = read(cat, buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<std::size_t>(n));
    }
    close(cat);

    const int status = pull.wait();
    EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << pull.errorOutput();
    EXPECT_EQ(got, editorFileFor(known));
    EXPECT_TRUE(fs::is_fifo(fifo));
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir)) ++files;
    EXPECT_EQ(files, 2u) << "state.txt and p, nothing beside them";
}

} // namespace
} // namespace zeltra::testing
