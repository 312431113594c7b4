#include "TempDir.h"

#include "toolkit/AtomicFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zeltra::testing {
namespace {

namespace fs = std::filesystem;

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

    ASSERT_TRUE(writeFileAtomically((dir / "fresh.ktv3").string(), "x", error)) << error;
    EXPECT_EQ(fileBytes(dir / "fresh.ktv3"), "x");
}

TEST_F(AtomicFileTest, ASymbolicLinkStaysALinkAndItsTargetIsReplaced)
{
    fs::create_directory(dir / "store");
    const fs::path target = dir / "store" / "room.ktv3";
    writeOld(target);
    fs::create_symlink(target, dir / "link.ktv3");
    std::string error;
    ASSERT_TRUE(writeFileAtomically((dir / "link.ktv3").string(), "through the link", error)) << error;
    EXPECT_TRUE(fs::is_symlink(dir / "link.ktv3"));
    EXPECT_EQ(fileBytes(target), "through the link");
}

TEST_F(AtomicFileTest, AWriteThatStopsPartWayLeavesTheOldFileWhole)
{
    const fs::path p = dir / "room.ktv3";
    writeOld(p);
    // Killed in the middle of writing.
    const int killed = saveInLimitedChild(p, true);
    ASSERT_TRUE(WIFSIGNALED(killed));
    EXPECT_EQ(WTERMSIG(killed), SIGXFSZ);
    EXPECT_EQ(fileBytes(p), "the old file");
    // A write error: reported, and nothing left behind.
    const int failed = saveInLimitedChild(p, false);
    ASSERT_TRUE(WIFEXITED(failed));
    EXPECT_EQ(WEXITSTATUS(failed), 1) << "the save must fail with a reason";
    EXPECT_EQ(fileBytes(p), "the old file");

    std::string error;
    EXPECT_FALSE(writeFileAtomically((dir / "no such dir" / "x").string(), "x", error));
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
    EXPECT_FALSE(writeFileAtomically(dir.string(), "x", error));
    EXPECT_TRUE(fs::is_directory(dir));
}

} // namespace
} // namespace zeltra::testing
