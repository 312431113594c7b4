/*
 * Round-trips the 191-line preset file through the save and load buttons, and tests the pieces
 * under them: the line catalogue, the EQ number format and parser, failed and refused loads,
 * slider limits, the echo mode line and the bulk frame sent after a load. The fixture adds a
 * temporary directory and queues each file dialog answer before clicking a button. Most tests go
 * online first, since both buttons refuse offline. lineTexts snapshots every control in catalogue
 * order, so its element i is file line i+1.
 */
#include "LinkFixture.h"
#include "TempDir.h"

#include "presets/BulkFrame.h"
#include "presets/PresetLines.h"
#include "presets/PresetReader.h"
#include "presets/PresetWriter.h"

#include <clocale>
#include <set>
#include <thread>

// FIFOs are a POSIX matter; the rest of these tests runs on Windows too.
#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zeltra::testing {
namespace {

namespace fs = std::filesystem;

// Splits on CRLF only, so a lone CR or LF stays inside its line; a final CRLF adds no empty line
// and a tail without one is kept, so "a\r\nb\r\n" and "a\r\nb" both give a and b, and an empty
// string gives none.
std::vector<std::string> splitCrLf(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t end; (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(bytes.substr(at, end - at));
    if (at < bytes.size()) lines.push_back(bytes.substr(at));
    return lines;
}

// Ends every line with CRLF, the last included, so splitCrLf gives the same lines back as long as
// none holds a CRLF.
std::string joinCrLf(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& l : lines) out += l + "\r\n";
    return out;
}

std::vector<std::string> lineTexts(const Form1& form)
{
    std::vector<std::string> texts;
    for (const PresetLine& line : presetLines()) texts.push_back(presetLineText(form, line));
    return texts;
}

// Gives every control of the file a value of its own, different from the start values, so
// that a line read into the wrong control shows.
void fillDistinct(Form1& form, int salt)
{
    for (const PresetLine& line : presetLines()) {
        const int n = line.number + salt;
        switch (line.kind) {
        case PresetKind::Header: break;
        case PresetKind::Eq: {
            ucSlider& band = line.group->bands(form)[static_cast<std::size_t>(line.band)];
            if (line.value == BandValue::Gain) band.setDb(-11.5 + (n % 230) / 10.0);
            if (line.value == BandValue::Q) band.setQ(0.1 + (n % 140) / 10.0);
            if (line.value == BandValue::F) band.setF(20 + n * 37);
            break;
        }
        case PresetKind::Slider: {
            Slider& s = line.parameter->slider(form);
            s.setValue(s.min() + n % (s.max() - s.min() + 1));
            break;
        }
        case PresetKind::Text: line.parameter->text(form).setText("值" + std::to_string(n) + "HZ"); break;
        case PresetKind::Caption: line.parameter->button(form).setCaption(n % 2 ? "180" : "0"); break;
        case PresetKind::List: {
            ListBox& list = line.parameter->list(form);
            list.setSelectedIndex(n % static_cast<int>(list.items().size()));
            break;
        }
        }
    }
    // Lines 190 and 191 carry their value boxes verbatim; 189 derives its own.
    form.Text11[3].setText(std::to_string(form.ctSlide2[3].value()));
    form.Text10[4].setText(std::to_string(form.ctSlide3[4].value()));
    form.Text12[2].setText(std::to_string(form.ctSlide4[2].value() + 20));
}

struct PresetFileTest : LinkFixture {
    TempDir temp;
    // temp is declared first, so it exists before dir binds to its path.
    const fs::path& dir = temp.path();
    // The graphs have their bands, as after start-up.
    void SetUp() override { editor.eqGroups.initialise(); }

