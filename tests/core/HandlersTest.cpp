/*
 * Tests the handlers of the Form1 controls through the LinkFixture, mostly by running rows of
 * tables on one form. A row simulates a user edit and then checks PendingCommand and CommandArg,
 * CommandIndex, Timer1 and Timer2, a control's caption, enabled state or visibility, or the text
 * of a box. Offline and online runs are compared, and beOnline() switches the fixture between them
 * partway through some tests. Some tests use setValue, which changes a slider without running its
 * handler, to show that the next handler rereads shared limits and texts. The last tests drive the
 * port and clock and count the frames written.
 */
#include "LinkFixture.h"

#include "link/FrameBuilder.h"

#include <string>

namespace zeltra::testing {
namespace {

// Each TEST_F gets a fresh fixture, so every control starts at its initial caption, value and
// limit. The value 70 matches no code in SendRows, so finding it in PendingCommand after an edit
// means the handler stored nothing.
struct HandlersTest : LinkFixture {
    // A code no handler stores, to see whether a handler stored its own.
    static constexpr int Untouched = 70;
};

// ---- Sending rules ------------------------------------------------------------------------

struct SendRow {
    // Label passed to SCOPED_TRACE, so a failing row names its control.
    const char* control;
    // Simulates the user's action through userSetValue, userClick or userSelect, which run the
    // control's handler.
    void (*edit)(Form1&);
    // The command code the handler is expected to put in PendingCommand.
    int code;
    bool setFirst = false; // rule P: the code is stored offline too
};

// Several members of one control array share a code: ySlide1(0) and (2) both give 12, and Ybcnd(0)
// and (12) both give 72. Both List1 and List2 rows carry setFirst, so a type selection stores its
// code even offline.
const SendRow SendRows[] = {
    {"M_VSlide1", [](Form1& f) { f.M_VSlide1.userSetValue(40); }, 8},
    {"Yvslide1", [](Form1& f) { f.Yvslide1.userSetValue(40); }, 10},
    {"ctSlide1(0)", [](Form1& f) { f.ctSlide1[0].userSetValue(20); }, 44},
    {"ctSlide1(1)", [](Form1& f) { f.ctSlide1[1].userSetValue(20); }, 45},
    {"Command13", [](Form1& f) { f.Command13.userClick(); }, 63},
    {"ySlide1(0)", [](Form1& f) { f.ySlide1[0].userSetValue(5); }, 12},
    {"ySlide1(2)", [](Form1& f) { f.ySlide1[2].userSetValue(5); }, 12},
    {"ctSlide10(0)", [](Form1& f) { f.ctSlide10[0].userSetValue(140); }, 98},
    {"YpSlide1", [](Form1& f) { f.YpSlide1.userSetValue(20); }, 55},
    {"Ybcnd(0)", [](Form1& f) { f.Ybcnd[0].userClick(); }, 72},
    {"Ybcnd(12)", [](Form1& f) { f.Ybcnd[12].userClick(); }, 72},
    {"Command4", [](Form1& f) { f.Command4.userClick(); }, 56},
    {"Command3", [](Form1& f) { f.Command3.userClick(); }, 53},
    {"Check1", [](Form1& f) { f.Check1.userClick(); }, 5, true},
    {"MdSlide1(0)", [](Form1& f) { f.MdSlide1[0].userSetValue(60); }, 3},
    {"List1 off", [](Form1& f) { f.List1.userSelect(0); }, 46, true},
    {"List1 stereo", [](Form1& f) { f.List1.userSelect(2); }, 46, true},
    {"Command5", [](Form1& f) { f.Command5.userClick(); }, 47},
    {"HcSlide1(0)", [](Form1& f) { f.HcSlide1[0].userSetValue(10); }, 49},
    {"HcSlide1(1)", [](Form1& f) { f.HcSlide1[1].userSetValue(10); }, 50},
    {"HcSlide1(2)", [](Form1& f) { f.HcSlide1[2].userSetValue(10); }, 51},
    {"HcSlide1(3)", [](Form1& f) { f.HcSlide1[3].userSetValue(450); }, 52},
    {"HcSlide1(4)", [](Form1& f) { f.HcSlide1[4].userSetValue(10); }, 54},
    {"HcSlide1(5)", [](Form1& f) { f.HcSlide1[5].userSetValue(10); }, 57},
    {"List2 off", [](Form1& f) { f.List2.userSelect(0); }, 37, true},
    {"List2 hall", [](Form1& f) { f.List2.userSelect(6); }, 37, true},
    {"Command6", [](Form1& f) { f.Command6.userClick(); }, 38},
    {"ReSlide2(0)", [](Form1& f) { f.ReSlide2[0].userSetValue(10); }, 40},
    {"ReSlide2(1)", [](Form1& f) { f.ReSlide2[1].userSetValue(10); }, 41},
    {"ReSlide2(2)", [](Form1& f) { f.ReSlide2[2].userSetValue(10); }, 42},
    {"ReSlide2(3)", [](Form1& f) { f.ReSlide2[3].userSetValue(900); }, 43},
    {"ctSlide2(0)", [](Form1& f) { f.ctSlide2[0].userSetValue(5); }, 25},
    {"ctSlide2(3)", [](Form1& f) { f.ctSlide2[3].userSetValue(5); }, 25},
    {"Command14", [](Form1& f) { f.Command14.userClick(); }, 28},
    {"ctSlide3(0)", [](Form1& f) { f.ctSlide3[0].userSetValue(5); }, 31},
    {"ctSlide3(4)", [](Form1& f) { f.ctSlide3[4].userSetValue(5); }, 31},
    {"Command15", [](Form1& f) { f.Command15.userClick(); }, 34},
    {"ctSlide4(0)", [](Form1& f) { f.ctSlide4[0].userSetValue(5); }, 20},
    {"ctSlide4(1)", [](Form1& f) { f.ctSlide4[1].userSetValue(5); }, 21},
    {"ctSlide4(2)", [](Form1& f) { f.ctSlide4[2].userSetValue(5); }, 78},
    {"Command2", [](Form1& f) { f.Command2.userClick(); }, 22},
    {"ctSlide5", [](Form1& f) { f.ctSlide5.userSetValue(5); }, 59},
    {"ctSlide6", [](Form1& f) { f.ctSlide6.userSetValue(5); }, 60},
    {"ctSlide7", [](Form1& f) { f.ctSlide7.userSetValue(5); }, 61},
    {"ctSlide8", [](Form1& f) { f.ctSlide8.userSetValue(5); }, 62},
    {"ctSlide9", [](Form1& f) { f.ctSlide9.userSetValue(5); }, 66},
    {"ctSlide11", [](Form1& f) { f.ctSlide11.userSetValue(5); }, 77},
    {"VScroll3", [](Form1& f) { f.VScroll3.userSetValue(3); }, 69},
    {"Command11", [](Form1& f) { f.Command11.userClick(); }, 67},
    {"Command12", [](Form1& f) { f.Command12.userClick(); }, 64},
    {"Command25", [](Form1& f) { f.Command25.userClick(); }, 76},
};

// Timer1 is enabled before each edit, so finding it disabled afterwards shows the handler stopped
// it. It does not just show that the timer was already off.
TEST_F(HandlersTest, OfflineEveryHandlerStopsThePollAndOnlyTheSetFirstRowsStoreTheirCode)
{
    for (const SendRow& row : SendRows) {
        SCOPED_TRACE(row.control);
        // Reset each row, so a code left by the previous row cannot satisfy this one.
        form.PendingCommand = Untouched;
        form.Timer1.setEnabled(true);
        row.edit(form);
        EXPECT_FALSE(form.Timer1.enabled());
        EXPECT_EQ(form.PendingCommand, row.setFirst ? row.code : Untouched);
    }
}

// Mirror of the offline test: all rows, setFirst or not, store their code once online.
TEST_F(HandlersTest, OnlineEveryHandlerStoresItsCodeAndStartsThePoll)
{
    beOnline();
    for (const SendRow& row : SendRows) {
        SCOPED_TRACE(row.control);
        form.PendingCommand = Untouched;
        // Timer1 is disabled first, so finding it enabled shows the handler started it.
        form.Timer1.setEnabled(false);
        row.edit(form);
        EXPECT_TRUE(form.Timer1.enabled());
        EXPECT_EQ(form.PendingCommand, row.code);
    }
}

// The first pass runs offline and the second runs online, because beOnline() is only called once
// on is true and is never undone. Command17 keeps both PendingCommand and Timer1 unchanged in
// either state.
TEST_F(HandlersTest, TheEqSwitchSendsNothingAndLeavesThePollAlone)
{
    for (const bool on : {false, true}) {
        if (on) beOnline();
        form.PendingCommand = Untouched;
        form.Timer1.setEnabled(true);
        form.Command17.userClick();
        EXPECT_TRUE(form.Timer1.enabled());
        EXPECT_EQ(form.PendingCommand, Untouched);
    }
}

// ---- Item and index of the level codes ---------------------------------------------------

struct LevelRow {
    // Returns the slider by reference, so the test can both move it and name it in SCOPED_TRACE.
    const char* control;
    Slider& (*slider)(Form1&);
    int code;
    // Expected CommandArg, which differs from the index: ctSlide2(3) gives 6 and ctSlide3(3) gives
    // 6, not 5.
    int arg;
    // Expected CommandIndex, the slider's position within its control array.
    int index;
};

const LevelRow LevelRows[] = {
    {"ySlide1(0)", [](Form1& f) -> Slider& { return f.ySlide1[0]; }, 12, 3, 0},
    {"ySlide1(1)", [](Form1& f) -> Slider& { return f.ySlide1[1]; }, 12, 4, 1},
    {"ySlide1(2)", [](Form1& f) -> Slider& { return f.ySlide1[2]; }, 12, 5, 2},
    {"ctSlide2(0)", [](Form1& f) -> Slider& { return f.ctSlide2[0]; }, 25, 2, 0},
    {"ctSlide2(1)", [](Form1& f) -> Slider& { return f.ctSlide2[1]; }, 25, 3, 1},
    {"ctSlide2(2)", [](Form1& f) -> Slider& { return f.ctSlide2[2]; }, 25, 4, 2},
    {"ctSlide2(3)", [](Form1& f) -> Slider& { return f.ctSlide2[3]; }, 25, 6, 3},
    {"ctSlide3(0)", [](Form1& f) -> Slider& { return f.ctSlide3[0]; }, 31, 2, 0},
    {"ctSlide3(1)", [](Form1& f) -> Slider& { return f.ctSlide3[1]; }, 31, 3, 1},
    {"ctSlide3(2)", [](Form1& f) -> Slider& { return f.ctSlide3[2]; }, 31, 4, 2},
    {"ctSlide3(3)", [](Form1& f) -> Slider& { return f.ctSlide3[3]; }, 31, 6, 3},
    {"ctSlide3(4)", [](Form1& f) -> Slider& { return f.ctSlide3[4]; }, 31, 7, 4},
};

// The sentinel -9 is outside every row's arg and index, so if it survives, the offline handler
// wrote neither field.
TEST_F(HandlersTest, LevelSlidersNameTheirItemAndBoxOnlyWhenOnline)
{
    for (const LevelRow& row : LevelRows) {
        SCOPED_TRACE(row.control);
        form.CommandArg = -9;
        form.CommandIndex = -9;
        row.slider(form).userSetValue(33);
        EXPECT_EQ(form.CommandArg, -9);
        EXPECT_EQ(form.CommandIndex, -9);
    }
    beOnline();
    for (const LevelRow& row : LevelRows) {
        SCOPED_TRACE(row.control);
        // With value = 10 + arg, ctSlide3(4) is set to 17.
        const int value = 10 + row.arg; // a different value per row, read from the row's own box
        row.slider(form).userSetValue(value);
        EXPECT_EQ(form.CommandArg, row.arg);
        EXPECT_EQ(form.CommandIndex, row.index);
        // Built from the form's current state, so byte 8 must be the row's CommandArg and byte 9
        // the slider's value, e.g. 7 and 17 for ctSlide3(4).
        const Bytes frame = buildFrame(form, row.code);
        // ASSERT, because indexing frame[8] and frame[9] would be out of range on a shorter frame.
        ASSERT_EQ(frame.size(), 10U);
        EXPECT_EQ(frame[8], row.arg);
        EXPECT_EQ(frame[9], value);
    }
}

TEST_F(HandlersTest, EveryLevelBoxOfTheGroupShowsItsSlider)
{
    form.ctSlide3[2].setValue(44); // set by code: no handler, box still stale
    // The handler of ctSlide3(0) rewrites every Text10 box from its own slider. That is why
    // Text10[2] shows 44 even though ctSlide3[2] never ran a handler.
    form.ctSlide3[0].userSetValue(11);
    EXPECT_EQ(form.Text10[0].text(), "11");
    EXPECT_EQ(form.Text10[2].text(), "44");
}

// ---- Switches ----------------------------------------------------------------------------

struct SwitchRow {
    const char* control;
    Button& (*button)(Form1&);
    const char* start;
    const char* other;
    // The value the handler stores when the caption switches from start to other.
    int otherArg; // CommandArg when the caption becomes `other`
    int startArg; // ... and when it comes back to `start`
};

// Command3, Command11 and Command12 store 127 on their start caption and 0 on the other. The rest
// do the reverse. Command3 starts on "180" rather than "0".
const SwitchRow SwitchRows[] = {
    {"Command4", [](Form1& f) -> Button& { return f.Command4; }, "0", "180", 127, 0},
    {"Command3", [](Form1& f) -> Button& { return f.Command3; }, "180", "0", 0, 127},
    {"Command5", [](Form1& f) -> Button& { return f.Command5; }, "0", "180", 127, 0},
    {"Command6", [](Form1& f) -> Button& { return f.Command6; }, "0", "180", 127, 0},
    {"Command14", [](Form1& f) -> Button& { return f.Command14; }, "0", "180", 127, 0},
    {"Command15", [](Form1& f) -> Button& { return f.Command15; }, "0", "180", 127, 0},
    {"Command2", [](Form1& f) -> Button& { return f.Command2; }, "0", "180", 127, 0},
    {"Command11", [](Form1& f) -> Button& { return f.Command11; }, "自动", "手动", 0, 127},
    {"Command12", [](Form1& f) -> Button& { return f.Command12; }, "开", "关", 0, 127},
};

// Offline on purpose: the switches store their value whether online or not.
TEST_F(HandlersTest, SwitchesAlternateTheirCaptionAndStoreTheNewState)
{
    for (const SwitchRow& row : SwitchRows) {
        SCOPED_TRACE(row.control);
        Button& button = row.button(form);
        // ASSERT, because a different starting caption would make both following caption checks
        // meaningless.
        ASSERT_EQ(button.caption(), row.start);
        button.userClick();
        EXPECT_EQ(button.caption(), row.other);
        EXPECT_EQ(form.CommandArg, row.otherArg);
        // The second click must restore both caption and value, so each switch has exactly two
        // states.
        button.userClick();
        EXPECT_EQ(button.caption(), row.start);
        EXPECT_EQ(form.CommandArg, row.startArg);
    }
}

TEST_F(HandlersTest, InputButtonCyclesThroughTheThreeInputs)
{
    // Starting from the fresh form, the first click gives AUX. The fourth click returns to AUX,
    // which shows the cycle has three captions, with stored values 2, 3 and 1.
    const std::pair<const char*, int> cycle[] = {{"AUX", 2}, {"VCR", 3}, {"BGM", 1}, {"AUX", 2}};
    for (const auto& [caption, arg] : cycle) {
        form.Command13.userClick();
        EXPECT_EQ(form.Command13.caption(), caption);
        EXPECT_EQ(form.CommandArg, arg);
    }
}

TEST_F(HandlersTest, FeedbackSuppressionSendsItsTick)
{
    // Check1 stores 127 when ticked and 0 when cleared. It starts unticked on a fresh form.
    form.Check1.userClick();
    EXPECT_EQ(form.CommandArg, 127);
    form.Check1.userClick();
    EXPECT_EQ(form.CommandArg, 0);
}

// ---- Display texts -----------------------------------------------------------------------

struct TextRow {
    const char* edit;
    void (*apply)(Form1&);
    const TextBox& (*box)(const Form1&);
    // Expected box text, including unit suffixes and the exact number format.
    const char* text;
};

// Each use expands to a captureless lambda, which converts to the box function pointer of TextRow.
#define BOX(expr) [](const Form1& f) -> const TextBox& { return f.expr; }

// Rows run in order on one form. The expected values imply these formats: the ratio at 30 shows
// 70% reverb, because 100 − 30 = 70. Echo time 25 shows 100ms, because it is multiplied by 4.
// Reverb time 25 shows 2.5s and 30 shows 3s, because it is divided by 10. Echo high cut 455 shows
// 4.55KHZ and 400 shows 4KHZ, with trailing zeros dropped. The mic maximum is 50 plus the
// position, so 10 gives 60. The subwoofer low cut is 20 plus the position, so 30 gives 50. Balance
// reads L (100 − v)% below 50 and R v% above it. Key texts put a space before a non-negative
// number.
const TextRow TextRows[] = {
    {"ratio 30", [](Form1& f) { f.ctSlide1[1].userSetValue(30); }, BOX(Text8[1]), "混响 70%"},
    {"ratio 50", [](Form1& f) { f.ctSlide1[1].userSetValue(50); }, BOX(Text8[1]), "回声+混响"},
    {"ratio 80", [](Form1& f) { f.ctSlide1[1].userSetValue(80); }, BOX(Text8[1]), "回声 80%"},
    {"effect volume", [](Form1& f) { f.ctSlide1[0].userSetValue(25); }, BOX(Text8[0]), "25"},
    {"echo low cut 130", [](Form1& f) { f.HcSlide1[2].userSetValue(130); }, BOX(Text7[2]), "150HZ"},
    {"echo low cut 131", [](Form1& f) { f.HcSlide1[2].userSetValue(131); }, BOX(Text7[2]), "152HZ"},
    {"echo low cut 300", [](Form1& f) { f.HcSlide1[2].userSetValue(300); }, BOX(Text7[2]), "490HZ"},
    {"echo low cut 306", [](Form1& f) { f.HcSlide1[2].userSetValue(306); }, BOX(Text7[2]), "503HZ"},
    {"echo low cut 472", [](Form1& f) { f.HcSlide1[2].userSetValue(472); }, BOX(Text7[2]), "1001HZ"},
    {"echo high cut 455", [](Form1& f) { f.HcSlide1[3].userSetValue(455); }, BOX(Text7[3]), "4.55KHZ"},
    {"echo high cut 400", [](Form1& f) { f.HcSlide1[3].userSetValue(400); }, BOX(Text7[3]), "4KHZ"},
    {"echo L level", [](Form1& f) { f.HcSlide1[0].userSetValue(60); }, BOX(Text7[0]), "60%"},
    {"echo L time", [](Form1& f) { f.HcSlide1[1].userSetValue(25); }, BOX(Text7[1]), "100ms"},
    {"echo R level", [](Form1& f) { f.HcSlide1[4].userSetValue(7); }, BOX(Text7[4]), "7%"},
    {"echo R time", [](Form1& f) { f.HcSlide1[5].userSetValue(100); }, BOX(Text7[5]), "400ms"},
    {"reverb delay", [](Form1& f) { f.ReSlide2[0].userSetValue(40); }, BOX(Text9[0]), "40ms"},
    {"reverb time 25", [](Form1& f) { f.ReSlide2[1].userSetValue(25); }, BOX(Text9[1]), "2.5s"},
    {"reverb time 30", [](Form1& f) { f.ReSlide2[1].userSetValue(30); }, BOX(Text9[1]), "3s"},
    {"reverb low cut", [](Form1& f) { f.ReSlide2[2].userSetValue(306); }, BOX(Text9[2]), "503HZ"},
    {"reverb high cut", [](Form1& f) { f.ReSlide2[3].userSetValue(1800); }, BOX(Text9[3]), "18KHZ"},
    {"music low cut", [](Form1& f) { f.ctSlide10[0].userSetValue(131); }, BOX(Text19[0]), "152"},
    {"mic low cut", [](Form1& f) { f.MdSlide1[0].userSetValue(155); }, BOX(MdTxt[0]), "200"},
    {"balance 30", [](Form1& f) { f.YpSlide1.userSetValue(30); }, BOX(Text4), "L 70%"},
    {"balance 80", [](Form1& f) { f.YpSlide1.userSetValue(80); }, BOX(Text4), "R 80%"},
    {"key <>", [](Form1& f) { f.Ybcnd[0].userClick(); }, BOX(Text5), " 0"},
    {"key b3", [](Form1& f) { f.Ybcnd[3].userClick(); }, BOX(Text5), "-3"},
    {"key b6", [](Form1& f) { f.Ybcnd[6].userClick(); }, BOX(Text5), "-6"},
    {"key #3", [](Form1& f) { f.Ybcnd[9].userClick(); }, BOX(Text5), " 3"},
    {"key #6", [](Form1& f) { f.Ybcnd[12].userClick(); }, BOX(Text5), " 6"},
    {"music level", [](Form1& f) { f.ySlide1[1].userSetValue(17); }, BOX(Text3[1]), "17"},
    {"centre level", [](Form1& f) { f.ctSlide2[3].userSetValue(18); }, BOX(Text11[3]), "18"},
    {"mic volume", [](Form1& f) { f.M_VSlide1.userSetValue(33); }, BOX(M_Vtxt), "33"},
    {"music volume", [](Form1& f) { f.Yvslide1.userSetValue(34); }, BOX(Text2), "34"},
    {"subwoofer volume", [](Form1& f) { f.ctSlide4[0].userSetValue(35); }, BOX(Text12[0]), "35"},
    {"crossover 129", [](Form1& f) { f.ctSlide4[1].userSetValue(129); }, BOX(Text12[1]), "149HZ"},
    {"crossover 130", [](Form1& f) { f.ctSlide4[1].userSetValue(130); }, BOX(Text12[1]), "150HZ"},
    {"crossover 250", [](Form1& f) { f.ctSlide4[1].userSetValue(250); }, BOX(Text12[1]), "390HZ"},
    {"subwoofer low cut", [](Form1& f) { f.ctSlide4[2].userSetValue(30); }, BOX(Text12[2]), "50"},
    {"mic maximum", [](Form1& f) { f.ctSlide5.userSetValue(10); }, BOX(Text13), "60"},
    {"music maximum", [](Form1& f) { f.ctSlide7.userSetValue(0); }, BOX(Text15), "50"},
    {"singing volume", [](Form1& f) { f.ctSlide9.userSetValue(12); }, BOX(Text17), "12"},
    {"effect maximum", [](Form1& f) { f.ctSlide11.userSetValue(20); }, BOX(Text21), "20"},
    {"switch time", [](Form1& f) { f.VScroll3.userSetValue(8); }, BOX(Text18), "8s"},
};

#undef BOX

// Each row first runs its handler and then reads the box back through the row's box accessor.
TEST_F(HandlersTest, EachHandlerShowsItsValueInItsBox)
{
    for (const TextRow& row : TextRows) {
        SCOPED_TRACE(row.edit);
        row.apply(form);
        EXPECT_EQ(row.box(form).text(), row.text);
    }
}

// A position beyond the cut-frequency table (set by code, as a load may) leaves its box as it
// was, while every other box of the group is rewritten from its slider.
TEST_F(HandlersTest, CutFrequencyBeyondItsTableKeepsThePreviousText)
{
    // Low-cut positions map through a table rather than linearly (130→150, 131→152, 300→490). The
    // last row used is 472→1001, so 473 has no entry.
    form.HcSlide1[2].userSetValue(300);
    form.HcSlide1[2].setValue(473);
    form.HcSlide1[3].setValue(500);
    // The handler of HcSlide1[0] rewrites the whole Text7 group. Text7[2] keeps "490HZ", while
    // Text7[3] is computed (500 → "5KHZ") and not looked up.
    form.HcSlide1[0].userSetValue(10);
    EXPECT_EQ(form.Text7[2].text(), "490HZ");
    EXPECT_EQ(form.Text7[3].text(), "5KHZ");
    EXPECT_EQ(form.Text7[0].text(), "10%");

    form.ReSlide2[2].userSetValue(306);
    form.ReSlide2[2].setValue(473);
    // The reverb time handler also rewrites the group, and Text9[2] keeps 503HZ for the 473
    // position.
    form.ReSlide2[1].userSetValue(10);
    EXPECT_EQ(form.Text9[2].text(), "503HZ");
    EXPECT_EQ(form.Text9[1].text(), "1s");

    form.ctSlide4[1].userSetValue(250);
    form.ctSlide4[1].setValue(251);
    // The crossover table's last entry used here is 250→390HZ, so 251 leaves Text12[1] unchanged.
    // Text12[2] shows 20 for low cut 0, because it is offset by 20.
    form.ctSlide4[2].userSetValue(0);
    EXPECT_EQ(form.Text12[1].text(), "390HZ");
    EXPECT_EQ(form.Text12[2].text(), "20");
}

// ---- Limits between volume controls ---------------------------------------------------------

TEST_F(HandlersTest, EffectMaximumOfZeroSilencesTheEffectUntilRaisedAgain)
{
    form.ctSlide1[0].userSetValue(30);
    // A maximum of 0 forces the effect volume to 0 and disables its slider.
    form.ctSlide11.userSetValue(0);
    EXPECT_EQ(form.Text21.text(), "0");
    EXPECT_EQ(form.ctSlide1[0].value(), 0);
    EXPECT_EQ(form.Text8[0].text(), "0");
    EXPECT_FALSE(form.ctSlide1[0].enabled());

    // Raising the maximum again re-enables the slider and sets its max to 20, but leaves the value
    // at 0. The box still reads "0".
    form.ctSlide11.userSetValue(20);
    EXPECT_TRUE(form.ctSlide1[0].enabled());
    EXPECT_EQ(form.ctSlide1[0].max(), 20);
    EXPECT_EQ(form.Text8[0].text(), "0");
}

TEST_F(HandlersTest, LoweringTheEffectMaximumPullsTheEffectVolumeDown)
{
    // Lowering the maximum from its initial value to 25 clamps the current 40 down to 25 and
    // updates Text8[0].
    form.ctSlide1[0].userSetValue(40);
    form.ctSlide11.userSetValue(25);
    EXPECT_EQ(form.ctSlide1[0].max(), 25);
    EXPECT_EQ(form.ctSlide1[0].value(), 25);
    EXPECT_EQ(form.Text8[0].text(), "25");

    // The effect-volume handler takes its limit from the maximum as well.
    form.ctSlide11.setValue(10);
    // ctSlide11 was moved by code, so no handler ran. The ratio slider's handler then reads
    // ctSlide11 itself, clamps the effect volume to 10 and rewrites its box.
    form.ctSlide1[1].userSetValue(60);
    EXPECT_EQ(form.ctSlide1[0].max(), 10);
    EXPECT_EQ(form.Text8[0].text(), "10");
}

TEST_F(HandlersTest, MicrophoneMaximumLimitsTheMicrophoneVolumes)
{
    // Both microphone volumes are raised first, so the later maximum of 60 (50 + 10) must pull
    // each of them down.
    form.M_VSlide1.userSetValue(70);
    form.ctSlide6.userSetValue(75);
    form.ctSlide5.userSetValue(10);
    EXPECT_EQ(form.Text13.text(), "60");
    EXPECT_EQ(form.M_VSlide1.max(), 60);
    EXPECT_EQ(form.M_Vtxt.text(), "60");
    EXPECT_EQ(form.ctSlide6.max(), 60);
    EXPECT_EQ(form.Text14.text(), "60");

    // A maximum of 30 lifts the limit to 80, but the volume stays at its clamped 60 until the user
    // moves it.
    form.ctSlide5.userSetValue(30);
    EXPECT_EQ(form.M_VSlide1.max(), 80);
    EXPECT_EQ(form.M_Vtxt.text(), "60");
    form.M_VSlide1.userSetValue(80);
    EXPECT_EQ(form.M_Vtxt.text(), "80");

    // The initial volume rereads its limit before it shows its value.
    form.ctSlide5.setValue(0);
    // With the maximum set to 0 by code, the limit is 50. The handler of ctSlide6 reapplies it
    // before writing Text14, so 70 shows as 50.
    form.ctSlide6.userSetValue(70);
    EXPECT_EQ(form.ctSlide6.max(), 50);
    EXPECT_EQ(form.Text14.text(), "50");
}

TEST_F(HandlersTest, MusicMaximumLimitsTheMusicVolumes)
{
    // The music maximum works like the mic one: 50 plus the position, so 5 gives a limit of 55 for
    // both music volumes.
    form.Yvslide1.userSetValue(78);
    form.ctSlide8.userSetValue(79);
    form.ctSlide7.userSetValue(5);
    EXPECT_EQ(form.Text15.text(), "55");
    EXPECT_EQ(form.Yvslide1.max(), 55);
    EXPECT_EQ(form.Text2.text(), "55");
    EXPECT_EQ(form.ctSlide8.max(), 55);
    EXPECT_EQ(form.Text16.text(), "55");

    form.ctSlide7.setValue(20);
    // The slider still had max 55 when it was moved, so 60 was clamped to 55. The handler then
    // raised max to 70 from ctSlide7's value of 20.
    form.ctSlide8.userSetValue(60);
    EXPECT_EQ(form.ctSlide8.max(), 70);
    EXPECT_EQ(form.Text16.text(), "55"); // the user's move was held at the old limit of 55
    form.ctSlide8.userSetValue(70);
    EXPECT_EQ(form.Text16.text(), "70");
}

TEST_F(HandlersTest, SubwooferVolumeLimitsTheSingingVolume)
{
    // The singing volume starts above the new subwoofer volume of 40, so it is clamped to 40 along
    // with its box.
    form.ctSlide9.userSetValue(60);
    form.ctSlide4[0].userSetValue(40);
    EXPECT_EQ(form.ctSlide9.max(), 40);
    EXPECT_EQ(form.ctSlide9.value(), 40);
    EXPECT_EQ(form.Text17.text(), "40");

    // Any subwoofer slider applies the limit, and a zero volume is a valid limit.
    form.ctSlide4[0].setValue(0);
    // The handler of ctSlide4[2], not only that of ctSlide4[0], rereads the subwoofer volume and
    // applies it. A limit of 0 clamps the singing volume to 0.
    form.ctSlide4[2].userSetValue(10);
    EXPECT_EQ(form.ctSlide9.max(), 0);
    EXPECT_EQ(form.Text17.text(), "0");
}

// ---- Echo and reverb types ------------------------------------------------------------------

TEST_F(HandlersTest, EchoOffMovesTheEffectToReverbAndDisablesTheEchoSliders)
{
    // Echo off forces the ratio to 0, which the ratio format shows as 100% reverb. It also
    // disables every echo slider.
    form.ctSlide1[1].userSetValue(80);
    form.List1.userSelect(0);
    EXPECT_EQ(form.ctSlide1[1].value(), 0);
    EXPECT_EQ(form.Text8[1].text(), "混响 100%");
    for (const Slider& s : form.HcSlide1) EXPECT_FALSE(s.enabled());
}

TEST_F(HandlersTest, StereoEchoOfflineEnablesEverySliderAndKeepsTheChannelLayout)
{
    // Offline, selecting stereo after off re-enables everything and shows every Label12.
    // CommandIndex keeps its -9 sentinel because the layout is only applied online.
    form.CommandIndex = -9;
    form.List1.userSelect(0);
    form.List1.userSelect(2);
    for (const Slider& s : form.HcSlide1) EXPECT_TRUE(s.enabled());
    for (const Label& l : form.Label12) EXPECT_TRUE(l.visible());
    EXPECT_TRUE(form.Label3[22].enabled());
    EXPECT_EQ(form.CommandIndex, -9);
}

TEST_F(HandlersTest, EchoTypeOnlineSetsTheChannelLayout)
{
    // Online, the selected list position becomes CommandIndex.
    beOnline();
    form.List1.userSelect(2);
    EXPECT_EQ(form.CommandIndex, 2);
    // Type 2 leaves only the first four echo sliders enabled. It hides Label12, and it disables
    // Label3[22] and Label3[23] while keeping them visible.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(form.HcSlide1[i].enabled()) << i;
    EXPECT_FALSE(form.HcSlide1[4].enabled());
    EXPECT_FALSE(form.HcSlide1[5].enabled());
    for (const Label& l : form.Label12) EXPECT_FALSE(l.visible());
    EXPECT_TRUE(form.Label3[22].visible());
    EXPECT_FALSE(form.Label3[22].enabled());
    EXPECT_FALSE(form.Label3[23].enabled());

    // Type 1 restores every slider and label, so the layout is recomputed on each selection rather
    // than only narrowed.
    form.List1.userSelect(1);
    EXPECT_EQ(form.CommandIndex, 1);
    for (const Slider& s : form.HcSlide1) EXPECT_TRUE(s.enabled());
    for (const Label& l : form.Label12) EXPECT_TRUE(l.visible());
    EXPECT_TRUE(form.Label3[22].enabled());
    EXPECT_TRUE(form.Label3[23].enabled());

    form.List1.userSelect(3);
    EXPECT_EQ(form.CommandIndex, 3);
    EXPECT_FALSE(form.HcSlide1[4].enabled());

    // After returning to off, the frame for code 46 is compared byte for byte, with CommandIndex 0
    // in it.
    form.List1.userSelect(0);
    EXPECT_EQ(form.CommandIndex, 0);
    EXPECT_EQ(buildFrame(form, 46), hexBytes("A5673531313003070A00"));
}

TEST_F(HandlersTest, ReverbTypeSwitchesTheReverbSliders)
{
    // The ratio is set to 20 first, so the reverb-off case has a non-100 value to override.
    form.ctSlide1[1].userSetValue(20);
    form.CommandIndex = -9;
    // Reverb off forces the ratio to 100, shown as 100% echo, and disables every reverb slider.
    // Offline, CommandIndex keeps -9.
    form.List2.userSelect(0);
    EXPECT_EQ(form.ctSlide1[1].value(), 100);
    EXPECT_EQ(form.Text8[1].text(), "回声 100%");
    for (const Slider& s : form.ReSlide2) EXPECT_FALSE(s.enabled());
    form.List2.userSelect(5);
    for (const Slider& s : form.ReSlide2) EXPECT_TRUE(s.enabled());
    EXPECT_EQ(form.CommandIndex, -9);

    beOnline();
    // Online, List2's position, 7 and then 0, is stored in CommandIndex.
    form.List2.userSelect(7);
    EXPECT_EQ(form.CommandIndex, 7);
    form.List2.userSelect(0);
    EXPECT_EQ(form.CommandIndex, 0);
}

TEST_F(HandlersTest, EqSwitchShowsOneEffectGraphAtATime)
{
    // Command17 alternates between two states. Each click shows one graph with its button and
    // hides the other pair, and the caption names the graph now shown.
    form.Command17.userClick();
    EXPECT_EQ(form.Command17.caption(), "混响均衡");
    EXPECT_TRUE(form.ucEQLine6.visible());
    EXPECT_TRUE(form.Command21.visible());
    EXPECT_FALSE(form.ucEQLine3.visible());
    EXPECT_FALSE(form.Command20.visible());

    form.Command17.userClick();
    EXPECT_EQ(form.Command17.caption(), "回声均衡");
    EXPECT_TRUE(form.ucEQLine3.visible());
    EXPECT_TRUE(form.Command20.visible());
    EXPECT_FALSE(form.ucEQLine6.visible());
    EXPECT_FALSE(form.Command21.visible());
}

// ---- With the link ---------------------------------------------------------------------------

TEST_F(HandlersTest, OnlineEditIsSentWithTheValueItShows)
{
    // An acknowledging device is attached, so the send can complete and both timers stop.
    beOnline();
    attachAcknowledgingDevice();
    form.HcSlide1[3].userSetValue(450);
    // Position 450 shows 4.5KHZ, and 455 shows 4.55KHZ in the text table.
    EXPECT_EQ(form.Text7[3].text(), "4.5KHZ");
    // Waits up to 1000 clock units for both timers to stop. ASSERT, because counting writes before
    // the exchange ends would be premature.
    ASSERT_TRUE(clock.runUntil([this] { return !form.Timer1.enabled() && !form.Timer2.enabled(); }, 1000));
    // Exactly one matching write is expected, so the edit is sent once and not repeated.
    EXPECT_EQ(countWrites(hexBytes("A5673531313004070F0032")), 1);
}

// The top strip stays usable while a connect load runs with the pages hidden; an edit there
// must neither stop the load's poll nor change the connect frame.
TEST_F(HandlersTest, EditsDuringAConnectLoadLeaveItRunning)
{
    // Clicking the menu item with the port open starts the connect load, and Timer1 runs its poll.
    ASSERT_TRUE(port.open());
    form.mnulianji.userClick();
    ASSERT_TRUE(form.Timer1.enabled());

    // The three edits would store codes 8, 63 and 45, but PendingCommand must stay 1 and Timer1
    // must keep running.
    form.M_VSlide1.userSetValue(20);
    form.Command13.userClick();
    form.ctSlide1[1].userSetValue(70);
    EXPECT_EQ(form.M_Vtxt.text(), "20");
    EXPECT_EQ(form.Command13.caption(), "AUX");
    EXPECT_TRUE(form.Timer1.enabled());
    EXPECT_EQ(form.PendingCommand, 1);

    // The peer answers every Poll write with Ready, so the load can advance past its poll.
    port.peer = [this](const Bytes& w) {
        if (w == Poll) port.arrive(Ready, 1);
    };
    // Within 500 clock units the first frame must be written. The second frame must never appear,
    // which shows the edits did not alter the connect frame.
    EXPECT_TRUE(clock.runUntil([this] { return countWrites(hexBytes("A5673531313002017F")) > 0; }, 500));
    EXPECT_EQ(countWrites(hexBytes("A56735313130020102")), 0);
}

} // namespace
} // namespace zeltra::testing
