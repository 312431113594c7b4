// Standard input and output as preset files, output that never arrives, and --out checked
// before the port is opened.
#include "CliFixture.h"

#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zeltra::testing {
namespace {

const QString Dev = QStringLiteral("/dev/virtual");

// A standard output on a full disk. Unbuffered, every write fails at once; buffered, as the C
// library buffers a file, the writes are taken and the flush fails.
class FullDisk : public std::streambuf {
public:
    // buffered picks which of the two failures the tests see: at each write, or only at the flush.
    explicit FullDisk(bool buffered) : buffered_(buffered) {}

protected:
    // With no put area set, single characters come here. Returning not_eof accepts them; returning
    // eof marks the write failed, with errno set so the message can quote the system's reason.
    int_type overflow(int_type c) override
    {
        if (buffered_) return traits_type::not_eof(c);
        errno = ENOSPC;
        return traits_type::eof();
    }
    std::streamsize xsputn(const char*, std::streamsize n) override
    {
        // Claiming all n characters as written lets the stream stay good until sync.
        if (buffered_) return n;
        errno = ENOSPC;
        return 0;
    }
    int sync() override
    {
        // sync always fails, so even the buffered stream sees its error when the output is
        // flushed.
        errno = ENOSPC;
        return -1;
    }

private:
    bool buffered_;
};

struct CliStreams : CliFixture {
    std::string roomFile, otherFile; // two presets that differ

