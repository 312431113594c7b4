#include "TempDir.h"

#include "toolkit/AtomicFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <set>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zeltra::testing {
namespace {

namespace fs = std::filesystem;

// Bounds the waits for a FIFO's writer, so that a save that never writes to it fails the test
// instead of hanging it.
constexpr int kWaitMs = 10000;

std::set<std::string> namesIn(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

// The kind of thing at path, not following a link.
std::string kindAt(const fs::path& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return "nothing";
    switch (st.st_mode & S_IFMT) {
    case S_IFREG: return "file";
    case S_IFLNK: return "link";
    case S_IFIFO: return "FIFO";
    case S_IFCHR: return "character device";
    case S_IFBLK: return "block device";
    case S_IFSOCK: return "socket";
    case S_IFDIR: return "directory";
    default: return "other";
    }
}

// A device node in the test's folder that behaves as the system's device at like (/dev/null,
// /dev/full): a save that wrongly replaced it would replace the copy, never the system's.
// Empty where this process may not make device nodes.
fs::path deviceLike(const fs::path& path, const char* like)
{
    struct stat st {};
    if (::stat(like, &st) != 0 || ::mknod(path.c_str(), S_IFCHR | 0666, st.st_rdev) != 0) return {};
    const int fd = ::open(path.c_str(), O_WRONLY);
    if (fd < 0) return {}; // a folder on a file system mounted without devices
    ::close(fd);
    return path;
}

// Reads a FIFO to its end: the save's whole content, or what came before the wait ran out.
std::string readFifo(int fd)
{
    std::string got;
    char buf[65536];
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, kWaitMs) == 1) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
}

// More than a pipe holds, so that the save must wait for its reader part-way.
std::string bigContent()
{
    std::string content;
    for (int i = 0; content.size() < (1 << 20); ++i) content += "line " + std::to_string(i) + "\r\n";
    return content;
}

struct AtomicFileTest : ::testing::Test {
    TempDir temp;
    const fs::path& dir = temp.path();