    // Saves through the button, answering the dialog with name.
    fs::path save(const std::string& name = "room.ktv3")
    {
        // The answer must be queued before the click, since the click reads it from the dialog.
        dialogs.fileAnswers.push_back((dir / name).string());
        form.Command7.userClick();
        return dir / name;
    }
    void load(const fs::path& path)
    {
        dialogs.fileAnswers.push_back(path.string());
        form.Command9.userClick();
    }
    // A complete, valid file made by the writer.
    std::vector<std::string> validLines()
    {
        const std::optional<std::string> content = presetFileContent(form);
        return splitCrLf(content.value());
    }
    // The state a load leaves when it does not go on to a download: tabs shown, wait caption
    // hidden and blank, EQ sending on.
    void expectViewLeft()
    {
        EXPECT_TRUE(form.XTab1.visible());
        EXPECT_FALSE(form.Label9.visible());
        EXPECT_EQ(form.Label9.caption(), "");
        EXPECT_TRUE(form.EqSendEnabled);
    }
    // Advancing the clock 200 ms without any write shows that no download was queued.
    void expectNoDownload()
    {
        EXPECT_FALSE(form.Timer4.enabled());
        EXPECT_NE(form.PendingCommand, 71);
        clock.advance(200);
        EXPECT_TRUE(port.writes.empty());
    }
};

TEST(PresetLines, TheFixedListComesFromTheCatalogue)
{
    const auto lines = presetLines();
    // lines[k-1] is line k, checked by number and name for a sample of lines.
    ASSERT_EQ(lines.size(), 191u);
    const std::pair<int, std::string_view> named[] = {
        {1, "header"},          {2, "ucSlider1(0).db"},  {3, "ucSlider1(0).Q"},      {4, "ucSlider1(0).F"},
        {40, "ucSlider1(12).F"}, {41, "MdTxt(0)"},       {43, "Command3"},           {44, "ucSlider2(0).db"},
        {86, "ucSlider6(0).db"}, {100, "ucSlider6(4).F"}, {145, "ucSlider7(0).db"},   {144, "List1"},
        {166, "List2"},          {167, "Text8(0)"},       {168, "ctSlide1(0)"},       {186, "Text10(3)"},
        {187, "ctSlide3(3)"},    {189, "ctSlide4(2)"},    {191, "ctSlide3(4)"},
    };
    for (const auto& [number, name] : named) {
        EXPECT_EQ(lines[static_cast<std::size_t>(number - 1)].number, number);
        EXPECT_EQ(lines[static_cast<std::size_t>(number - 1)].name, name) << "line " << number;
    }
    std::set<std::string> names;
    for (const PresetLine& l : lines) names.insert(l.name);
    EXPECT_EQ(names.size(), 191u);
    for (std::string_view absent : {"M_VSlide1", "Yvslide1", "Text5", "YpSlide1", "Text4", "Command13", "Check1",
                                    "ctSlide5", "ctSlide11", "VScroll3", "Command11", "Check2(0)"})
        EXPECT_EQ(names.count(std::string(absent)), 0u) << absent;
}

TEST(PresetLines, EqValuesAreWrittenInPlainDecimal)
{
    // Up to 15 significant digits, never an exponent, and negative zero as 0: the float 0.1 shows
    // its widened double, and 123456789012345678 rounds to 123456789012346000.
    const std::pair<double, std::string_view> cases[] = {
        {-3.5, "-3.5"},
        {1000, "1000"},
        {0, "0"},
        {-0.0, "0"},
        {static_cast<double>(0.1f), "0.100000001490116"},
        {0.5, "0.5"},
        {20869, "20869"},
        {10.4, "10.4"},
        {1e-5, "0.00001"},
        {123456789012345678.0, "123456789012346000"},
        {-0.000123456789012345678, "-0.000123456789012346"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(formatEqValue(value), text) << value;
}

TEST(PresetLines, AnEqLineIsOneDecimalNumberAndNothingElse)
{
    // Blanks around the number, a plus sign and a leading or trailing point are accepted;
    // exponents, commas, inner blanks, units, a bare point and empty text give no value.
    const std::pair<std::string_view, std::optional<double>> cases[] = {
        {"-3.5", -3.5}, {" 1000 ", 1000.0}, {"\t+2\t", 2.0}, {"5.", 5.0},         {".5", 0.5},
        {"0", 0.0},     {"abc", {}},       {"", {}},        {"1e5", {}},          {"1,5", {}},
        {"- 3", {}},    {"1.2.3", {}},     {"--1", {}},     {"12 dB", {}},        {".", {}},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(parseEqValue(text), value) << '"' << text << '"';
}

TEST_F(PresetFileTest, SaveThenLoadPutsEveryListedControlBack)
{
    beOnline();
    fillDistinct(form, 0);
    const std::vector<std::string> saved = lineTexts(form);
    const fs::path file = save();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "参数已保存完成");
    EXPECT_EQ(dialogs.messages[0].title, "系统提示");
    EXPECT_EQ(dialogs.messages[0].icon, MsgIcon::None);

    // Another salt makes every control differ from the saved values, checked before loading, so a
    // control the load missed would show.
    fillDistinct(form, 7);
    ASSERT_NE(lineTexts(form), saved);
    load(file);
    EXPECT_EQ(lineTexts(form), saved);
    EXPECT_EQ(dialogs.messages.size(), 1u);
    // Each band reached its graph as well.
    for (const EqGroup& group : eqGroups()) {
        const ucEQLine& graph = group.graph(form);
        const auto bands = group.bands(form);
        for (std::size_t b = 0; b < bands.size(); ++b) {
            EXPECT_EQ(graph.BandGain()[b], bands[b].db()) << group.name << b;
            EXPECT_EQ(graph.BandFreq()[b], bands[b].F()) << group.name << b;
            EXPECT_EQ(graph.BandQ()[b], bands[b].Q()) << group.name << b;
        }
    }
}

TEST_F(PresetFileTest, ASavedFileIs191GbkLinesEndingInCrLf)
{
    beOnline();
    form.List1.setSelectedIndex(1); // "LR回声"
    form.ucSlider1[0].setDb(-3.5);
    form.ucSlider1[0].setF(1000);
    form.ucSlider1[0].setQ(static_cast<float>(0.1));
    form.List2.setSelectedIndex(-1);
    // Element i of lines is file line i+1: the header, then band 1's gain, Q and frequency.
    const std::string bytes = fileBytes(save());

    const std::vector<std::string> lines = splitCrLf(bytes);
    ASSERT_EQ(lines.size(), 191u);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    EXPECT_EQ(lines[0], "EQ5.0");
    EXPECT_EQ(lines[1], "-3.5");
    EXPECT_EQ(lines[2], "0.100000001490116");
    EXPECT_EQ(lines[3], "1000");
    EXPECT_EQ(lines[143], "\x4C\x52\xBB\xD8\xC9\xF9"); // "LR回声" in code page 936
    EXPECT_EQ(lines[165], "");                        // no reverb type selected
    EXPECT_EQ(lines[42], "180");                      // the microphone phase starts at 180
    for (const std::string& l : lines) EXPECT_EQ(l.find_first_of("\r\n"), std::string::npos);
}

TEST_F(PresetFileTest, NumbersIgnoreADecimalCommaLocale)
{
    const char* found = nullptr;
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "ru_RU.UTF-8", "de_DE", "fr_FR"})
        if ((found = std::setlocale(LC_ALL, name))) break;
    if (!found) GTEST_SKIP() << "no decimal-comma locale installed";
    beOnline();
    form.ucSlider2[3].setDb(-3.5);
    const fs::path file = save();
    EXPECT_EQ(splitCrLf(fileBytes(file))[44 + 9 - 1], "-3.5"); // line 53: music band 3's gain
    form.ucSlider2[3].setDb(0);
    load(file);
    // The C locale is restored before the check so later tests do not run under a decimal comma;
    // the load itself ran under the comma locale and still read -3.5.
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(form.ucSlider2[3].db(), -3.5);
}

TEST_F(PresetFileTest, OfflineNeitherButtonOpensADialog)
{
    // Both refusals come before any file dialog, so the two queued answers remain, and the
    // download timer set here is switched off.
    form.Timer4.setEnabled(true);
    dialogs.fileAnswers = {"unused", "unused"};
    form.Command7.userClick();
    form.Command9.userClick();
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[0].text, "对不起,此功能在联机状态下才可以使用");
    EXPECT_EQ(dialogs.messages[1].text, "此功能在联机状态下才可以使用!");
    for (const auto& m : dialogs.messages) {
        EXPECT_EQ(m.title, "系统提示");
        EXPECT_EQ(m.icon, MsgIcon::Critical);
    }
    EXPECT_EQ(dialogs.fileAnswers.size(), 2u);
    EXPECT_FALSE(form.Timer4.enabled());
}

