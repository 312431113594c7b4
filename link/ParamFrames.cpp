/*
 * Builds parameter frames from two constant tables, BandTable for equaliser bands and ValueTable
 * for single values. buildParamFrame scans BandTable, then ValueTable, and hands the first row
 * with the code to buildBand or buildValue, which read the form's controls and fields as they are
 * now. buildValue asks sourceValue for the number, picks the item byte, then lays the frame out by
 * the row's shape. Every number is rounded and held inside the byte or 16-bit range before it is
 * written. An empty result means no frame.
 */
#include "link/ParamFrames.h"

#include "link/Frame.h"
#include "params/Codecs.h"
#include "params/Numbers.h"

#include <algorithm>
#include <optional>

namespace zeltra {

namespace {

// Codes 36 and 17 share group 0x07; the sliders a band frame reads come from eqGroupOfCode for the
// code, not from this table.
constexpr BandFrame BandTable[] = {
    {2, 0x02}, {9, 0x03}, {19, 0x04}, {24, 0x05}, {30, 0x06}, {36, 0x07}, {17, 0x07},
};

using enum FrameShape;
using enum FrameSource;

// Fields a row leaves out take their defaults (Byte shape, Zero source, offset 0, factor 1), so a
// row with only code, group and item sends a 10-byte frame whose value is 0. Worked rows: code 43
// with text 6.5 gives (6.5 - 4) * 100 = 250, sent as a word; code 59 with text 55 gives 55 - 50 =
// 5. A code listed twice would only ever use its first row.
constexpr ValueFrame ValueTable[] = {
    // Microphone.
    {.code = 3, .group = 0x02, .item = 0x02, .source = Position, .slider = ref<&Form1::MdSlide1, 0>()},
    {.code = 5, .group = 0x02, .item = 0x0A, .source = Arg},
    {.code = 8, .group = 0x02, .item = 0x07, .source = Text, .text = ref<&Form1::M_Vtxt>()},
    {.code = 53, .group = 0x02, .item = 0x08, .source = Arg},
    {.code = 73, .group = 0x02, .item = 0x09},
    // Music.
    {.code = 10, .group = 0x03, .item = 0x02, .source = Text, .text = ref<&Form1::Text2>()},
    {.code = 12, .group = 0x03, .item = ItemFromArg, .source = IndexedText, .texts = all<&Form1::Text3>()},
    {.code = 55, .group = 0x03, .item = 0x0A, .source = Position, .slider = ref<&Form1::YpSlide1>()},
    {.code = 56, .group = 0x03, .item = 0x0B, .source = Arg},
    {.code = 72, .group = 0x03, .item = 0x0C, .source = Text, .text = ref<&Form1::Text5>(), .offset = 7},
    {.code = 74, .group = 0x03, .item = 0x0D},
    {.code = 98, .group = 0x03, .item = 0x0E, .source = Position, .slider = ref<&Form1::ctSlide10, 0>()},
    // Subwoofer.
    {.code = 20, .group = 0x04, .item = 0x02, .source = Text, .text = ref<&Form1::Text12, 0>()},
    {.code = 21, .group = 0x04, .item = 0x03, .source = Position, .slider = ref<&Form1::ctSlide4, 1>()},
    {.code = 22, .group = 0x04, .item = 0x04, .source = Arg},
    {.code = 78, .group = 0x04, .item = 0x05, .source = Position, .slider = ref<&Form1::ctSlide4, 2>()},
    {.code = 58, .group = 0x04, .item = 0x06},
    // Centre.
    {.code = 25, .group = 0x05, .item = ItemFromArg, .source = IndexedText, .texts = all<&Form1::Text11>()},
    {.code = 28, .group = 0x05, .item = 0x05, .source = Arg},
    {.code = 13, .group = 0x05, .item = 0x07},
    // Surround.
    {.code = 31, .group = 0x06, .item = ItemFromArg, .source = IndexedText, .texts = all<&Form1::Text10>()},
    {.code = 34, .group = 0x06, .item = 0x05, .source = Arg},
    {.code = 14, .group = 0x06, .item = 0x08},
    // Echo and reverb.
    {.code = 37, .group = 0x07, .item = 0x02, .source = Index},
    {.code = 38, .group = 0x07, .item = 0x03, .source = Arg},
    {.code = 40, .group = 0x07, .item = 0x04, .source = Text, .text = ref<&Form1::Text9, 0>()},
    {.code = 41, .group = 0x07, .item = 0x05, .source = Text, .text = ref<&Form1::Text9, 1>(), .factor = 10},
    {.code = 42, .group = 0x07, .item = 0x06, .shape = Word, .source = Position,
     .slider = ref<&Form1::ReSlide2, 2>()},
    {.code = 43, .group = 0x07, .item = 0x07, .shape = Word, .source = Text, .text = ref<&Form1::Text9, 3>(),
     .offset = -4, .factor = 100},
    {.code = 44, .group = 0x07, .item = 0x08, .source = Text, .text = ref<&Form1::Text8, 0>()},
    {.code = 45, .group = 0x07, .item = 0x09, .source = FromHundred, .slider = ref<&Form1::ctSlide1, 1>()},
    {.code = 46, .group = 0x07, .item = 0x0A, .source = Index},
    {.code = 47, .group = 0x07, .item = 0x0B, .source = Arg},
    {.code = 49, .group = 0x07, .item = 0x0C, .source = Text, .text = ref<&Form1::Text7, 0>()},
    {.code = 50, .group = 0x07, .item = 0x0D, .source = Text, .text = ref<&Form1::Text7, 1>(), .factor = 0.25},
    {.code = 51, .group = 0x07, .item = 0x0E, .shape = Word, .source = Position,
     .slider = ref<&Form1::HcSlide1, 2>()},
    {.code = 52, .group = 0x07, .item = 0x0F, .shape = Word, .source = Text, .text = ref<&Form1::Text7, 3>(),
     .offset = -4, .factor = 100},
    {.code = 57, .group = 0x07, .item = 0x10, .source = Text, .text = ref<&Form1::Text7, 5>(), .factor = 0.25},
    {.code = 54, .group = 0x07, .item = 0x11, .source = Text, .text = ref<&Form1::Text7, 4>()},
    {.code = 6, .group = 0x07, .item = 0x12},
    {.code = 7, .group = 0x07, .item = 0x13},
    // Volume settings, input, initialisation.
    {.code = 59, .group = 0x08, .item = 0x01, .source = Text, .text = ref<&Form1::Text13>(), .offset = -50},
    {.code = 60, .group = 0x08, .item = 0x02, .source = Text, .text = ref<&Form1::Text14>()},
    {.code = 61, .group = 0x08, .item = 0x03, .source = Text, .text = ref<&Form1::Text15>(), .offset = -50},
    {.code = 62, .group = 0x08, .item = 0x04, .source = Text, .text = ref<&Form1::Text16>()},
    {.code = 63, .group = 0x08, .item = 0x05, .source = Arg},
    {.code = 64, .group = 0x08, .item = 0x06, .source = Arg},
    {.code = 66, .group = 0x08, .item = 0x07, .source = Text, .text = ref<&Form1::Text17>()},
    {.code = 67, .group = 0x08, .item = 0x08, .source = Arg},
    {.code = 69, .group = 0x08, .item = 0x09, .source = Text, .text = ref<&Form1::Text18>(), .offset = -1},
    {.code = 77, .group = 0x08, .item = 0x0A, .source = Text, .text = ref<&Form1::Text21>()},
    // Memory slot and panel lock.
    {.code = 70, .group = 0x12, .item = 0, .shape = ItemValue, .source = Slot},
    {.code = 76, .group = 0x08, .item = 0x0C, .shape = Lock, .source = LockFlags},
};

// Rounds to the nearest integer (halves to even) and holds the result inside 0..top; also keeps
// a huge or non-numeric value away from the integer conversion.
int clampedNearest(double x, int top)
{
    // The negated test also catches NaN, so NaN and negatives give 0; with top 255, 300 gives 255
    // before any conversion to int happens.
    if (!(x > 0)) return 0;
    if (x > top) return top;
    return static_cast<int>(nearest(x));
}

// A negative CommandIndex or CommandArg passed through here becomes 0 instead of wrapping to a
// large byte.
std::uint8_t byteOf(double x) { return static_cast<std::uint8_t>(clampedNearest(x, 255)); }

Bytes buildBand(const Form1& form, const BandFrame& frame)
{
    // A band code with no EQ group gives an empty frame, as does an index outside that group's
    // sliders.
    const EqGroup* group = eqGroupOfCode(frame.code);
    if (group == nullptr) return {};
    const std::span<const ucSlider> bands = group->bands(form);
    // CommandIndex is the device's band number; with firstDeviceBand 10, a CommandIndex of 12
    // picks the group's third slider, and 9 gives member -1 and no frame.
    const int member = form.CommandIndex - group->firstDeviceBand;
    if (member < 0 || member >= static_cast<int>(bands.size())) return {};
    const ucSlider& band = bands[static_cast<std::size_t>(member)];

    // 14 bytes, so makeFrame writes a count of 7 and item 01; byte 9 repeats the device band
    // number, followed by Q, gain and the two frequency bytes.
    Bytes f = makeFrame(14, frame.group, 0x01);
    f[9] = byteOf(form.CommandIndex);
    f[10] = encodeQ(band.Q());
    f[11] = encodeGain(band.db());
    // Above the group's limit (the subwoofer stops at 400 Hz) the two bytes stay 00 00.
    encodeFrequencyCode(band.F(), f[12], f[13], group->frequencyLimit);
    return f;
}

// The number a value frame carries, before rounding; nothing when its source is out of reach.
std::optional<double> sourceValue(const Form1& form, const ValueFrame& frame)
{
    // Each case returns a value that is not yet rounded; buildValue rounds and clamps it for the
    // frame's shape.
    switch (frame.source) {
    case Zero:
        return 0.0;
    case Arg:
        return form.CommandArg;
    case Index:
        return form.CommandIndex;
    case Position:
        return frame.slider(form).value();
    case FromHundred:
        // A slider at 30 gives 70.
        return 100 - frame.slider(form).value();
    case Text:
        // Offset is added before the factor: code 41 with text 1.5 gives 1.5 * 10 = 15, and code
        // 69 with text 1 gives 0.
        return (Val(frame.text(form).text()) + frame.offset) * frame.factor;
    case IndexedText: {
        const std::span<const TextBox> texts = frame.texts(form);
        // An index outside the row's text boxes means no frame, not a read past the array.
        if (form.CommandIndex < 0 || form.CommandIndex >= static_cast<int>(texts.size())) return std::nullopt;
        const TextBox& text = texts[static_cast<std::size_t>(form.CommandIndex)];
        return (Val(text.text()) + frame.offset) * frame.factor;
    }
    case Slot:
        return Val(form.SlotText);
    case LockFlags:
        // LockFlags yields 0 only so that buildValue goes on; the Lock shape copies the flags
        // itself and ignores this value.
        return 0.0;
    }
    // Reached only for a source value outside the enumerators.
    return std::nullopt;
}

Bytes buildValue(const Form1& form, const ValueFrame& frame)
{
    const std::optional<double> value = sourceValue(form, frame);
    if (!value) return {};
    // Codes 12, 25 and 31 take their item from CommandArg, held inside 0..255; every other row
    // uses its fixed item.
    const std::uint8_t item =
        frame.item == ItemFromArg ? byteOf(form.CommandArg) : static_cast<std::uint8_t>(frame.item);

    switch (frame.shape) {
    case Byte: {
        Bytes f = makeFrame(10, frame.group, item);
        f[9] = byteOf(*value);
        return f;
    }
    case Word: {
        Bytes f = makeFrame(11, frame.group, item);
        // The value is held inside 0..65535 before the cast, so 70000 goes out as 65535 rather
        // than wrapping.
        splitWord(static_cast<std::uint16_t>(clampedNearest(*value, 65535)), f[9], f[10]);
        return f;
    }
    case ItemValue:
        // The rounded value becomes the item byte and the frame ends there; code 70 with slot text
        // 3 gives a 9-byte frame whose item is 3.
        return makeFrame(9, frame.group, byteOf(*value));
    case Lock: {
        Bytes f = makeFrame(14, frame.group, item);
        // Bytes 9 to 13 hold the flags, so LockFlags must not have more than five entries; unused
        // bytes stay 0.
        std::copy(form.LockFlags.begin(), form.LockFlags.end(), f.begin() + 9);
        return f;
    }
    }
    // Reached only for a shape outside the enumerators.
    return {};
}

} // namespace

std::span<const BandFrame> bandFrames() { return BandTable; }
std::span<const ValueFrame> valueFrames() { return ValueTable; }

bool isParamCode(int code)
{
    // Checks BandTable and then ValueTable for any row with the code.
    return std::ranges::any_of(BandTable, [&](const BandFrame& f) { return f.code == code; }) ||
           std::ranges::any_of(ValueTable, [&](const ValueFrame& f) { return f.code == code; });
}

Bytes buildParamFrame(const Form1& form, int code)
{
    // BandTable comes first, so a code in both tables builds a band frame.
    for (const BandFrame& frame : BandTable)
        if (frame.code == code) return buildBand(form, frame);
    for (const ValueFrame& frame : ValueTable)
        if (frame.code == code) return buildValue(form, frame);
    return {};
}

} // namespace zeltra
