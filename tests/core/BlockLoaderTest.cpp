/*
 * Checks how the editor takes in the device's parameter blocks and writes them into the window's
 * controls. knownState builds a device state where every Cases field and every EQ band holds a
 * distinct value and unread payload bytes hold Junk. The fixture's in-process device serves that
 * state, and connect runs the virtual clock until the form is online. Other tests skip the link
 * and hand single blocks to the loader through take, or put raw bytes on the port while Timer2
 * requests a block. They then check which controls changed and whether LoadBlock moved on.
 */
#include "LinkFixture.h"

#include "params/BlockTable.h"
#include "params/Codecs.h"
#include "sim/InProcessDevice.h"

#include <span>
#include <utility>

namespace zeltra::testing {
namespace {

// What a control shows: a position, index or tick, and a text or caption.
struct Shown {
    // Position, list index, or 1/0 for a check box; stays 0 for controls that only carry text.
    int value = 0;
    // Text box contents or button caption; empty for lists and check boxes.
    std::string text;
    friend bool operator==(const Shown&, const Shown&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Shown& s)
    {
        // Printing both halves lets a failed EXPECT_EQ show which of them differed.
        return os << s.value << " \"" << s.text << '"';
    }
};

// Each macro is a captureless lambda, so it converts to the plain function pointer Case::read
// holds; SLIDER pairs a slider's position with the text box beside it, the others fill only the
// half their control has.
#define SLIDER(s, t) [](const Form1& f) { return Shown{f.s.value(), f.t.text()}; }
#define CAPTION(b) [](const Form1& f) { return Shown{0, f.b.caption()}; }
#define TEXT(t) [](const Form1& f) { return Shown{0, f.t.text()}; }
#define LIST(l) [](const Form1& f) { return Shown{f.l.selectedIndex(), {}}; }
#define CHECK(c) [](const Form1& f) { return Shown{f.c.checked() ? 1 : 0, {}}; }

// The device's wire value of each single-value parameter, and what the window must show for it.
// No value equals the control's start, so a row the load skips fails.
struct Case {
    // The name DeviceState::set looks the field up by, also printed when the row fails.
    std::string_view control;
    // Raw value stored in the device state before the load.
    int wire;
    // Reads the control after the load has finished.
    Shown (*read)(const Form1&);
    Shown expected;
};
// Expected values follow the window's conversions, not the wire value: HcSlide1(3) wire 450
// becomes position 850, ctSlide1(1) wire 30 becomes 70, VScroll3 wire 4 becomes 5, a phase
// button's 0x7F shows "180", and Check2 entries 0x7F and 0x01 both check their box while 0x00
// leaves it clear.
const Case Cases[] = {
    {"Command3", 0x00, CAPTION(Command3), {0, "0"}},
    {"MdSlide1(0)", 140, SLIDER(MdSlide1[0], MdTxt[0]), {140, "170"}},
    {"Check1", 0x05, CHECK(Check1), {1, {}}},
    {"ctSlide10(0)", 100, SLIDER(ctSlide10[0], Text19[0]), {100, "120"}},
    {"Command4", 0x7F, CAPTION(Command4), {0, "180"}},
    {"Text5", 3, TEXT(Text5), {0, "-4"}},
    {"ySlide1(0)", 11, SLIDER(ySlide1[0], Text3[0]), {11, "11"}},
    {"ySlide1(1)", 12, SLIDER(ySlide1[1], Text3[1]), {12, "12"}},
    {"ySlide1(2)", 13, SLIDER(ySlide1[2], Text3[2]), {13, "13"}},
    {"HcSlide1(5)", 25, SLIDER(HcSlide1[5], Text7[5]), {25, "100ms"}},
    {"HcSlide1(4)", 33, SLIDER(HcSlide1[4], Text7[4]), {33, "33%"}},
    {"ctSlide4(0)", 44, SLIDER(ctSlide4[0], Text12[0]), {44, "44"}},
    {"ctSlide4(1)", 200, SLIDER(ctSlide4[1], Text12[1]), {200, "290HZ"}},
    {"Command2", 0x7F, CAPTION(Command2), {0, "180"}},
    {"ctSlide2(3)", 21, SLIDER(ctSlide2[3], Text11[3]), {21, "21"}},
    {"ctSlide4(2)", 7, SLIDER(ctSlide4[2], Text12[2]), {7, "27"}},
    {"ctSlide2(0)", 22, SLIDER(ctSlide2[0], Text11[0]), {22, "22"}},
    {"ctSlide2(1)", 23, SLIDER(ctSlide2[1], Text11[1]), {23, "23"}},
    {"ctSlide2(2)", 24, SLIDER(ctSlide2[2], Text11[2]), {24, "24"}},
    {"Command14", 0x7F, CAPTION(Command14), {0, "180"}},
    {"HcSlide1(3)", 450, SLIDER(HcSlide1[3], Text7[3]), {850, "8.5KHZ"}},
    {"HcSlide1(2)", 400, SLIDER(HcSlide1[2], Text7[2]), {400, "785HZ"}},
    {"Command5", 0x7F, CAPTION(Command5), {0, "180"}},
    {"HcSlide1(1)", 60, SLIDER(HcSlide1[1], Text7[1]), {60, "240ms"}},
    {"HcSlide1(0)", 61, SLIDER(HcSlide1[0], Text7[0]), {61, "61%"}},
    {"List1", 2, LIST(List1), {2, {}}},
    {"ReSlide2(3)", 1000, SLIDER(ReSlide2[3], Text9[3]), {1400, "14KHZ"}},
    {"ReSlide2(2)", 200, SLIDER(ReSlide2[2], Text9[2]), {200, "290HZ"}},
    {"Command6", 0x7F, CAPTION(Command6), {0, "180"}},
    {"ReSlide2(0)", 45, SLIDER(ReSlide2[0], Text9[0]), {45, "45ms"}},
    {"ReSlide2(1)", 37, SLIDER(ReSlide2[1], Text9[1]), {37, "3.7s"}},
    {"List2", 5, LIST(List2), {5, {}}},
    {"ctSlide1(1)", 30, SLIDER(ctSlide1[1], Text8[1]), {70, "回声 70%"}},
    {"ctSlide1(0)", 17, SLIDER(ctSlide1[0], Text8[0]), {17, "17"}},
    {"Command15", 0x7F, CAPTION(Command15), {0, "180"}},
    {"ctSlide3(0)", 31, SLIDER(ctSlide3[0], Text10[0]), {31, "31"}},
    {"ctSlide3(1)", 32, SLIDER(ctSlide3[1], Text10[1]), {32, "32"}},
    {"ctSlide3(2)", 33, SLIDER(ctSlide3[2], Text10[2]), {33, "33"}},
    {"ctSlide3(3)", 34, SLIDER(ctSlide3[3], Text10[3]), {34, "34"}},
    {"ctSlide3(4)", 35, SLIDER(ctSlide3[4], Text10[4]), {35, "35"}},
    {"ctSlide6", 41, SLIDER(ctSlide6, Text14), {41, "41"}},
    {"ctSlide7", 12, SLIDER(ctSlide7, Text15), {12, "62"}},
    {"ctSlide8", 43, SLIDER(ctSlide8, Text16), {43, "43"}},
    {"Command13", 2, CAPTION(Command13), {0, "AUX"}},
    {"Command12", 0x00, CAPTION(Command12), {0, "关"}},
    {"ctSlide9", 19, SLIDER(ctSlide9, Text17), {19, "19"}},
    {"Check2(0)", 0x7F, CHECK(Check2[0]), {1, {}}},
    {"Check2(1)", 0x01, CHECK(Check2[1]), {1, {}}},
    {"Check2(2)", 0x7F, CHECK(Check2[2]), {1, {}}},
    {"Check2(3)", 0x7F, CHECK(Check2[3]), {1, {}}},
    {"Check2(4)", 0x00, CHECK(Check2[4]), {0, {}}},
    {"Command11", 0x00, CAPTION(Command11), {0, "手动"}},
    {"VScroll3", 4, SLIDER(VScroll3, Text18), {5, "5s"}},
    {"ctSlide5", 10, SLIDER(ctSlide5, Text13), {10, "60"}},
    {"M_VSlide1", 52, SLIDER(M_VSlide1, M_Vtxt), {52, "52"}},
    {"Yvslide1", 53, SLIDER(Yvslide1, Text2), {53, "53"}},
    {"YpSlide1", 30, SLIDER(YpSlide1, Text4), {30, "L 70%"}},
    {"ctSlide11", 20, SLIDER(ctSlide11, Text21), {20, "20"}},
};

// Bytes the editor does not read hold this; any of them read would show.
constexpr std::uint8_t Junk = 0xEE;
// Each pair is a block number and a byte position counted from the reply's start, header included,
// so {0x09, 5} is payload index 3 of block 0x09 (see the subtraction in knownState).
const std::pair<int, int> UnreadBytes[] = {{0x09, 5}, {0x09, 6}, {0x09, 7}, {0x0A, 6}, {0x0A, 7},
                                           {0x0B, 2}, {0x0B, 3}, {0x13, 6}, {0x13, 7}, {0x1A, 7}};

// Band k of the layout's order gets Q (20 + k) / 10, gain (3k - 60) / 10 dB and an exact
// frequency of one of the five FrequencyCode segments (the two lowest on the subwoofer).
struct Band {
    // Frequency in Hz, gain in dB and Q, in the units the slider's F(), db() and Q() report.
    double F, db, Q;
};
// For k = 3 on a band with maxHz above 400 the segments are {23, 156, 509, 1412, 4030}, k % 5
// picks 1412 Hz, gain is (9 - 60) / 10 = -5.1 dB and Q is 2.3; a band with maxHz at most 400 picks
// only from the first two, so the same k gives 156 Hz. Adding k inside each segment makes bands in
// the same segment differ.
Band bandValues(std::size_t k, int maxHz)
{
    const int i = static_cast<int>(k);
    const int segments[] = {20 + i, 150 + 2 * i, 500 + 3 * i, 1400 + 4 * i, 4000 + 10 * i};
    const int F = segments[k % (maxHz <= 400 ? 2 : 5)];
    return {double(F), (3 * i - 60) / 10.0, (20 + i) / 10.0};
}

// Ties one of the window's band slider arrays, by member name, to the graph that draws it.
struct BandArray {
    std::string_view name;
    std::span<ucSlider> (*bands)(Form1&);
    ucEQLine& (*graph)(Form1&);
};
// #n turns the member name into the string bandOf compares with the text before '(' in a band's
// control name.
#define BANDS(n, g) {#n, [](Form1& f) { return std::span<ucSlider>(f.n); }, [](Form1& f) -> ucEQLine& { return f.g; }}
// The pairs follow the form's members as they are, so ucSlider6 is drawn by ucEQLine11 and
// ucSlider7 by ucEQLine6.
const BandArray BandArrays[] = {BANDS(ucSlider1, ucEQLine1), BANDS(ucSlider2, ucEQLine2), BANDS(ucSlider3, ucEQLine3),
                                BANDS(ucSlider4, ucEQLine4), BANDS(ucSlider5, ucEQLine5), BANDS(ucSlider6, ucEQLine11),
                                BANDS(ucSlider7, ucEQLine6)};

ucSlider& bandOf(Form1& f, std::string_view control)
{
    // Band control names have the form "name(index)": the array member, then the band index in
    // parentheses.
    const auto open = control.find('(');
    // std::stoul reads the digits and stops at the closing parenthesis.
    const std::size_t index = std::stoul(std::string(control.substr(open + 1)));
    for (const BandArray& a : BandArrays)
        if (a.name == control.substr(0, open)) return a.bands(f)[index];
    // A name matching no array is an error in the test's tables, thrown with the name attached.
    throw std::invalid_argument(std::string(control));
}

DeviceState knownState()
{
    // Fields not set below keep DeviceState's start values.
    DeviceState s = DeviceState::startValues();
    for (const Case& c : Cases) s.set(c.control, c.wire);
    const auto bands = eqBandFields();
    for (std::size_t k = 0; k < bands.size(); ++k) {
        // k follows eqBandFields' order, the layout order bandValues is built around.
        const Band v = bandValues(k, bands[k].maxHz);
        // Q and gain take one byte each, the frequency two; dereferencing frequencyCode's result
        // relies on bandValues producing only frequencies its segments hold exactly.
        s.set(bands[k].q, 1, encodeQ(v.Q));
        s.set(bands[k].gain, 1, encodeGain(v.db));
        s.set(bands[k].freq, 2, *frequencyCode(v.F));
    }
    // byte - 2 turns a reply position into a payload index; at() throws if that position lies past
    // the block's payload.
    for (const auto& [block, byte] : UnreadBytes) s.payload(block).at(static_cast<std::size_t>(byte - 2)) = Junk;
    return s;
}

struct BlockLoaderTest : LinkFixture {
    // Constructed after the LinkFixture base, so the clock and port it is given already exist.
    InProcessDevice device{clock, port, knownState()};
    // Label9's captions in the order they appeared, each with the block then requested.
    std::vector<std::pair<std::string, int>> captions;
    // Virtual times of "数据加载完成..." and of the pages shown again.
    std::int64_t finalCaptionAt = -1;
    // -1 marks an event not yet seen; only the first occurrence of each is recorded.
    std::int64_t pagesShownAt = -1;