TEST_F(PresetFileTest, ACancelledDialogDoesNothing)
{
    beOnline();
    form.Command7.userClick(); // the dialog answers ""
    form.Command9.userClick();
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(form.XTab1.visible());
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(PresetFileTest, AFailedSaveSaysSoAndKeepsTheOldFile)
{
    beOnline();
    const fs::path file = dir / "kept.ktv3";
    writeFileBytes(file, "old content");
    fs::create_directory(dir / "sub");
    // A directory where the file should be: the write must fail.
    dialogs.fileAnswers.push_back((dir / "sub").string());
    form.Command7.userClick();
    dialogs.fileAnswers.push_back((dir / "missing" / "x.ktv3").string());
    form.Command7.userClick();
    // Counts the expected failure messages, one more where FIFOs exist.
    std::size_t failures = 2;
#ifndef _WIN32
    // A FIFO that nobody reads: the window does not wait for a reader that may never come.
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    dialogs.fileAnswers.push_back((dir / "pipe").string());
    form.Command7.userClick();
    ++failures;
    // The detail names the missing reader, and the FIFO is neither replaced nor removed.
    EXPECT_NE(dialogs.messages.back().detail.find("no reader"), std::string::npos) << dialogs.messages.back().detail;
    EXPECT_TRUE(fs::is_fifo(dir / "pipe"));
#endif
    ASSERT_EQ(dialogs.messages.size(), failures);
    for (const auto& m : dialogs.messages) {
        EXPECT_EQ(m.text, "参数保存失败!");
        EXPECT_EQ(m.title, "系统提示");
        EXPECT_EQ(m.icon, MsgIcon::Critical);
        EXPECT_FALSE(m.detail.empty());
    }
    // The old file keeps its bytes and nothing is left inside sub.
    EXPECT_EQ(fileBytes(file), "old content");
    EXPECT_TRUE(fs::is_empty(dir / "sub"));
}

#ifndef _WIN32
// What `zeltra pull --out p & cat p > room.ktv3` does with a FIFO p: the save waits for the
// reader and hands it the file, and p stays a FIFO.
TEST_F(PresetFileTest, SavedToAFifoTheFileGoesToItsReader)
{
    fillDistinct(form, 5);
    const fs::path fifo = dir / "p";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string error;
    bool saved = false;
    // The save runs on its own thread because opening a FIFO for writing waits for a reader at the
    // other end.
    std::thread pull([&] { saved = savePresetFile(form, fifo.string(), error); });
    // The reader's side of the pipeline, with a bound on its wait in place of the user's patience.
    const int cat = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(cat, 0);
    std::string got;
    char buf[4096];
    // The read end was opened with O_NONBLOCK so the open did not wait for the writer; poll then
    // waits up to 10 s for data, and a read of 0 marks the writer's close.
    for (pollfd p{cat, POLLIN, 0}; poll(&p, 1, 10000) == 1;) {
        const ssize_t n = read(cat, buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<std::size_t>(n));
    }
    close(cat);
    pull.join();
    EXPECT_TRUE(saved) << error;
    EXPECT_EQ(got, presetFileContent(form).value());
    // The FIFO is still the only entry, so the save left no other file behind.
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}
#endif

TEST_F(PresetFileTest, ARefusedHeaderChangesNothingAndGivesThePagesBack)
{
    beOnline();
    std::vector<std::string> lines = validLines();
    fillDistinct(form, 3);
    const std::vector<std::string> before = lineTexts(form);
    // The header must match exactly: a trailing or leading blank, lower case, a byte order mark or
    // another version is refused.
    const char* const headers[] = {"EQ5.0 ", "eq5.0", "\xEF\xBB\xBF" "EQ5.0", " EQ5.0", "EQ5.1"};
    for (const char* header : headers) {
        lines[0] = header;
        writeFileBytes(dir / "bad.ktv3", joinCrLf(lines));
        dialogs.messages.clear();
        load(dir / "bad.ktv3");
        ASSERT_EQ(dialogs.messages.size(), 1u) << header;
        EXPECT_EQ(dialogs.messages[0].text,
                  "此效果文件格式不正确.无法完成调用,请确认此效果文件是否为当前软件所保存的文件!");
        EXPECT_EQ(dialogs.messages[0].title, "ZELTRA");
        EXPECT_EQ(dialogs.messages[0].icon, MsgIcon::Critical);
        // The refusal comes before any line is applied.
        EXPECT_EQ(lineTexts(form), before) << header;
        expectViewLeft();
    }
    expectNoDownload();
}

TEST_F(PresetFileTest, AReadThatStopsKeepsWhatCameBeforeAndSaysNothing)
{
    beOnline();
    const std::vector<std::string> good = validLines();
    fillDistinct(form, 5);
    const std::vector<std::string> before = lineTexts(form);

    struct Case {
        const char* what;
        std::string bytes;
        int applied; // lines 2..applied are in their controls, later ones unchanged
    };
    std::vector<std::string> lettersInEq = good;
    lettersInEq[49] = "abc"; // line 50: music band 2's gain
    std::vector<std::string> notGbk = good;
    notGbk[130] = "\x81"; // line 131: a lead byte with nothing after it
    const Case cases[] = {
        {"empty", "", 1},
        {"header only", "EQ5.0\r\n", 1},
        {"cut after line 100", joinCrLf({good.begin(), good.begin() + 100}), 100},
        {"letters in an EQ line", joinCrLf(lettersInEq), 49},
        {"not GBK", joinCrLf(notGbk), 130},
        {"a line of 10 MB", "EQ5.0\r\n" + std::string(10 << 20, '1') + "\r\n", 1},
    };
    for (const Case& c : cases) {
        // Refilling with the same salt undoes the previous case's partial load, so before still
        // describes the form.
        fillDistinct(form, 5);
        writeFileBytes(dir / "short.ktv3", c.bytes);
        load(dir / "short.ktv3");
        const std::vector<std::string> after = lineTexts(form);
        // Starts at 1 because the header line has no control.
        for (std::size_t i = 1; i < after.size(); ++i) {
            const std::string& expected = static_cast<int>(i) < c.applied ? good[i] : before[i];
            EXPECT_EQ(after[i], expected) << c.what << ", line " << i + 1;
        }
        EXPECT_TRUE(dialogs.messages.empty()) << c.what;
        expectViewLeft();
    }
    // A missing file is treated like an empty one: nothing changes and nothing is shown.
    load(dir / "no such file.ktv3");
    EXPECT_EQ(lineTexts(form), before);
    EXPECT_TRUE(dialogs.messages.empty());
    expectViewLeft();
    expectNoDownload();
}

TEST_F(PresetFileTest, SliderLinesTakeTheLeadingNumberWithinTheRange)
{
    beOnline();
    std::vector<std::string> lines = validLines();
    form.ctSlide11.setValue(30); // the effect volume's upper end, which the file does not set
    form.ctSlide1[0].setMax(30);
    lines[41] = "abc";        // MdSlide1(0): letters give 0 and the read goes on
    lines[131] = "  42.5xyz"; // HcSlide1(0): blanks, then the number; halves to even
    lines[137] = "100";       // HcSlide1(3) runs 400..1800
    lines[167] = "45";        // ctSlide1(0) is limited to 30 now
    lines[188] = "30.5";      // line 189: Text12(2) takes the number plus 20, before any limit
    lines[189] = "30abc";     // lines 190, 191: the value boxes take the line as written
    lines[190] = "-5";
    // Lines after 191, even bytes that are not GBK, are never read and do not stop the load.
    lines.push_back("anything at all");
    lines.push_back("\xFF\xFF");
    writeFileBytes(dir / "s.ktv3", joinCrLf(lines));
    load(dir / "s.ktv3");
    EXPECT_EQ(form.MdSlide1[0].value(), 0);
    // 42.5 becomes 42, the even neighbour; 100 rises to the slider's minimum 400; 45 falls to the
    // new maximum 30.
    EXPECT_EQ(form.HcSlide1[0].value(), 42);
    EXPECT_EQ(form.HcSlide1[3].value(), 400);
    EXPECT_EQ(form.ctSlide1[0].value(), 30);
    // 30.5 becomes 30 on the slider, while Text12(2) shows 30.5 + 20 = 50.5 from the text itself.
    EXPECT_EQ(form.ctSlide4[2].value(), 30);
    EXPECT_EQ(form.Text12[2].text(), "50.5");
    EXPECT_EQ(form.ctSlide2[3].value(), 30);
    EXPECT_EQ(form.Text11[3].text(), "30abc");
    // -5 ends at 0 on the slider, but its box keeps the written text.
    EXPECT_EQ(form.ctSlide3[4].value(), 0);
    EXPECT_EQ(form.Text10[4].text(), "-5");
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(form.PendingCommand, 71) << "lines after 191 are not read";

    // Letters read as 0, so abc shows 0 + 20 = 20, and 150 shows 170 because the 20 is added
    // before any limit.
    const std::pair<std::string, std::string> line189[] = {{"30", "50"}, {"150", "170"}, {"abc", "20"}};
    for (const auto& [text, shown] : line189) {
        lines[188] = text;
        writeFileBytes(dir / "s.ktv3", joinCrLf(lines));
        load(dir / "s.ktv3");
        EXPECT_EQ(form.Text12[2].text(), shown) << text;
    }
    // The last load, abc, leaves the slider at 0.
    EXPECT_EQ(form.ctSlide4[2].value(), 0);
}

TEST_F(PresetFileTest, TheEchoModeLineSetsTheEchoControls)
{
    beOnline();
    std::vector<std::string> lines = validLines();
    struct Case {
        std::string entry;
        bool sliders0to3, sliders4and5, channelLabels, rightLabelsEnabled;
    };
    // The third entry turns every echo slider off and leaves the right labels as they were, which
    // is why both are enabled before each case; empty or unknown text acts like the second entry.
    const Case cases[] = {
        {"\x4C\x52\xBB\xD8\xC9\xF9", true, true, true, true},             // LR回声
        {"\xC1\xA2\xCC\xE5\xC9\xF9\xBB\xD8\xC9\xF9", true, false, false, false}, // 立体声回声
        {"\xB9\xD8", false, false, true, true},                            // 关: the labels keep their state
        {"", true, false, false, false},
        {"no such mode", true, false, false, false},
    };
    for (const Case& c : cases) {
        form.Label3[22].setEnabled(true);
        form.Label3[23].setEnabled(true);
        lines[143] = c.entry;
        writeFileBytes(dir / "e.ktv3", joinCrLf(lines));
        load(dir / "e.ktv3");
        for (std::size_t s = 0; s < 6; ++s)
            EXPECT_EQ(form.HcSlide1[s].enabled(), s < 4 ? c.sliders0to3 : c.sliders4and5) << c.entry << s;
        for (const Label& l : form.Label12) EXPECT_EQ(l.visible(), c.channelLabels) << c.entry;
        EXPECT_EQ(form.Label3[22].enabled(), c.rightLabelsEnabled) << c.entry;
        EXPECT_EQ(form.Label3[23].enabled(), c.rightLabelsEnabled) << c.entry;
    }
    // The unknown text of the last case selects no entry.
    EXPECT_EQ(form.List1.selectedIndex(), -1);
}

TEST_F(PresetFileTest, ASuccessfulLoadClearsTheModesAndWritesTheBulkFrameFirst)
{
    beOnline();
    const fs::path file = save();
    // Option buttons set here must all be cleared by the load.
    form.mOption[3].setSelected(true);
    form.mOption[12].setSelected(true);
    std::vector<std::string> captions;
    // Recording every caption change catches the wait caption even if it is replaced later.
    form.Label9.subscribe([&] { captions.push_back(form.Label9.caption()); });
    load(file);
    EXPECT_EQ(captions.front(), "请稍后正在导出数据......");
    for (const OptionButton& o : form.mOption) EXPECT_FALSE(o.selected());
    EXPECT_EQ(form.PendingCommand, 71);
    EXPECT_TRUE(form.Timer4.enabled());
    EXPECT_FALSE(form.Timer1.enabled());
    EXPECT_FALSE(form.XTab1.visible());
    EXPECT_FALSE(form.EqSendEnabled);
    // The frame is not written at once but after the clock moves 50 ms, and it is the only write:
    // the graphs queued nothing while their bands were loaded.
    EXPECT_TRUE(port.writes.empty()) << "no band frame or poll was queued by the graphs";
    clock.advance(50);
    ASSERT_EQ(port.writes.size(), 1u);
    EXPECT_EQ(port.writes[0].bytes, buildBulkFrame(form));
}

} // namespace
} // namespace zeltra::testing

