/*
 * Checks the bytes buildFrame makes for each parameter code from the state of a Form1. Each test
 * fills controls, text boxes, CommandArg, CommandIndex or SlotText, then reads the frame. A frame
 * is six fixed header bytes, a length byte equal to the frame size less 7, a group, an item, then
 * the values. The tables also pin down which codes build nothing, how out-of-range values are
 * held, which source each code reads, and that each frame's group and item give the reply the
 * acknowledgement table expects for that code.
 */
#include "LinkFixture.h"

#include "link/FrameBuilder.h"
#include "link/ParamFrames.h"
#include "link/ReplyTable.h"
#include "params/Catalogue.h"
#include "params/Codecs.h"

#include <functional>
#include <map>
#include <set>

namespace zeltra::testing {
namespace {

using ParamFramesTest = LinkFixture;

// One prepared case. set writes into the form whatever the code reads, and frame is the expected
// bytes in hex, which hexBytes reads with the spaces skipped.
struct FrameCase {
    const char* what;
    std::function<void(Form1&)> set;
    int code;
    const char* frame;
};

TEST_F(ParamFramesTest, WorkedExamplesAndEdgeCases)
{
    // Traced values: the key goes out as key plus 7, so -6 gives 01, 2 gives 09 and 6 gives 0D.
    // The effect ratio goes out inverted, 100 as 00 and 0 as 64. The LR case takes its item 05
    // from CommandArg and its value 77, which is 4D, from Text3[2], the text box that CommandIndex
    // picks.
    const FrameCase cases[] = {
        {"microphone band 4 at 1000 Hz, +3 dB, Q 1.4",
         [](Form1& f) {
             f.ucSlider1[4].setVal(1000, 3, 1.4);
             f.CommandIndex = 4;
         },
         2, "A5 67 35 31 31 30 07 02 01 04 0E 96 01 D8"},
        {"music key +2 as the key button writes it", [](Form1& f) { f.Text5.setText(" 2"); }, 72,
         "A5 67 35 31 31 30 03 03 0C 09"},
        {"store into slot 3", [](Form1& f) { f.SlotText = "3"; }, 70, "A5 67 35 31 31 30 02 12 03"},
        {"effect ratio at 100 sends 0", [](Form1& f) { f.ctSlide1[1].setValue(100); }, 45,
         "A5 67 35 31 31 30 03 07 09 00"},
        {"effect ratio at 0 sends 100", [](Form1& f) { f.ctSlide1[1].setValue(0); }, 45,
         "A5 67 35 31 31 30 03 07 09 64"},
        {"subwoofer band at 300 Hz",
         [](Form1& f) {
             f.ucSlider6[2].setVal(300, 0, 10.4);
             f.CommandIndex = 2;
         },
         19, "A5 67 35 31 31 30 07 04 01 02 68 78 00 CD"},
        {"subwoofer band at 500 Hz leaves the frequency 00 00",
         [](Form1& f) {
             f.ucSlider6[2].setVal(500, 0, 10.4);
             f.CommandIndex = 2;
         },
         19, "A5 67 35 31 31 30 07 04 01 02 68 78 00 00"},
        {"reverb member 0 is device band 3",
         [](Form1& f) {
             // Member 1 is set too, yet with CommandIndex 3 the frame carries member 0's values,
             // because the reverb EQ's members start at device band 3.
             f.ucSlider7[0].setVal(1000, -12, 0);
             f.ucSlider7[1].setVal(2000, 12, 15);
             f.CommandIndex = 3;
         },
         17, "A5 67 35 31 31 30 07 07 01 03 00 00 01 D8"},
        {"reverb member 3 is device band 6",
         [](Form1& f) {
             f.ucSlider7[3].setVal(2000, 12, 15);
             f.CommandIndex = 6;
         },
         17, "A5 67 35 31 31 30 07 07 01 06 96 F0 02 F3"},
        {"key -6", [](Form1& f) { f.Text5.setText("-6"); }, 72, "A5 67 35 31 31 30 03 03 0C 01"},
        {"key 6", [](Form1& f) { f.Text5.setText(" 6"); }, 72, "A5 67 35 31 31 30 03 03 0C 0D"},
        {"Val 30.5 goes to the even neighbour", [](Form1& f) { f.Text7[0].setText("30.5%"); }, 49,
         "A5 67 35 31 31 30 03 07 0C 1E"},
        {"high cut 4.5 kHz", [](Form1& f) { f.Text7[3].setText("4.5KHZ"); }, 52,
         "A5 67 35 31 31 30 04 07 0F 00 32"},
        {"music to LR: item and text box from the arguments",
         [](Form1& f) {
             f.Text3[2].setText("77");
             f.CommandArg = 5;
             f.CommandIndex = 2;
         },
         12, "A5 67 35 31 31 30 03 03 05 4D"},
        {"panel lock carries the five flags", [](Form1& f) { f.LockFlags = {127, 0, 127, 0, 1}; }, 76,
         "A5 67 35 31 31 30 07 08 0C 7F 00 7F 00 01"},
        {"an EQ reset carries 0 whatever the arguments",
         [](Form1& f) {
             f.CommandArg = 127;
             f.CommandIndex = 5;
         },
         74, "A5 67 35 31 31 30 03 03 0D 00"},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.what);
        c.set(form);
        EXPECT_EQ(buildFrame(form, c.code), hexBytes(c.frame));
    }
}

TEST_F(ParamFramesTest, OutOfRangeValuesAreHeldAtTheEndsNotWrapped)
{
    // Each value past its range is held at the nearer end, 0 or 255 for one byte and 0 or 65535
    // for two, instead of wrapping. The key -9 would be -2 and goes out as 00. A slot text that is
    // not a number reads as 0.
    const FrameCase cases[] = {
        {"byte above 255", [](Form1& f) { f.Text7[0].setText("300%"); }, 49, "A5 67 35 31 31 30 03 07 0C FF"},
        {"byte below 0", [](Form1& f) { f.Text13.setText("20"); }, 59, "A5 67 35 31 31 30 03 08 01 00"},
        {"key beyond -6", [](Form1& f) { f.Text5.setText("-9"); }, 72, "A5 67 35 31 31 30 03 03 0C 00"},
        {"16-bit above 65535", [](Form1& f) { f.Text7[3].setText("700KHZ"); }, 52,
         "A5 67 35 31 31 30 04 07 0F FF FF"},
        {"16-bit below 0", [](Form1& f) { f.Text9[3].setText("3KHZ"); }, 43, "A5 67 35 31 31 30 04 07 07 00 00"},
        {"slider set past its range by code", [](Form1& f) { f.YpSlide1.setValue(300); }, 55,
         "A5 67 35 31 31 30 03 03 0A FF"},
        {"argument above 255", [](Form1& f) { f.CommandArg = 300; }, 63, "A5 67 35 31 31 30 03 08 05 FF"},
        {"argument as item below 0",
         [](Form1& f) {
             f.CommandArg = -1;
             f.CommandIndex = 0;
         },
         25, "A5 67 35 31 31 30 03 05 00 00"},
        {"slot above 255", [](Form1& f) { f.SlotText = "300"; }, 70, "A5 67 35 31 31 30 02 12 FF"},
        {"slot that is no number", [](Form1& f) { f.SlotText = "abc"; }, 70, "A5 67 35 31 31 30 02 12 00"},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.what);
        c.set(form);
        EXPECT_EQ(buildFrame(form, c.code), hexBytes(c.frame));
    }
}

