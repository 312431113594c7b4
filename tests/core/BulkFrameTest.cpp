/*
 * Checks where buildBulkFrame puts each control's value in its 217-byte frame, how values are
 * rounded, and how values the frame cannot carry are held. Each Window is a form that never
 * connects, so the frame depends on its controls alone. expectChanges builds a frame, applies one
 * case's edits, builds it again, and requires exactly the expected positions to change to the
 * expected bytes. silenceBands zeroes the bands the rounding and range cases touch, so any byte
 * they produce stands out.
 */
#include "presets/BulkFrame.h"

#include "form/Form1.h"
#include "toolkit/ManualScheduler.h"
#include "toolkit/RecordingDialogs.h"
#include "toolkit/ScriptedSerialPort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <span>
#include <vector>

namespace zeltra {
namespace {

using Changes = std::map<std::size_t, int>;

// A window that never connects: the frame is built from its controls alone.
struct Window {
    ManualScheduler clock;
    ScriptedSerialPort port{clock};
    RecordingDialogs dialogs;
    // The form runs on the manual clock, scripted port and recording dialogs; nothing here opens
    // the port.
    Form1 form{Platform{clock, port, dialogs}};

    // Rebuilt from the form's current controls on every call.
    Bytes frame() const { return buildBulkFrame(form); }
};

struct BulkFrameTest : ::testing::Test, Window {};

struct Case {
    // Label shown in failure traces.
    const char* what;
    // Edits applied between the two frames.
    std::function<void(Form1&)> set;
    // Position to new byte for every position that must change; empty means no byte may change.
    Changes expected;
};

// Runs each case on a fresh window, after `prepare`: the positions whose bytes change must be
// exactly the expected ones, with the expected bytes.
void expectChanges(std::span<const Case> cases, const std::function<void(Form1&)>& prepare = {})
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh window per case, so no case's edits reach the next.
        Window w;
        if (prepare) prepare(w.form);
        const Bytes before = w.frame();
        c.set(w.form);
        const Bytes after = w.frame();
        // The frame's size never depends on the controls.
        ASSERT_EQ(after.size(), before.size());
        Changes changed;
        for (std::size_t i = 0; i < after.size(); ++i)
            if (after[i] != before[i]) changed[i] = after[i];
        EXPECT_EQ(changed, c.expected);
    }
}

// A band at 0 Hz, -12 dB and Q 0 has a record of zeros, so any byte a case produces shows.
void silenceBands(Form1& f)
{
    // The microphone's first band and the subwoofer's first and fifth, the bands the cases below
    // set.
    f.ucSlider1[0].setVal(0, -12, 0);
    f.ucSlider6[0].setVal(0, -12, 0);
    f.ucSlider6[4].setVal(0, -12, 0);
}

TEST_F(BulkFrameTest, StartsWithTheHeaderAndItsCount)
{
    const Bytes f = frame();
    ASSERT_EQ(f.size(), BulkFrameSize);
    // A 7-byte header followed by 210 bytes, the count 0xD2 the header ends with.
    EXPECT_EQ(f.size(), 217u);
    EXPECT_EQ(Bytes(f.begin(), f.begin() + 7), (Bytes{0xA5, 0x67, 0x35, 0x31, 0x31, 0x30, 0xD2}));

    // Nothing a control holds reaches the header.
    form.Command3.setCaption("0");
    form.ucSlider1[0].setVal(1000, 12, 15);
    const Bytes again = frame();
    EXPECT_EQ(Bytes(again.begin(), again.begin() + 7), (Bytes{0xA5, 0x67, 0x35, 0x31, 0x31, 0x30, 0xD2}));
}

