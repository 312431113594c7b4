/*
 * Checks the show, diff and bulk commands against preset files written by the editor's own save,
 * from a window whose values the test sets. Each test builds a PresetWindow, saves it into the
 * fixture's scratch folder and runs the command in-process through CliFixture::run. It then
 * compares standard output with what the preset library derives from the same form: presetLineText
 * for show and buildBulkFrame for bulk. The last test rewrites single lines of a good file and
 * expects show, bulk and diff each to refuse it with one line on standard error and nothing on
 * standard output.
 */
#include "CliFixture.h"

#include "cli/TraceSerialPort.h"
#include "presets/BulkFrame.h"
#include "presets/PresetLines.h"
#include "presets/PresetReader.h"

namespace zeltra::testing {
namespace {

// A window after start-up whose file lines the test chooses, and the file its save writes.
struct PresetWindow {
    ManualScheduler clock;
    ScriptedSerialPort port{clock};
    RecordingDialogs dialogs;
    // Members are built in declaration order, so the clock, port and dialogs must be declared
    // above the editor that is built from them, and form below it.
    Editor editor{{clock, port, dialogs}};
    Form1& form = editor.form;

    PresetWindow()
    {
        // The groups are initialised before any value is set, so the values set below are what the
        // save finds.
        editor.eqGroups.initialise();
        form.HcSlide1[3].setValue(450);
        form.Text7[3].setText("4.5KHZ");
        form.List1.setSelectedIndex(1); // "LR回声"
        form.ucSlider1[4].setDb(-3.5);
        form.ucSlider1[4].setF(1000);
    }
    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions
    // returning void. A failed save still returns the path, and the command run on it then fails
    // the test.
    std::string save(const std::string& path)
    {
        std::string error;
        EXPECT_TRUE(savePresetFile(form, path, error)) << error;
        return path;
    }
};

// std::getline drops each '\n' but keeps a '\r', so lines of a CRLF file end in '\r'. A final
// newline adds no empty line.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Empty fields are kept, and n tabs always give n+1 columns: "a\t\tb" gives "a", "", "b", and a
// line with no tab gives one column.
std::vector<std::string> columns(const std::string& line)
{
    std::vector<std::string> out;
    std::size_t at = 0;
    for (std::size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1)
        out.push_back(line.substr(at, tab - at));
    out.push_back(line.substr(at));
    return out;
}

using CliFiles = CliFixture;

TEST_F(CliFiles, ShowPrintsEveryValueLineInFileOrderAsTheFileHoldsIt)
{
    PresetWindow window;
    const std::string file = window.save(path("room.ktv3"));

    ASSERT_EQ(run({"show", q(file)}), cli::Success) << err.str();
    const std::vector<std::string> shown = lines(out.str());
    // There is one output line per value line: the header line is not printed.
    ASSERT_EQ(shown.size(), 190u);
    for (const PresetLine& line : presetLines().subspan(1)) {
        const std::vector<std::string> c = columns(shown[static_cast<std::size_t>(line.number - 2)]);
        ASSERT_EQ(c.size(), 3u) << shown[static_cast<std::size_t>(line.number - 2)];
        EXPECT_EQ(c[0], std::to_string(line.number));
        EXPECT_EQ(c[1], line.name);
        EXPECT_EQ(c[2], presetLineText(window.form, line)) << line.name;
    }
    // The names and values the window uses, the Chinese in UTF-8.
    EXPECT_EQ(shown[138 - 2], "138\tHcSlide1(3)\t450");
    EXPECT_EQ(shown[144 - 2], "144\tList1\tLR回声");
    EXPECT_EQ(shown[14 - 2], "14\tucSlider1(4).db\t-3.5");
    EXPECT_EQ(shown[16 - 2], "16\tucSlider1(4).F\t1000");
    EXPECT_TRUE(err.str().empty());
}

TEST_F(CliFiles, DiffPrintsOnlyTheLinesThatDifferAndSaysSoInItsStatus)
{
    PresetWindow window;
    const std::string a = window.save(path("a.ktv3"));
    // The same file compared with itself must succeed and print nothing.
    ASSERT_EQ(run({"diff", q(a), q(a)}), cli::Success);
    EXPECT_EQ(out.str(), "");

    window.form.ctSlide2[1].setValue(33);
    window.form.List2.setSelectedIndex(3);
    const std::string b = window.save(path("b.ktv3"));
    ASSERT_EQ(run({"diff", q(a), q(b)}), cli::Differences) << err.str();
    // The columns are line number, name, the value in a, and the value in b. The List2 value from
    // a is an empty field between two tabs.
    EXPECT_EQ(out.str(), "118\tctSlide2(1)\t0\t33\n"
                         "166\tList2\t\t房间 B\n");
}

TEST_F(CliFiles, BulkPrintsTheFrameAPushSendsAsOneLineOfHexPairs)
{
    PresetWindow window;
    const std::string file = window.save(path("room.ktv3"));

    ASSERT_EQ(run({"bulk", q(file)}), cli::Success) << err.str();
    const Bytes frame = buildBulkFrame(window.form);
    ASSERT_EQ(frame.size(), BulkFrameSize);
    EXPECT_EQ(out.str(), cli::hexPairs(frame) + "\n");
    // Each byte takes two hex digits plus one separator; the last byte's separator is the newline.
    EXPECT_EQ(out.str().size(), BulkFrameSize * 3);
    // 21 characters are the first seven pairs, each with its trailing space.
    EXPECT_EQ(out.str().substr(0, 21), "A5 67 35 31 31 30 D2 ");
}

TEST_F(CliFiles, AFileTheReaderWouldNotReadInFullIsRefusedByEveryFileCommand)
{
    PresetWindow window;
    const std::string good = window.save(path("good.ktv3"));
    std::vector<std::string> valid = lines(readFile(good));
    // lines() keeps the '\r' of each CRLF line; this strips it so withLine can rejoin the lines
    // with "\r\n".
    for (std::string& l : valid) l.pop_back(); // the CR
    // number is 1-based, so withLine(1, ...) replaces the header.
    const auto withLine = [&](int number, const std::string& text) {
        std::vector<std::string> l = valid;
        l[static_cast<std::size_t>(number - 1)] = text;
        std::string bytes;
        for (const std::string& x : l) bytes += x + "\r\n";
        return bytes;
    };
    struct Case {
        const char* name;
        std::string bytes; // nothing written for "missing"
        const char* says;
    };
    const std::vector<Case> cases = {
        {"missing", {}, "No such file"},
        {"header", withLine(1, "EQ5.1"), "line 1 is not \"EQ5.0\""},
        {"eq", withLine(14, "-3,5"), "line 14 (ucSlider1(4).db) is not a number"},
        {"short", readFile(good).substr(0, 300), "the file ends before line"},
    };
    for (const Case& c : cases) {
        const std::string file = path(std::string(c.name) + ".ktv3");
        // The "missing" case has empty bytes, so nothing is written and the file does not exist.
        if (!c.bytes.empty()) writeFile(file, c.bytes);
        for (const QStringList& args : {QStringList{"show", q(file)}, QStringList{"bulk", q(file)},
                                        QStringList{"diff", q(good), q(file)}}) {
            EXPECT_EQ(run(args), cli::FileRefused) << c.name << " " << args.join(' ').toStdString();
            EXPECT_EQ(out.str(), "") << c.name;
            const std::string e = err.str();
            EXPECT_NE(e.find(c.says), std::string::npos) << e;
            // Exactly one newline means the refusal is a single line.
            EXPECT_EQ(std::count(e.begin(), e.end(), '\n'), 1) << e;
        }
    }
}

} // namespace
} // namespace zeltra::testing