TEST_F(ParamFramesTest, AnIndexThatNamesNoMemberBuildsNoFrame)
{
    // Each pair is a code with a CommandIndex outside its members. The reverb EQ code 17 takes
    // device bands 3 to 6 only, so 2 and 7 build nothing, and -1 builds nothing for any array.
    const std::pair<int, int> cases[] = {
        {2, -1}, {2, 13}, {9, 11}, {19, 5}, {24, 3}, {30, 3}, {36, 3}, {17, 2}, {17, 7},
        {12, -1}, {12, 3}, {25, 4}, {31, 5},
    };
    for (auto [code, index] : cases) {
        SCOPED_TRACE(::testing::Message() << "code " << code << " index " << index);
        form.CommandIndex = index;
        EXPECT_TRUE(buildFrame(form, code).empty());
    }
}

// Length, group and item of every parameter code (-1: the item is CommandArg).
struct Shape {
    int length, group, item;
};
const std::map<int, Shape> Shapes = {
    {2, {14, 2, 1}},      {9, {14, 3, 1}},      {19, {14, 4, 1}},     {24, {14, 5, 1}},     {30, {14, 6, 1}},
    {36, {14, 7, 1}},     {17, {14, 7, 1}},     {3, {10, 2, 2}},      {5, {10, 2, 0x0A}},   {8, {10, 2, 7}},
    {53, {10, 2, 8}},     {73, {10, 2, 9}},     {10, {10, 3, 2}},     {12, {10, 3, -1}},    {55, {10, 3, 0x0A}},
    {56, {10, 3, 0x0B}},  {72, {10, 3, 0x0C}},  {74, {10, 3, 0x0D}},  {98, {10, 3, 0x0E}},  {20, {10, 4, 2}},
    {21, {10, 4, 3}},     {22, {10, 4, 4}},     {78, {10, 4, 5}},     {58, {10, 4, 6}},     {25, {10, 5, -1}},
    {28, {10, 5, 5}},     {13, {10, 5, 7}},     {31, {10, 6, -1}},    {34, {10, 6, 5}},     {14, {10, 6, 8}},
    {37, {10, 7, 2}},     {38, {10, 7, 3}},     {40, {10, 7, 4}},     {41, {10, 7, 5}},     {44, {10, 7, 8}},
    {45, {10, 7, 9}},     {46, {10, 7, 0x0A}},  {47, {10, 7, 0x0B}},  {49, {10, 7, 0x0C}},  {50, {10, 7, 0x0D}},
    {57, {10, 7, 0x10}},  {54, {10, 7, 0x11}},  {6, {10, 7, 0x12}},   {7, {10, 7, 0x13}},   {59, {10, 8, 1}},
    {60, {10, 8, 2}},     {61, {10, 8, 3}},     {62, {10, 8, 4}},     {63, {10, 8, 5}},     {64, {10, 8, 6}},
    {66, {10, 8, 7}},     {67, {10, 8, 8}},     {69, {10, 8, 9}},     {77, {10, 8, 0x0A}},  {42, {11, 7, 6}},
    {43, {11, 7, 7}},     {51, {11, 7, 0x0E}},  {52, {11, 7, 0x0F}},  {70, {9, 0x12, 3}},   {76, {14, 8, 0x0C}},
};

