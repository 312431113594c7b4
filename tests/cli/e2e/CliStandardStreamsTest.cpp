// The built `zeltra` on the process's own standard streams: a preset read from standard input,
// and standard output on a full device.
#include "../CliFixture.h"

#include <sys/wait.h>

namespace zeltra::testing {
namespace {

std::string shellQuoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

struct CliStandardStreams : ::testing::Test {
    fs::path dir;
    std::string preset;

    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "zeltra-cli-streams-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        preset = (dir / "room.ktv3").string();
        writeFile(preset, editorFileFor(DeviceState::factoryEffect(6)));
    }
    void TearDown() override { fs::remove_all(dir); }

    // The exit status of `zeltra arguments` with the shell's redirections; stdout and stderr
    // land in files of the scratch folder unless the redirections send them elsewhere.
    int zeltra(const std::string& arguments, const std::string& redirections = {})
    {
        const std::string command = shellQuoted(ZELTRA_CLI_PATH) + " " + arguments + " >" +
                                    shellQuoted((dir / "out").string()) + " 2>" +
                                    shellQuoted((dir / "err").string()) + " " + redirections;
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string out() const { return readFile(dir / "out"); }
    std::string err() const { return readFile(dir / "err"); }
};

TEST_F(CliStandardStreams, APresetOnStandardInputReadsAsTheFile)
{
    for (const char* command : {"show", "bulk"}) {
        ASSERT_EQ(zeltra(std::string(command) + " " + shellQuoted(preset)), 0) << err();
        const std::string fromFile = out();
        EXPECT_EQ(zeltra(std::string(command) + " -", "<" + shellQuoted(preset)), 0) << err();
        EXPECT_EQ(out(), fromFile) << command;
    }
}

TEST_F(CliStandardStreams, StandardOutputOnAFullDeviceEndsWithStatus4AndTheReason)
{
    ASSERT_TRUE(fs::exists("/dev/full"));
    EXPECT_EQ(zeltra("show " + shellQuoted(preset), ">/dev/full"), 4);
    EXPECT_EQ(err(), "zeltra show: standard output: No space left on device: cannot write the output\n");
    EXPECT_EQ(zeltra("--help", ">/dev/full"), 4);
    EXPECT_EQ(zeltra("--version"), 0);
    EXPECT_EQ(out(), "zeltra " ZELTRA_VERSION "\n");
}

} // namespace
} // namespace zeltra::testing