    void SetUp() override
    {
        CliFixture::SetUp();
        // Factory effects 2 and 5 give the two differing presets that the diff cases need.
        roomFile = editorFileFor(DeviceState::factoryEffect(2));
        otherFile = editorFileFor(DeviceState::factoryEffect(5));
        writeFile(path("room.ktv3"), roomFile);
        writeFile(path("other.ktv3"), otherFile);
    }
    void input(const std::string& bytes)
    {
        // clear() resets the end-of-file state a previous run left, so the new bytes can be read.
        stdIn.clear();
        stdIn.str(bytes);
    }
    // The command with standard output on `stdOut` in place of `out`.
    int runTo(std::ostream& stdOut, QStringList arguments)
    {
        err.str({});
        arguments.prepend(QStringLiteral("zeltra"));
        cli::CliPlatform platform{clock, port, pump};
        cli::Console console{stdOut, err, false, &stdIn};
        return cli::run(arguments, platform, console);
    }
};

TEST_F(CliStreams, ADashReadsThePresetFromStandardInputAsTheFileCommandsReadAFile)
{
    const std::string room = path("room.ktv3"), other = path("other.ktv3");
    struct Case {
        QStringList fromFiles, fromInput;
        // For diff, this points at the file whose place the "-" takes.
        const std::string* input;
        int status;
    };
    const std::vector<Case> cases = {
        {{"show", q(room)}, {"show", "-"}, &roomFile, cli::Success},
        {{"bulk", q(room)}, {"bulk", "-"}, &roomFile, cli::Success},
        {{"diff", q(room), q(other)}, {"diff", "-", q(other)}, &roomFile, cli::Differences},
        {{"diff", q(room), q(other)}, {"diff", q(room), "-"}, &otherFile, cli::Differences},
    };
    for (const Case& c : cases) {
        const std::string what = c.fromInput.join(' ').toStdString();
        // The run naming files gives the expected output; the run reading standard input must
        // match it exactly.
        ASSERT_EQ(run(c.fromFiles), c.status) << err.str();
        const std::string expected = out.str();
        ASSERT_FALSE(expected.empty());
        input(*c.input);
        EXPECT_EQ(run(c.fromInput), c.status) << what << ": " << err.str();
        EXPECT_EQ(out.str(), expected) << what;
        EXPECT_EQ(err.str(), "") << what;
    }

    // What the reader refuses in a file it refuses on standard input, named as such.
    input("EQ5.0\r\n1\r\n");
    EXPECT_EQ(run({"show", "-"}), cli::FileRefused);
    EXPECT_EQ(err.str(), "zeltra show: standard input: the file ends before line 3: the editor would stop reading the "
                         "preset there\n");
    // 200000 characters with no line break form one over-long first line.
    input(std::string(200000, 'x'));
    EXPECT_EQ(run({"bulk", "-"}), cli::FileRefused);
    EXPECT_NE(err.str().find("standard input: line 1 is longer than"), std::string::npos) << err.str();

    // Standard input holds one file.
    input(roomFile);
    // Standard input can stand for only one of the two files, so a second "-" is a usage error.
    EXPECT_EQ(run({"diff", "-", "-"}), cli::UsageError);
    EXPECT_EQ(out.str(), "");
}

TEST_F(CliStreams, OutDashWritesTheBytesTheFileSaveWritesToStandardOutput)
{
    device.model().state() = DeviceState::factoryEffect(3);
    ASSERT_EQ(run({"pull", "--port", Dev, "--out", "-"}), cli::Success) << err.str();
    EXPECT_EQ(out.str(), editorFileFor(DeviceState::factoryEffect(3)));
    EXPECT_EQ(err.str(), "");
    EXPECT_FALSE(port.isOpen());

    // The pull above left the port closed, so recall connects afresh.
    ASSERT_EQ(run({"recall", "--port", Dev, "9", "--out", "-"}), cli::Success) << err.str();
    EXPECT_EQ(out.str(), editorFileFor(DeviceState::factoryEffect(1)));
    // "-" means standard output, not a file named "-" in the working directory.
    EXPECT_FALSE(fs::exists("-"));
}

TEST_F(CliStreams, OutputThatNeverArrivesEndsWithStatus4AndTheReason)
{
    const std::string room = path("room.ktv3"), other = path("other.ktv3");
    struct Case {
        bool buffered;
        QStringList arguments;
        const char* says;
    };
    const std::vector<Case> cases = {
        {false, {"show", q(room)}, "zeltra show: standard output: No space left on device: cannot write the output\n"},
        {true, {"show", q(room)}, "zeltra show: standard output: No space left on device: cannot write the output\n"},
        {false, {"diff", q(room), q(other)}, "zeltra diff: standard output: No space left on device: cannot write "
                                             "the output\n"},
        {true, {"help", "pull"}, "zeltra: standard output: No space left on device: cannot write the output\n"},
        {true, {"--version"}, "zeltra: standard output: No space left on device: cannot write the output\n"},
        {true, {"pull", "--port", Dev, "--out", "-"}, "zeltra pull: standard output: No space left on device: cannot "
                                                      "write the preset\n"},
    };
    for (const Case& c : cases) {
        FullDisk disk(c.buffered);
        std::ostream full(&disk);
        EXPECT_EQ(runTo(full, c.arguments), cli::FileRefused) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(err.str(), c.says);
    }
    // The pull still left the link as it should: disconnected, the port closed.
    EXPECT_FALSE(port.isOpen());
}

TEST_F(CliStreams, AnOutThatNamesNoPlaceForAFileIsRefusedBeforeThePortIsOpened)
{
    writeFile(path("plain"), "x");
    // Each target fails for the reason given as the system's error text; a trailing slash names a
    // folder, not a file.
    const std::pair<std::string, const char*> cases[] = {
        {path("missing/room.ktv3"), "No such file or directory"},
        {path("plain/room.ktv3"), "Not a directory"},
        {dir.string(), "Is a directory"},
        {path("missing/"), "No such file or directory"},
    };
    for (const auto& [target, reason] : cases) {
        for (const QStringList& args : {QStringList{"pull", "--port", Dev, "--out", q(target)},
                                        QStringList{"recall", "--port", Dev, "3", "--out", q(target)}}) {
            EXPECT_EQ(run(args), cli::FileRefused) << target;
            EXPECT_EQ(err.str(), "zeltra " + args[0].toStdString() + ": " + target + ": " + reason +
                                     ": cannot write the preset\n");
        }
    }
    // This holds across all eight runs: --out is checked before any connect.
    EXPECT_TRUE(port.openAttempts.empty());
}

TEST_F(CliStreams, TheOutCheckOpensNothingSoAFifosReaderSeesNoWriterComeAndGo)
{
    const std::string fifo = path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // O_NONBLOCK lets the reader open without waiting for a writer.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // The device never answers, so the command ends before anything is written.
    DeviceFaults silent;
    silent.silent = true;
    device.model().setFaults(silent);

    EXPECT_EQ(run({"pull", "--port", Dev, "--out", q(fifo)}), cli::LinkFailure) << err.str();
    // The port was opened, so the run got past the --out check to the link.
    EXPECT_FALSE(port.openAttempts.empty());
    // A writer that opened and closed the FIFO would leave the reader a hang-up.
    pollfd p{reader, POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 0), 0);
    EXPECT_EQ(p.revents, 0);
    // The FIFO is still a FIFO, not replaced by a regular file.
    EXPECT_TRUE(fs::is_fifo(fifo));
    ::close(reader);
}

} // namespace
} // namespace zeltra::testing