// Writes one byte in hex through hexText; the int is first cut to its low 8 bits.
std::string hex2(int byte)
{
    const std::uint8_t b[] = {static_cast<std::uint8_t>(byte)};
    return hexText(b);
}

TEST_F(ParamFramesTest, EveryOwnedCodeBuildsItsFrameAndItsAcknowledgementMatches)
{
    // CommandArg 6 becomes the item of each code whose Shapes item is -1, and SlotText 3 becomes
    // the item of the slot code 70.
    form.CommandArg = 6;
    form.SlotText = "3";
    for (int code = 0; code <= 100; ++code) {
        SCOPED_TRACE(code);
        // A member every band and text array has; the reverb EQ's member 0 is device band 3.
        form.CommandIndex = code == 17 ? 3 : 2;
        const Bytes frame = buildFrame(form, code);
        // Codes 1, 11 and 71 still build a frame, but none of the checks below apply to them.
        if (code == 1 || code == 11 || code == 71) continue;
        // A code with no sender must build nothing and must not count as a parameter code.
        if (senderOf(code) == Sender::None) {
            EXPECT_TRUE(frame.empty());
            EXPECT_FALSE(isParamCode(code));
            continue;
        }
        ASSERT_TRUE(Shapes.contains(code));
        const Shape shape = Shapes.at(code);
        ASSERT_EQ(frame.size(), static_cast<std::size_t>(shape.length));
        EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 6), hexBytes("A56735313130"));
        EXPECT_EQ(frame[6], shape.length - 7);
        EXPECT_EQ(frame[7], shape.group);
        EXPECT_EQ(frame[8], shape.item == -1 ? form.CommandArg : shape.item);

        // The device answers 35 82 group item; the engine must take that as this code's reply.
        const std::string reply = "3582" + hex2(frame[7]) + hex2(frame[8]);
        // The built reply must start with this code's table entry. attachAcknowledgingDevice
        // answers with these same bytes: 35 82, then frame[7] and frame[8].
        const auto& acks = acknowledgements();
        const auto ack = std::find_if(acks.begin(), acks.end(), [&](const auto& a) { return a.code == code; });
        ASSERT_NE(ack, acks.end());
        EXPECT_TRUE(reply.starts_with(ack->reply)) << reply << " vs " << ack->reply;
    }
}

// The frame's value of a slider parameter, as its codec encodes the position.
int encoded(const Parameter& p, int position)
{
    switch (p.codec) {
    case Codec::EffectRatio:
        return encodeEffectRatio(position);
    case Codec::HighCut:
        return encodeHighCut(position);
    case Codec::MusicKey:
        return encodeMusicKey(position);
    case Codec::SwitchingTime:
        return encodeSwitchingTime(position);
    // Codes with no special codec send the slider position unchanged.
    default:
        return position;
    }
}

int indexOf(std::string_view control)
{
    // Reads the member number from a control name: Text7(3) gives 3, since stoi stops at the
    // closing bracket. A name without a bracket is member 0.
    const std::size_t open = control.find('(');
    return open == std::string_view::npos ? 0 : std::stoi(std::string(control.substr(open + 1)));
}