    void writeOld(const fs::path& p) { writeFileBytes(p, "the old file"); }
    // Runs the save in a child whose file size limit is far below the content, so the write
    // stops part-way, as on a full disk or when the program dies in the middle.
    int saveInLimitedChild(const fs::path& p, bool dieOnLimit)
    {
        const pid_t child = fork();
        if (child == 0) {
            std::signal(SIGXFSZ, dieOnLimit ? SIG_DFL : SIG_IGN);
            rlimit limit{4096, 4096};
            setrlimit(RLIMIT_FSIZE, &limit);
            std::string error;
            const bool ok = writeFileAtomically(p.string(), std::string(1 << 20, 'x'), error);
            _exit(ok ? 0 : error.empty() ? 2 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return status;
    }
    // Whether this file system gives files that start without a name.
    bool unnamedFiles() const
    {
        const int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY, 0600);
        if (fd < 0) return false;
        ::close(fd);
        return true;
    }
};

TEST_F(AtomicFileTest, ReplacesTheContentAndKeepsThePermissions)
{
    const fs::path p = dir / "a.ktv3";
    writeOld(p);
    ASSERT_EQ(chmod(p.c_str(), 0640), 0);
    std::string error;
    ASSERT_TRUE(writeFileAtomically(p.string(), "new\r\n", error)) << error;
    EXPECT_EQ(fileBytes(p), "new\r\n");
    struct stat st {};
    ASSERT_EQ(stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "no temporary file left";

    // A new file gets what the process's umask leaves.
    const mode_t mask = umask(027);
    const bool fresh = writeFileAtomically((dir / "fresh.ktv3").string(), "x", error);
    umask(mask);
    ASSERT_TRUE(fresh) << error;
    EXPECT_EQ(fileBytes(dir / "fresh.ktv3"), "x");
    ASSERT_EQ(stat((dir / "fresh.ktv3").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Only a regular file is replaced; a stream is written where it stands; anything else is refused
// by its name. Whatever stands at the path stays what it was, and no other file appears.
TEST_F(AtomicFileTest, WhatStandsAtThePathDecidesHowItIsWritten)
{
    const std::string content = "EQ5.0\r\n";
    struct Case {
        const char* what;
        std::function<fs::path(const fs::path& at)> make; // empty path: cannot be made here
        const char* failure;                               // nullptr: written
        FifoWithoutReader noReader = FifoWithoutReader::Fail;
    };
    const auto regular = [](const fs::path& at) {
        writeFileBytes(at, "the old file");
        return at;
    };
    const Case cases[] = {
        {"nothing yet", [](const fs::path& at) { return at; }, nullptr},
        {"a regular file", regular, nullptr},
        {"a link to a file",
         [&](const fs::path& at) {
             fs::create_directory(at.parent_path() / "store");
             regular(at.parent_path() / "store" / "room.ktv3");
             fs::create_symlink(at.parent_path() / "store" / "room.ktv3", at);
             return at;
         },
         nullptr},
        {"a character device", [](const fs::path& at) { return deviceLike(at, "/dev/null"); }, nullptr},
        {"a character device that takes nothing", [](const fs::path& at) { return deviceLike(at, "/dev/full"); },
         "No space left on device"},
        {"a FIFO nobody reads",
         [](const fs::path& at) { return ::mkfifo(at.c_str(), 0600) == 0 ? at : fs::path(); }, "a FIFO with no reader"},
        {"a socket",
         [](const fs::path& at) {
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             std::strncpy(address.sun_path, at.c_str(), sizeof address.sun_path - 1);
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
             ::close(fd);
             return bound ? at : fs::path();
         },
         "a socket"},
        {"a block device",
         [](const fs::path& at) {
             return ::mknod(at.c_str(), S_IFBLK | 0600, makedev(7, 0)) == 0 ? at : fs::path();
         },
         "a block device"},
        {"a directory",
         [](const fs::path& at) {
             fs::create_directory(at);
             return at;
         },
         "a directory"},
        {"a folder that is not there", [](const fs::path& at) { return at / "room.ktv3"; }, "No such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TempDir folder;
        const fs::path path = c.make(folder / "room.ktv3");
        if (path.empty()) {
            std::cout << "[ SKIPPED  ] " << c.what << ": cannot be made here: " << std::strerror(errno) << "\n";
            continue;
        }
        const std::string kindBefore = kindAt(path);
        std::set<std::string> names = namesIn(folder.path());
        std::string error;
        const bool written = writeFileAtomically(path.string(), content, error, {.fifoWithoutReader = c.noReader});
        if (c.failure) {
            EXPECT_FALSE(written);
            EXPECT_NE(error.find(c.failure), std::string::npos) << error;
            EXPECT_NE(error.find(path.parent_path().string()), std::string::npos) << "names the path: " << error;
        } else {
            EXPECT_TRUE(written) << error;
            if (kindBefore == "nothing") names.insert(path.filename().string());
        }
        EXPECT_EQ(kindAt(path), kindBefore == "nothing" && written ? "file" : kindBefore);
        if (fs::is_regular_file(path)) {
            EXPECT_EQ(fileBytes(path), written ? content : "the old file");
        }
        EXPECT_EQ(namesIn(folder.path()), names) << "a file appeared or went";
    }
}

TEST_F(AtomicFileTest, AFifoIsWrittenInPlaceForItsReader)
{
    const fs::path fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string content = bigContent();
    for (const FifoWithoutReader choice : {FifoWithoutReader::Wait, FifoWithoutReader::Fail}) {
        SCOPED_TRACE(choice == FifoWithoutReader::Wait ? "waiting for a reader" : "failing without a reader");
        // With Wait the save may reach its open() before the reader does; with Fail the reader
        // has to be there first.
        int reader = -1;
        if (choice == FifoWithoutReader::Fail) reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        std::string error;
        bool written = false;
        std::thread save([&] { written = writeFileAtomically(fifo.string(), content, error, {choice}); });
        if (reader < 0) reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0) << std::strerror(errno);
        const std::string got = readFifo(reader);
        ::close(reader);
        save.join();
        EXPECT_TRUE(written) << error;
        EXPECT_TRUE(got == content) << got.size() << " of " << content.size() << " bytes came";
        EXPECT_EQ(kindAt(fifo), "FIFO");
        EXPECT_EQ(namesIn(dir), std::set<std::string>{"pipe"});
    }

    // A reader that leaves part-way: the save fails with the reason, and the process lives on.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::string error;
    bool written = true;
    std::thread save([&] { written = writeFileAtomically(fifo.string(), content, error); });
    pollfd p{reader, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, kWaitMs), 1) << "the save never wrote";
    ::close(reader);
    save.join();
    EXPECT_FALSE(written);
    EXPECT_NE(error.find(std::strerror(EPIPE)), std::string::npos) << error;
    EXPECT_EQ(kindAt(fifo), "FIFO");
}

TEST_F(AtomicFileTest, AWriteThatStopsPartWayLeavesTheOldFileWhole)
{
    const fs::path p = dir / "room.ktv3";
    writeOld(p);
    // Killed in the middle of writing: the old file is whole, and a file that had no name yet
    // leaves nothing behind; a named one is at most one, and the next save takes it away.
    const int killed = saveInLimitedChild(p, true);
    ASSERT_TRUE(WIFSIGNALED(killed));
    EXPECT_EQ(WTERMSIG(killed), SIGXFSZ);
    EXPECT_EQ(fileBytes(p), "the old file");
    std::set<std::string> left = namesIn(dir);
    left.erase("room.ktv3");
    EXPECT_LE(left.size(), unnamedFiles() ? 0u : 1u);
    for (const std::string& name : left) EXPECT_EQ(name.rfind(".room.ktv3.zeltra-", 0), 0u) << name;
    // A write error: reported, and nothing left behind.
    const int failed = saveInLimitedChild(p, false);
    ASSERT_TRUE(WIFEXITED(failed));
    EXPECT_EQ(WEXITSTATUS(failed), 1) << "the save must fail with a reason";
    EXPECT_EQ(fileBytes(p), "the old file");
    EXPECT_EQ(namesIn(dir), std::set<std::string>{"room.ktv3"});
}

TEST_F(AtomicFileTest, TheNextSaveRemovesTheTemporaryFilesOfSavesThatAreGone)
{
    const fs::path p = dir / "room.ktv3";
    writeOld(p);
    // A process that runs until the test ends it, and one that has ended.
    struct Running {
        pid_t pid = fork();
        ~Running() { end(); }
        void end()
        {
            if (pid <= 0) return;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            pid = -1;
        }
    } running;
    if (running.pid == 0) {
        for (;;) ::pause();
    }
    const pid_t live = running.pid;
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);

    const auto tempOf = [&](const std::string& target, pid_t pid) {
        const std::string name = "." + target + ".zeltra-" + std::to_string(pid) + "-Ab3xYz";
        writeFileBytes(dir / name, "part of a save");
        return name;
    };
    const std::string ofGone = tempOf("room.ktv3", gone);
    const std::string ofLive = tempOf("room.ktv3", live);
    const std::string ofThisProcess = tempOf("room.ktv3", getpid());
    const std::string ofAnotherFile = tempOf("hall.ktv3", gone);
    // Names that are not a save's temporary file at all.
    writeFileBytes(dir / ".room.ktv3.Ab3xYz", "mine");
    writeFileBytes(dir / (".room.ktv3.zeltra-" + std::to_string(gone) + "-notes.txt"), "mine");

    std::string error;
    ASSERT_TRUE(writeFileAtomically(p.string(), "new", error)) << error;
    std::set<std::string> names = namesIn(dir);
    EXPECT_FALSE(names.count(ofGone)) << "its writer is gone";
    EXPECT_TRUE(names.count(ofLive)) << "its writer may still be writing";
    EXPECT_TRUE(names.count(ofThisProcess)) << "a save on another thread may still be writing";
    EXPECT_TRUE(names.count(ofAnotherFile)) << "a save of another file";
    EXPECT_EQ(names.size(), 6u);

    running.end();
    ASSERT_TRUE(writeFileAtomically(p.string(), "newer", error)) << error;
    names = namesIn(dir);
    EXPECT_FALSE(names.count(ofLive)) << "its writer is gone now";
    EXPECT_EQ(names.size(), 5u);
    EXPECT_EQ(fileBytes(p), "newer");
}

} // namespace
} // namespace zeltra::testing
