// The names the command line forgives: help COMMAND, --version, values in any case or spacing,
// and values that begin with "-".
#include "CliFixture.h"

#include "cli/Settings.h"

#include <regex>

namespace zeltra::testing {
namespace {

const QString Dev = QStringLiteral("/dev/virtual");

using CliNames = CliFixture;

TEST_F(CliNames, HelpCommandIsTheCommandsHelpAndVersionPrintsTheVersion)
{
    for (const char* command : {"pull", "set", "diff", "completion"}) {
        ASSERT_EQ(run({command, "--help"}), cli::Success) << command;
        const std::string help = out.str();
        EXPECT_EQ(run({"help", command}), cli::Success) << command;
        EXPECT_EQ(out.str(), help) << command;
    }
    ASSERT_EQ(run({"help"}), cli::Success);
    EXPECT_NE(out.str().find("completion bash"), std::string::npos) << out.str();
    EXPECT_EQ(run({"help", "frob"}), cli::UsageError);
    EXPECT_EQ(err.str(), "zeltra: unknown command \"frob\" (zeltra --help lists them)\n");
    EXPECT_EQ(run({"help", "pull", "push"}), cli::UsageError);

    ASSERT_EQ(run({"--version"}), cli::Success);
    const std::string version = out.str();
    EXPECT_TRUE(std::regex_match(version, std::regex("zeltra [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << version;
    ASSERT_EQ(run({"-V"}), cli::Success);
    EXPECT_EQ(out.str(), version);
}

TEST_F(CliNames, AValueThatBeginsWithADashIsAValueAfterTheDoubleDash)
{
    // The slot rule refuses it as a slot, before the port is opened, in the editor's own words
    // and the tool's.
    EXPECT_EQ(run({"store", "--port", Dev, "--", "-1"}), cli::UsageError);
    EXPECT_EQ(err.str(), "zeltra store: \"对不起,你要保存的位置无效\": slot \"-1\" is none of 1 to 8\n");
    // Without the double dash it is taken for an option, and the line says what to do.
    EXPECT_EQ(run({"store", "--port", Dev, "-1"}), cli::UsageError);
    EXPECT_NE(err.str().find("\"-1\" was taken for an option; a value that begins with - goes after --"),
              std::string::npos)
        << err.str();
    EXPECT_TRUE(port.openAttempts.empty());
}

// The window after start-up, whose lists and buttons a setting names.
struct StartedWindow {
    ManualScheduler clock;
    ScriptedSerialPort port{clock};
    RecordingDialogs dialogs;
    Editor editor{{clock, port, dialogs}};
    StartedWindow() { editor.eqGroups.initialise(); }
};

TEST(CliSettingNames, ListEntriesAndWordsMatchWhateverTheirBlanksAndTheCaseOfLatinLetters)
{
    StartedWindow window;
    using Kind = cli::Setting::Kind;
    struct Case {
        const char* text;
        Kind kind;
        int number;          // List, Check
        const char* caption; // Switch
    };
    const Case cases[] = {
        {"List2=房间 B", Kind::List, 3, ""},
        {"List2=房间a", Kind::List, 2, ""},
        {"List2=　小礼堂 b ", Kind::List, 5, ""}, // an ideographic space, a space within, one after
        {"List1=lr回声", Kind::List, 1, ""},
        {"Check1=ON", Kind::Check, 1, ""},
        {"Check1=Off", Kind::Check, 0, ""},
        {"Command13=vcr", Kind::Switch, 0, "VCR"},
        {"Command3=Click", Kind::Click, 0, ""},
        {"Ybcnd(9)=CLICK", Kind::Click, 0, ""},
    };
    for (const Case& c : cases) {
        const auto resolved = cli::resolveSetting(window.editor.form, c.text);
        const auto* s = std::get_if<cli::Setting>(&resolved);
        ASSERT_NE(s, nullptr) << c.text << ": " << std::get<std::string>(resolved);
        EXPECT_EQ(s->kind, c.kind) << c.text;
        if (c.kind == Kind::List || c.kind == Kind::Check) {
            EXPECT_EQ(s->number, c.number) << c.text;
        }
        EXPECT_EQ(s->caption, c.caption) << c.text;
    }

    // Only a whole entry matches, and only one.
    for (const char* text : {"List2=房间", "List2=房间 AB", "Check1=onn", "Command17=clicks"})
        EXPECT_TRUE(std::holds_alternative<std::string>(cli::resolveSetting(window.editor.form, text))) << text;
    window.editor.form.List2 = ListBox({"关", "房间 A", "房间a"});
    const auto exact = cli::resolveSetting(window.editor.form, "List2=房间a");
    ASSERT_TRUE(std::holds_alternative<cli::Setting>(exact));
    EXPECT_EQ(std::get<cli::Setting>(exact).number, 2);
    const auto twoAlike = cli::resolveSetting(window.editor.form, "List2=房间A");
    ASSERT_TRUE(std::holds_alternative<std::string>(twoAlike));
    EXPECT_EQ(std::get<std::string>(twoAlike), "List2=房间A: List2 has more than one entry like \"房间A\"; it takes an "
                                               "entry's index from 0 to 2 or its text: 关, 房间 A, 房间a");
}

TEST_F(CliNames, SetSelectsTheEntryAForgivingNameMatches)
{
    ASSERT_EQ(run({"set", "--port", Dev, "List2=房间a"}), cli::Success) << err.str();
    EXPECT_EQ(device.model().state().get("List2"), 2);
}

} // namespace
} // namespace zeltra::testing