// Whatever a frame reads, the slider or the text beside it, every position of every slider
// (and every key) written through the catalogue reaches the wire as its codec's value.
TEST_F(ParamFramesTest, EveryPositionSetThroughTheCatalogueIsSentAsItsCodecEncodesIt)
{
    int checked = 0;
    for (const Parameter& p : parameters()) {
        if (!p.text || p.code == 0) continue; // the buttons, lists and check boxes
        SCOPED_TRACE(std::string(p.control));
        // CommandArg and CommandIndex come from the row, so codes that take their item or member
        // from them read this row's own control.
        form.CommandArg = p.item;
        form.CommandIndex = indexOf(p.control);
        for (int v = p.min; v <= p.max; ++v) {
            setValue(form, p, v);
            const Bytes frame = buildFrame(form, p.code);
            ASSERT_GE(frame.size(), 10u);
            // An 11-byte frame holds a 16-bit value at bytes 9 and 10, high byte first, so 00 32
            // reads as 50. Shorter frames hold one byte at 9.
            const int sent = frame.size() == 11 ? frame[9] * 256 + frame[10] : frame[9];
            ASSERT_EQ(sent, encoded(p, v)) << "position " << v << " shown as " << p.text(form).text();
        }
        ++checked;
    }
    EXPECT_EQ(checked, 40); // every slider, and the key
}

// The slider and its value box can disagree (a crossover above 250 or an echo or reverb low cut
// above 472 keeps its old text), so it matters which of the two each code reads.
TEST_F(ParamFramesTest, EachCodeReadsTheSliderOrTheValueBoxItsRowNames)
{
    // The codes that read the slider; every other slider code reads its value box.
    const std::set<int> fromSlider = {3, 21, 42, 45, 51, 55, 78, 98};
    std::set<int> seen;
    for (const Parameter& p : parameters()) {
        if (!p.slider || p.code == 0) continue;
        SCOPED_TRACE(std::string(p.control));
        form.CommandArg = p.item;
        form.CommandIndex = indexOf(p.control);
        setValue(form, p, p.max);       // the box shows the top of the range ...
        p.slider(form).setValue(p.min); // ... the slider stands at the bottom
        // With the box at p.max and the slider at p.min, the value sent shows which of the two the
        // code read.
        const Bytes frame = buildFrame(form, p.code);
        ASSERT_GE(frame.size(), 10u);
        const int sent = frame.size() == 11 ? frame[9] * 256 + frame[10] : frame[9];
        const bool slider = fromSlider.contains(p.code);
        EXPECT_EQ(sent, encoded(p, slider ? p.min : p.max)) << (slider ? "reads the slider" : "reads the box");
        if (slider) seen.insert(p.code);
    }
    // seen must equal the set, so every listed code was met in the catalogue and none of them is
    // stale.
    EXPECT_EQ(seen, fromSlider);
}

TEST_F(ParamFramesTest, EveryBandOfEveryGroupIsSentFromItsBandSlider)
{
    for (const EqGroup& g : eqGroups()) {
        SCOPED_TRACE(std::string(g.name));
        const auto bands = g.bands(form);
        // Every band first gets the same ordinary values, so only the last band's odd values in
        // the frame can show that it read the band CommandIndex names.
        for (std::size_t m = 0; m < bands.size(); ++m) bands[m].setVal(1000, 0, 1);
        // The unrounded F decides: 301.9 Hz is code 205, 302 Hz would be 206.
        bands.back().setVal(301.9, -0.3, 10.4);
        // This is the device band of the last member: a group starting at device band 3 with four
        // members gives 6.
        form.CommandIndex = g.firstDeviceBand + static_cast<int>(bands.size()) - 1;
        const Bytes frame = buildFrame(form, g.bandCode);
        ASSERT_EQ(frame.size(), 14u);
        EXPECT_EQ(Bytes(frame.begin() + 9, frame.end()),
                  (Bytes{static_cast<std::uint8_t>(form.CommandIndex), 0x68, 0x75, 0x00, 0xCD}));
    }
}

TEST_F(ParamFramesTest, ArgumentAndIndexCodesCarryWhatTheHandlerStored)
{
    // These codes carry CommandArg at byte 9 whatever CommandIndex is; 127, 0 and 3 cover both
    // ends and an ordinary value.
    for (int code : {5, 53, 56, 22, 28, 34, 38, 47, 63, 64, 67}) {
        SCOPED_TRACE(code);
        for (int arg : {127, 0, 3}) {
            form.CommandArg = arg;
            form.CommandIndex = 1;
            EXPECT_EQ(buildFrame(form, code).at(9), arg);
        }
    }
    // Codes 37 and 46 carry CommandIndex at byte 9 instead, so the CommandArg of 127 must not
    // appear.
    for (int code : {37, 46}) {
        SCOPED_TRACE(code);
        form.CommandArg = 127;
        form.CommandIndex = 3;
        EXPECT_EQ(buildFrame(form, code).at(9), 3);
    }
}

} // namespace
} // namespace zeltra::testing