    void SetUp() override
    {
        // Each graph is given as many bands as its slider array holds, before anything is loaded
        // into them.
        for (const BandArray& a : BandArrays) a.graph(form).InitEQ(static_cast<int>(a.bands(form).size()));
        // A caption is logged only when it differs from the last logged one, so repeated
        // notifications of one text leave a single entry; form.LoadBlock at that moment is the
        // block being requested.
        form.Label9.subscribe([this] {
            if (captions.empty() || captions.back().first != form.Label9.caption())
                captions.emplace_back(form.Label9.caption(), form.LoadBlock);
            if (finalCaptionAt < 0 && form.Label9.caption() == "数据加载完成...") finalCaptionAt = clock.nowMs();
        });
        form.XTab1.subscribe([this] {
            // Records the pages becoming visible only after the final caption, not any visibility
            // before the load.
            if (finalCaptionAt >= 0 && pagesShownAt < 0 && form.XTab1.visible()) pagesShownAt = clock.nowMs();
        });
    }
    void connect()
    {
        // Same path as a user choosing connect from the menu.
        form.mnulianji.userClick();
        // Runs up to 20000 ms of virtual time; a load that never finishes fails here and ends the
        // test.
        ASSERT_TRUE(clock.runUntil([&] { return form.online(); }, 20000));
    }
    // Hands one block straight to the decoder, as the engine does: "10", number, payload.
    void take(int block, const Bytes& payload)
    {
        // 0x10 and the block number are the two header bytes every reply starts with, which is why
        // a block's length is its payload plus 2.
        Bytes reply{0x10, static_cast<std::uint8_t>(block)};
        reply.insert(reply.end(), payload.begin(), payload.end());
        // The block arrives as hex text straight into decode, without the port, Timer2 or the
        // block sequence, so only decoding is exercised.
        editor.loader.decode(block, hexText(reply));
    }
};

TEST_F(BlockLoaderTest, ConnectLoadWritesEveryControlAsTheDeviceHoldsIt)
{
    connect();
    // Every row was given a value unlike the control's start, so a field the load skipped fails
    // its row.
    for (const Case& c : Cases) EXPECT_EQ(c.read(form), c.expected) << c.control;

    const auto bands = eqBandFields();
    for (std::size_t k = 0; k < bands.size(); ++k) {
        const Band v = bandValues(k, bands[k].maxHz);
        // Band sliders are found through the control name eqBandFields gives each band.
        const ucSlider& b = bandOf(form, bands[k].control);
        EXPECT_DOUBLE_EQ(b.F(), v.F) << bands[k].control;
        EXPECT_DOUBLE_EQ(b.db(), v.db) << bands[k].control;
        EXPECT_DOUBLE_EQ(b.Q(), v.Q) << bands[k].control;
    }
    // Every graph was redrawn from its band sliders.
    for (const BandArray& a : BandArrays) {
        const ucEQLine& g = a.graph(form);
        const std::span<ucSlider> s = a.bands(form);
        for (std::size_t i = 0; i < s.size(); ++i) {
            // Exact comparison: the graph must hold the very values its sliders hold.
            EXPECT_EQ(g.BandFreq()[i], s[i].F()) << a.name << i;
            EXPECT_EQ(g.BandGain()[i], s[i].db()) << a.name << i;
            EXPECT_EQ(g.BandQ()[i], s[i].Q()) << a.name << i;
        }
    }
    // The loaded maximum volumes bound the sliders below them.
    EXPECT_EQ(form.ctSlide1[0].max(), 20);
    EXPECT_EQ(form.M_VSlide1.max(), 60);
    EXPECT_EQ(form.ctSlide6.max(), 60);
    EXPECT_EQ(form.Yvslide1.max(), 62);
    EXPECT_EQ(form.ctSlide8.max(), 62);
    // Flags 1 to 4 locked, flag 5 free: the echo and reverb EQs follow flag 5.
    EXPECT_FALSE(form.M_VSlide1.enabled() || form.M_Vtxt.enabled() || form.Yvslide1.enabled() ||
                 form.Text2.enabled() || form.ctSlide1[0].enabled() || form.Text8[0].enabled());
    // ucSlider3 and ucSlider7 are the echo and reverb EQs, which follow the effect flag, unlike
    // ucSlider1 and ucSlider6.
    EXPECT_FALSE(form.ucSlider1[0].Enabled() || form.ucEQLine1.Enabled() || form.ucSlider6[4].Enabled() ||
                 form.ucEQLine11.Enabled());
    EXPECT_TRUE(form.ucSlider3[0].Enabled() && form.ucEQLine3.Enabled() && form.ucSlider7[3].Enabled() &&
                form.ucEQLine6.Enabled());
    // Stereo echo disabled the right-channel sliders; the free effect flag enabled them again.
    EXPECT_TRUE(form.HcSlide1[4].enabled() && form.HcSlide1[5].enabled());
    EXPECT_TRUE(form.EqSendEnabled);
    // A successful load opens no message box.
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(BlockLoaderTest, ProgressCaptionsAppearAtTheirBlocksInOrder)
{
    connect();
    // Each caption must first appear while its block is requested: 0 before any block, then the
    // block where each section starts, ending at 0x27.
    const std::vector<std::pair<std::string, int>> expected = {
        {"请稍后正在加载数据......", 0},     {"正在加载麦克风数据......", 0x01}, {"正在加载音乐数据......", 0x0B},
        {"正在加载超低音数据......", 0x14}, {"正在加载中置数据......", 0x16},   {"正在加载效果数据......", 0x19},
        {"正在加载环绕部分数据.......", 0x21}, {"正在加载配置部分数据......", 0x26}, {"数据加载完成...", 0x27},
    };
    EXPECT_EQ(captions, expected);
    // Label9 is hidden once loading is done, though the last caption was still recorded.
    EXPECT_FALSE(form.Label9.visible());
    // The last caption stays for a second before the pages come back.
    EXPECT_EQ(pagesShownAt - finalCaptionAt, 1000);
}

// A loaded maximum below a volume already taken in pulls that volume down; its value box, from
// which the volume's frame is built, must show the position the slider now has.
TEST_F(BlockLoaderTest, LoweredUpperEndTakesTheValueBoxAlong)
{
    take(0x20, {0, 0, 0, 0, 0, 40});                    // effect volume 40
    take(0x26, {75, 0, 70, 1, 0x7F, 0, 0, 0, 0, 0, 0}); // microphone initial 75; music maximum 50, initial 70
    take(0x27, {0x7F, 0, 10, 0, 0, 50, 20});            // microphone maximum 60; effect maximum 20
    // ctSlide1[0] loaded at 40 must end at the effect maximum 20, ctSlide6 at 75 at 60, and
    // ctSlide8 at 70 at 50, each box text matching the slider's new position.
    const std::pair<Shown (*)(const Form1&), Shown> expected[] = {
        {SLIDER(ctSlide1[0], Text8[0]), {20, "20"}},
        {SLIDER(ctSlide6, Text14), {60, "60"}},
        {SLIDER(ctSlide8, Text16), {50, "50"}},
    };
    for (const auto& [read, shown] : expected) EXPECT_EQ(read(form), shown);
}

TEST_F(BlockLoaderTest, AShortBlockIsNotTakenInAndTheRequestGoesOn)
{
    // Gives every microphone band values the block would overwrite, so a partly applied block
    // shows.
    for (ucSlider& b : form.ucSlider1) b.setVal(1000, 3, 2);
    ASSERT_TRUE(port.open());
    // The device stays silent so only the bytes this test puts on the port reach the window.
    device.model().setFaults({.silent = true});
    // The state of a load waiting for block 0x01: command 11 pending and Timer2 repeating the
    // request.
    form.PendingCommand = 11;
    form.LoadBlock = 1;
    form.Timer2.setEnabled(true); // requesting block 0x01
    // Seven bytes against block 0x01's eight.
    port.arrive({0x10, 0x01, 0x68, 0x78, 0x00, 0x00, 0x68}, 1); // one byte lost
    clock.advance(30);
    EXPECT_DOUBLE_EQ(form.ucSlider1[0].Q(), 2.0) << "nothing of it is shown";
    EXPECT_DOUBLE_EQ(form.ucSlider1[1].db(), 3.0);
    EXPECT_EQ(form.LoadBlock, 1);
    // The request keeps repeating, so a whole copy can still arrive later.
    EXPECT_TRUE(form.Timer2.enabled());

    port.arrive({0x10, 0x01, 0x68, 0x78, 0x00, 0x00, 0x68, 0x78}, 1);
    clock.advance(30);
    // 0x68 is 104, read as Q 10.4, and the second band's gain byte 0x78 is 120, read as 0 dB: the
    // same Q×10 and (dB+12)×10 the bulk frame uses.
    EXPECT_DOUBLE_EQ(form.ucSlider1[0].Q(), 10.4);
    EXPECT_DOUBLE_EQ(form.ucSlider1[1].db(), 0.0);
    // Taking the block moves the load on to the next one.
    EXPECT_EQ(form.LoadBlock, 2);
}

TEST_F(BlockLoaderTest, EveryBlockIsAsLongAsTheDeviceSendsIt)
{
    // Each table length is the two header bytes plus the payload the device model holds, so the
    // reply the loader waits for has exactly the size the device sends.
    for (const DataBlock& block : dataBlocks())
        EXPECT_EQ(block.length, 2 + static_cast<int>(device.model().state().payload(block.number).size()))
            << block.number;
}

TEST_F(BlockLoaderTest, ABlockThatWasNotAskedForIsNoise)
{
    ASSERT_TRUE(port.open());
    device.model().setFaults({.silent = true});
    form.PendingCommand = 11;
    form.LoadBlock = 1;
    form.Timer2.setEnabled(true);
    // The tail of a payload that lost its start can read as a reply for the last block.
    port.arrive({0x10, 0x27, 0x7F, 0x00, 0x30, 0x40, 0x50, 0x32, 0x00}, 1);
    // A well-formed block 0x09 reply 40 ms later, also not the block asked for.
    port.arrive({0x10, 0x09, 0x55, 0x64, 0x7F, 0, 0, 0}, 40);
    clock.advance(80);

    // Taking 0x27 as the last block would end the load, so the window must stay offline.
    EXPECT_FALSE(form.online()) << "never online with blocks missing";
    // The thirteenth microphone band and Command3 keep the values they had before either arrival.
    EXPECT_DOUBLE_EQ(form.ucSlider1[12].Q(), 0.0);
    EXPECT_EQ(form.Command3.caption(), "180") << "block 0x09 untouched";
    // Neither LoadBlock nor the pending command moves.
    EXPECT_EQ(form.LoadBlock, 1);
    EXPECT_EQ(form.PendingCommand, 11);
    EXPECT_TRUE(form.Timer2.enabled()) << "block 0x01 is still being asked for";
}

TEST_F(BlockLoaderTest, SelectorBytesThatNameNoEntryChangeNothing)
{
    // Payload byte 3 of block 0x20 selects List2 entry 3, and of block 0x26 the Command13 caption;
    // these set a known state to compare against.
    take(0x20, {0, 0, 0, 0x03, 0, 0});
    take(0x26, {0, 0, 0, 0x02, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_EQ(form.List2.selectedIndex(), 3);
    ASSERT_EQ(form.List2.items()[3], "房间 B");
    ASSERT_EQ(form.Command13.caption(), "AUX");

    // 0x08 names no List2 entry and 0x00 no Command13 caption, so both controls must keep what the
    // earlier blocks set.
    take(0x20, {0, 0, 0, 0x08, 0, 0});
    take(0x26, {0, 0, 0, 0x00, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(form.List2.selectedIndex(), 3);
    EXPECT_EQ(form.Command13.caption(), "AUX");
}

TEST_F(BlockLoaderTest, EchoModeSetsTheEchoControlsAndAnUnknownModeNone)
{
    // mode is the echo mode byte, entry the List1 index it must select, sliders whether each
    // HcSlide1 is enabled, headings whether every Label12 is visible, rightCaptions whether
    // Label3[22] and [23] are enabled.
    struct Step {
        std::uint8_t mode;
        int entry;
        std::array<bool, 6> sliders;
        bool headings, rightCaptions;
    };
    // Steps run in order on one window, so where a mode sets nothing the state of the step before
    // remains: 0x09 keeps stereo's, and off changes only the sliders, keeping LR's headings and
    // captions.
    const Step steps[] = {
        {0x02, 2, {true, true, true, true, false, false}, false, false}, // stereo
        {0x09, 2, {true, true, true, true, false, false}, false, false}, // unknown: as it was
        {0x01, 1, {true, true, true, true, true, true}, true, true},     // LR
        {0x00, 0, {false, false, false, false, false, false}, true, true}, // off: sliders only
        {0x03, 3, {true, true, true, true, false, false}, false, false}, // mono
    };
    for (const Step& s : steps) {
        // Payload byte 3 of block 0x1C is the echo mode.
        take(0x1C, {0, 0, 0, s.mode, 0, 0});
        EXPECT_EQ(form.List1.selectedIndex(), s.entry) << int(s.mode);
        for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(form.HcSlide1[i].enabled(), s.sliders[i]) << int(s.mode) << i;
        for (const Label& h : form.Label12) EXPECT_EQ(h.visible(), s.headings) << int(s.mode);
        EXPECT_EQ(form.Label3[22].enabled(), s.rightCaptions) << int(s.mode);
        EXPECT_EQ(form.Label3[23].enabled(), s.rightCaptions) << int(s.mode);
    }
}

TEST_F(BlockLoaderTest, LockFlagsDisableTheirGroupsAndTheEffectFlagComesLast)
{
    // Echo off leaves the echo sliders disabled until the effect flag decides.
    take(0x1C, {0, 0, 0, 0x00, 0, 0});
    ASSERT_FALSE(form.HcSlide1[0].enabled());

    // EQ locked, effects free: the echo and reverb EQs stay usable.
    take(0x26, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x7F, 0x00});
    EXPECT_TRUE(form.Check2[3].checked());
    EXPECT_FALSE(form.Check2[4].checked());
    EXPECT_FALSE(form.ucSlider2[10].Enabled() || form.ucEQLine2.Enabled() || form.ucSlider5[0].Enabled());
    EXPECT_TRUE(form.ucSlider3[2].Enabled() && form.ucEQLine3.Enabled() && form.ucSlider7[0].Enabled());
    // The free effect flag enables every echo slider again, even with echo mode off.
    for (const Slider& s : form.HcSlide1) EXPECT_TRUE(s.enabled());
    EXPECT_TRUE(form.M_VSlide1.enabled() && form.Yvslide1.enabled() && form.ctSlide1[0].enabled());

    // EQ free, effects locked (any byte but 00 locks).
    take(0x26, {0, 0, 0, 0, 0, 0, 0x7F, 0x01, 0x7F, 0x00, 0x01});
    EXPECT_TRUE(form.ucSlider1[0].Enabled() && form.ucEQLine1.Enabled());
    // A locked effect flag disables the echo and reverb EQs and the effect controls even though
    // the EQ flag is free.
    EXPECT_FALSE(form.ucSlider3[0].Enabled() || form.ucEQLine6.Enabled() || form.ucSlider7[3].Enabled());
    EXPECT_FALSE(form.List1.enabled() || form.Command5.enabled() || form.ctSlide1[1].enabled() ||
                 form.List2.enabled() || form.Command6.enabled() || form.ReSlide2[3].enabled() ||
                 form.HcSlide1[5].enabled());
    EXPECT_FALSE(form.M_VSlide1.enabled() || form.M_Vtxt.enabled());
    EXPECT_FALSE(form.Yvslide1.enabled() || form.Text2.enabled());
    EXPECT_FALSE(form.ctSlide1[0].enabled() || form.Text8[0].enabled());
    // Both 0x7F and 0x01 check their boxes.
    EXPECT_TRUE(form.Check2[0].checked() && form.Check2[1].checked() && form.Check2[2].checked());
}

} // namespace
} // namespace zeltra::testing