// Every band of every group gets its own number n (Q n/10, gain -12 + n/2 dB, F 20 + n Hz), so
// its record must read n, 5n, 00, n wherever the layout puts it.
TEST_F(BulkFrameTest, EveryBandLandsInItsRecord)
{
    struct Place {
        std::size_t q, gain, frequency;
    };
    // count consecutive four-byte records from `at`, each Q, gain, then the frequency's two bytes.
    auto run = [](std::size_t at, std::size_t count) {
        std::vector<Place> out;
        for (std::size_t b = 0; b < count; ++b)
            out.push_back({at + 4 * b, at + 4 * b + 1, at + 4 * b + 2});
        return out;
    };
    auto join = [](std::vector<Place> a, const std::vector<Place>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Group {
        const char* name;
        std::span<ucSlider> bands;
        std::vector<Place> places;
    };
    // Each span aliases the form's own array, so setVal below writes the window's sliders.
    const Group groups[] = {
        // The microphone phase at 57 splits the thirteenth band.
        {"microphone", form.ucSlider1, join(run(7, 12), {{55, 56, 58}})},
        {"music", form.ucSlider2, run(61, 11)},
        {"subwoofer", form.ucSlider6, join(run(109, 2), run(200, 3))},
        {"centre", form.ucSlider4, run(120, 3)},
        {"echo", form.ucSlider3, run(136, 3)},
        {"reverb", form.ucSlider7, run(156, 4)},
        {"surround", form.ucSlider5, run(182, 3)},
    };

    int n = 0;
    for (const Group& g : groups) {
        ASSERT_EQ(g.bands.size(), g.places.size()) << g.name;
        for (ucSlider& band : g.bands) {
            // n runs on across groups, reaching 42 at the last surround band, so every band's
            // values differ.
            ++n;
            // For n = 1: 21 Hz, -11.5 dB and Q 0.1, giving record bytes 1, 5, 00, 01.
            band.setVal(20 + n, -12 + n * 0.5, n / 10.0);
        }
    }
    // Sets the microphone phase so position 57, inside the thirteenth band's record, has a known
    // byte.
    form.Command3.setCaption("180");

    const Bytes f = frame();
    n = 0;
    for (const Group& g : groups) {
        for (std::size_t b = 0; b < g.places.size(); ++b) {
            ++n;
            SCOPED_TRACE(::testing::Message() << g.name << " band " << b);
            const Place& p = g.places[b];
            EXPECT_EQ(f[p.q], n);
            EXPECT_EQ(f[p.gain], 5 * n);
            EXPECT_EQ(f[p.frequency], 0);
            EXPECT_EQ(f[p.frequency + 1], n);
        }
    }
    EXPECT_EQ(f[57], 0x7F);
}

// Each single-value control changes its own position(s) and no other.
TEST_F(BulkFrameTest, EachControlReachesItsPositionAndNoOther)
{
    // Two-byte values go out high byte first: HcSlide1(2) at 300 gives 01 2C, ReSlide2(2) at 472
    // gives 01 D8. The last two cases edit the unread member of each slider and text pair and must
    // change nothing.
    const Case cases[] = {
        {"microphone low cut", [](Form1& f) { f.MdSlide1[0].setValue(77); }, {{60, 77}}},
        {"music, microphone and effect to LR",
         [](Form1& f) {
             f.ySlide1[0].setValue(11);
             f.ySlide1[1].setValue(12);
             f.ySlide1[2].setValue(13);
         },
         {{106, 11}, {107, 12}, {108, 13}}},
        {"subwoofer volume from its text", [](Form1& f) { f.Text12[0].setText("33"); }, {{117, 33}}},
        {"subwoofer crossover", [](Form1& f) { f.ctSlide4[1].setValue(250); }, {{118, 250}}},
        {"music, microphone and effect to centre from their texts",
         [](Form1& f) {
             f.Text11[0].setText("5");
             f.Text11[1].setText("6");
             f.Text11[2].setText("7");
         },
         {{132, 5}, {133, 6}, {134, 7}}},
        {"echo high cut 4.5 kHz", [](Form1& f) { f.Text7[3].setText("4.5KHZ"); }, {{149, 0x32}}},
        {"echo high cut 18 kHz", [](Form1& f) { f.Text7[3].setText("18KHZ"); }, {{148, 0x05}, {149, 0x78}}},
        {"echo low cut at 300", [](Form1& f) { f.HcSlide1[2].setValue(300); }, {{150, 0x01}, {151, 0x2C}}},
        {"echo second slider from its text", [](Form1& f) { f.Text7[1].setText("100ms"); }, {{153, 25}}},
        {"echo first slider from its text", [](Form1& f) { f.Text7[0].setText("42%"); }, {{154, 42}}},
        {"reverb high cut 6.1 kHz", [](Form1& f) { f.Text9[3].setText("6.1KHZ"); }, {{173, 210}}},
        {"reverb low cut at 472", [](Form1& f) { f.ReSlide2[2].setValue(472); }, {{174, 0x01}, {175, 0xD8}}},
        {"reverb delay from its text", [](Form1& f) { f.Text9[0].setText("60ms"); }, {{177, 60}}},
        {"reverb time from its text", [](Form1& f) { f.Text9[1].setText("2.5s"); }, {{178, 25}}},
        {"effect ratio 30 goes out as 70", [](Form1& f) { f.ctSlide1[1].setValue(30); }, {{180, 70}}},
        {"effect volume from its text", [](Form1& f) { f.Text8[0].setText("44"); }, {{181, 44}}},
        {"surround texts",
         [](Form1& f) {
             f.Text10[0].setText("1");
             f.Text10[1].setText("2");
             f.Text10[2].setText("3");
             f.Text10[3].setText("99");
         },
         {{195, 1}, {196, 2}, {197, 3}, {198, 99}}},
        {"music low cut", [](Form1& f) { f.ctSlide10[0].setValue(155); }, {{199, 155}}},
        {"subwoofer low cut", [](Form1& f) { f.ctSlide4[2].setValue(100); }, {{212, 100}}},
        {"centre volume", [](Form1& f) { f.ctSlide2[3].setValue(80); }, {{213, 80}}},
        {"surround master volume", [](Form1& f) { f.ctSlide3[4].setValue(79); }, {{214, 79}}},
        {"echo sixth slider from its text", [](Form1& f) { f.Text7[5].setText("400ms"); }, {{215, 100}}},
        {"echo fifth slider from its text", [](Form1& f) { f.Text7[4].setText("64%"); }, {{216, 64}}},
        // Where the frame reads a text, its slider is not read, and the other way round.
        {"sliders whose texts are read",
         [](Form1& f) {
             f.ctSlide4[0].setValue(40);
             f.HcSlide1[1].setValue(40);
             f.HcSlide1[3].setValue(900);
             f.ReSlide2[1].setValue(40);
             f.ctSlide1[0].setValue(40);
             f.ctSlide3[0].setValue(40);
         },
         {}},
        {"texts beside sliders that are read",
         [](Form1& f) {
             f.MdTxt[0].setText("99");
             f.Text12[1].setText("300HZ");
             f.Text7[2].setText("500HZ");
             f.Text11[3].setText("70");
         },
         {}},
    };
    expectChanges(cases);
}

TEST_F(BulkFrameTest, PhasesAtTheirSevenPositions)
{
    struct Phase {
        Button& button;
        std::size_t at;
    };
    // Each phase button and the frame position its caption goes to.
    const Phase phases[] = {{form.Command3, 57},  {form.Command4, 105}, {form.Command2, 119}, {form.Command14, 135},
                            {form.Command5, 152}, {form.Command6, 176}, {form.Command15, 194}};
    // Position 152 compares the caption itself; the others read it as a number.
    struct Caption {
        const char* text;
        int asNumber;
        int echo;
    };
    // Everywhere but 152, "180" gives 0x7F and the other three captions give 00; at 152 only the
    // exact caption "0" gives 00, so "0.0" and "反相" give 0x7F there.
    const Caption captions[] = {{"180", 0x7F, 0x7F}, {"0", 0x00, 0x00}, {"0.0", 0x00, 0x7F}, {"反相", 0x00, 0x7F}};
    for (const Caption& c : captions) {
        for (const Phase& p : phases)
            p.button.setCaption(c.text);
        const Bytes f = frame();
        for (const Phase& p : phases) {
            SCOPED_TRACE(::testing::Message() << "caption " << c.text << " at " << p.at);
            EXPECT_EQ(f[p.at], p.at == 152 ? c.echo : c.asNumber);
        }
    }
}

TEST_F(BulkFrameTest, ListsSendTheSelectedEntry)
{
    // Selects an entry by its text; a missing entry fails the test and returns from the lambda
    // without selecting.
    auto select = [](ListBox& list, const std::string& item) {
        const auto it = std::ranges::find(list.items(), item);
        ASSERT_NE(it, list.items().end()) << item;
        list.setSelectedIndex(static_cast<int>(it - list.items().begin()));
    };
    // With nothing selected, both list positions hold 0.
    EXPECT_EQ(frame()[155], 0);
    EXPECT_EQ(frame()[179], 0);

    select(form.List1, "立体声回声");
    select(form.List2, "大礼堂B");
    // "立体声回声" gives List1 byte 2 and "大礼堂B" gives List2 byte 7.
    EXPECT_EQ(frame()[155], 2);
    EXPECT_EQ(frame()[179], 7);

    // Clearing the selection brings both back to 0.
    form.List1.setSelectedIndex(-1);
    form.List2.setSelectedIndex(-1);
    EXPECT_EQ(frame()[155], 0);
    EXPECT_EQ(frame()[179], 0);
}

// Every rounding is to the nearest with halves to the even neighbour; truncation or halves away
// from zero would give another byte in each of these.
TEST_F(BulkFrameTest, RoundsToNearestWithHalvesToEven)
{
    // Q goes out ×10, so 1.25 gives 12.5 and then 12, and 0.75 gives 7.5 and then 8; gain goes out
    // as (dB + 12) ×10, so -11.75 gives 2.5 and then 2. F 22.5 Hz is 2.5 steps above 20 Hz,
    // rounded to 2.
    const Case cases[] = {
        {"Q 1.25", [](Form1& f) { f.ucSlider1[0].setVal(0, -12, 1.25); }, {{7, 12}}},
        {"Q 0.25", [](Form1& f) { f.ucSlider1[0].setVal(0, -12, 0.25); }, {{7, 2}}},
        {"Q 0.75", [](Form1& f) { f.ucSlider1[0].setVal(0, -12, 0.75); }, {{7, 8}}},
        {"Q 1.4 and -3.5 dB", [](Form1& f) { f.ucSlider1[0].setVal(0, -3.5, 1.4); }, {{7, 0x0E}, {8, 0x55}}},
        {"gain -11.75 dB", [](Form1& f) { f.ucSlider1[0].setVal(0, -11.75, 0); }, {{8, 2}}},
        {"gain -11.25 dB", [](Form1& f) { f.ucSlider1[0].setVal(0, -11.25, 0); }, {{8, 8}}},
        {"F 22.5 Hz", [](Form1& f) { f.ucSlider1[0].setVal(22.5, -12, 0); }, {{10, 0x02}}},
        {"F 151.5 Hz", [](Form1& f) { f.ucSlider1[0].setVal(151.5, -12, 0); }, {{10, 0x83}}},
        {"F 500.5 Hz", [](Form1& f) { f.ucSlider1[0].setVal(500.5, -12, 0); }, {{9, 0x01}, {10, 0x31}}},
        {"F 19999.5 Hz", [](Form1& f) { f.ucSlider1[0].setVal(19999.5, -12, 0); }, {{9, 0x0B}, {10, 0x27}}},
        // The subwoofer's bands are not held at its band frames' 400 Hz here.
        {"subwoofer F 399.5 Hz", [](Form1& f) { f.ucSlider6[0].setVal(399.5, -12, 0); }, {{112, 0xFF}}},
        {"subwoofer F 1000 Hz", [](Form1& f) { f.ucSlider6[4].setVal(1000, -12, 0); }, {{210, 0x01}, {211, 0xD8}}},
        {"echo high cut 4.01 kHz", [](Form1& f) { f.Text7[3].setText("4.01KHZ"); }, {{149, 0x01}}},
        {"echo second slider 10 ms", [](Form1& f) { f.Text7[1].setText("10ms"); }, {{153, 2}}},
        {"echo second slider 14 ms", [](Form1& f) { f.Text7[1].setText("14ms"); }, {{153, 4}}},
        {"reverb time 0.25 s", [](Form1& f) { f.Text9[1].setText("0.25s"); }, {{178, 2}}},
    };
    // Every case starts from the silenced bands.
    expectChanges(cases, silenceBands);
}

// Values only a preset file or typing can produce, which the frame cannot carry as they are.
TEST_F(BulkFrameTest, HoldsWhatTheFrameCannotCarryInsideTheControlsRange)
{
    // Q is held at 150 (Q 15) and gain at 240 (+12 dB); values below the bottom and out-of-range
    // frequencies leave the silenced zeros. A text past one byte is held at its slider's top as it
    // stands when the frame is built (setMax(30) gives 30), while one past the top but inside
    // 0..255 goes as it is. High cuts behave alike: 70 kHz goes as 0x19C8, and 9999 kHz is held at
    // 0x0578.
    const Case cases[] = {
        {"Q 25.6", [](Form1& f) { f.ucSlider1[0].setVal(0, -12, 25.6); }, {{7, 150}}},
        {"Q 20, a byte yet beyond the device", [](Form1& f) { f.ucSlider1[0].setVal(0, -12, 20); }, {{7, 150}}},
        {"negative Q", [](Form1& f) { f.ucSlider1[0].setVal(0, -12, -1); }, {}},
        {"gain +30 dB", [](Form1& f) { f.ucSlider1[0].setVal(0, 30, 0); }, {{8, 240}}},
        {"gain +12.5 dB", [](Form1& f) { f.ucSlider1[0].setVal(0, 12.5, 0); }, {{8, 240}}},
        {"gain -20 dB", [](Form1& f) { f.ucSlider1[0].setVal(0, -20, 0); }, {}},
        {"F above 20000 Hz", [](Form1& f) { f.ucSlider1[0].setVal(25000, -12, 0); }, {}},
        {"F far beyond 16 bits", [](Form1& f) { f.ucSlider1[0].setVal(1e12, -12, 0); }, {}},
        {"F below 19.5 Hz", [](Form1& f) { f.ucSlider1[0].setVal(19.4, -12, 0); }, {}},
        {"negative F", [](Form1& f) { f.ucSlider1[0].setVal(-70000, -12, 0); }, {}},
        {"text 999 at the echo first slider's top", [](Form1& f) { f.Text7[0].setText("999"); }, {{154, 100}}},
        {"text 2000 ms at the echo second slider's top", [](Form1& f) { f.Text7[1].setText("2000ms"); }, {{153, 100}}},
        {"reverb time 30 s at its slider's top", [](Form1& f) { f.Text9[1].setText("30s"); }, {{178, 100}}},
        {"effect volume against the top its slider has now",
         [](Form1& f) {
             f.ctSlide1[0].setMax(30);
             f.Text8[0].setText("999");
         },
         {{181, 30}}},
        {"negative text at its slider's bottom", [](Form1& f) { f.Text12[0].setText("-5"); }, {}},
        {"a byte past the slider's top but inside 0..255 goes as it is",
         [](Form1& f) { f.Text7[0].setText("200%"); },
         {{154, 200}}},
        {"high cut below 4 kHz", [](Form1& f) { f.Text7[3].setText("3KHZ"); }, {}},
        {"high cut below 4 kHz whatever the slider's bottom",
         [](Form1& f) {
             f.HcSlide1[3].setMin(500);
             f.Text7[3].setText("3KHZ");
         },
         {}},
        {"high cut past the slider's top but inside two bytes",
         [](Form1& f) { f.Text9[3].setText("70KHZ"); },
         {{172, 0x19}, {173, 0xC8}}},
        {"high cut too big for two bytes at the slider's top less 400",
         [](Form1& f) { f.Text9[3].setText("9999KHZ"); },
         {{172, 0x05}, {173, 0x78}}},
        {"slider position past a byte", [](Form1& f) { f.ctSlide4[1].setValue(300); }, {{118, 250}}},
        {"list entry past a byte", [](Form1& f) { f.List2.setSelectedIndex(300); }, {{179, 7}}},
    };
    // Every case starts from the silenced bands, so a zero byte left unchanged shows as no change.
    expectChanges(cases, silenceBands);
}

} // namespace
} // namespace zeltra