namespace zeltra::testing {
namespace {

// The file may hold any number: the band slider and its graph take it as read, and the bulk
// frame holds what the device cannot take at the nearer end.
TEST_F(PresetFileTest, EqValuesBeyondTheControlsAreStoredAsReadAndSentWithinReach)
{
    beOnline();
    std::vector<std::string> lines = validLines();
    // Twenty digits are beyond exact double precision yet parse to 1e20; the slider and graph keep
    // that value, and a frequency of -5 stays as well.
    lines[1] = "99999999999999999999"; // microphone band 1's gain
    lines[2] = "0";                    // its Q
    lines[3] = "-5";                   // its frequency
    // 300 nines still parse to a finite number below -1e299, so the check uses a bound rather than
    // an exact value.
    lines[4] = "-" + std::string(300, '9'); // band 2's gain, far past any real number
    writeFileBytes(dir / "x.ktv3", joinCrLf(lines));
    load(dir / "x.ktv3");
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(form.ucSlider1[0].db(), 1e20);
    EXPECT_EQ(form.ucSlider1[0].F(), -5);
    EXPECT_EQ(form.ucEQLine1.BandGain()[0], 1e20);
    EXPECT_LT(form.ucSlider1[1].db(), -1e299);
    // Each checked byte is one end of its range: 0 for a value below it, 240 for the gain above
    // it.
    const Bytes frame = buildBulkFrame(form);
    EXPECT_EQ(frame[7], 0);   // Q
    EXPECT_EQ(frame[8], 240); // gain
    EXPECT_EQ(frame[9], 0);   // frequency code
    EXPECT_EQ(frame[10], 0);
    EXPECT_EQ(frame[12], 0);  // band 2's gain
}

} // namespace
} // namespace zeltra::testing
