#include "presets/BulkFrame.h"

#include "form/Form1.h"
#include "link/Frame.h"
#include "params/Catalogue.h"
#include "params/Codecs.h"
#include "params/Numbers.h"
#include "presets/PresetLines.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zeltra {

namespace {

// How a row turns its control into bytes. The text rules read the value box of the slider the
// row names: that text, not the slider, is what the processor gets when the two disagree.
enum class Rule {
    Bands,         // `count` band records of the EQ group, from member `band` on, 4 bytes each
    BandQ,         // the parts of one band record, where another position splits it
    BandGain,      //
    BandFrequency, // (two bytes)
    Value,         // the slider's position
    Ratio,         // 100 minus the slider's position
    Number,        // num(value box)
    Quarter,       // num(value box) / 4
    Tenfold,       // num(value box) x 10
    HighCut,       // num(value box) in kHz less 4 kHz, in 10 Hz steps; two bytes
    Word,          // the slider's position, two bytes
    Phase,         // 7F when the caption reads as a number other than 0
    ExactPhase,    // 00 only for the caption "0" itself
    Selected,      // the selected list entry, 0 when none
};

struct Row {
    std::size_t at;
    Rule rule;
    std::string_view source; // a control of the catalogue; for the band rules an EQ group
    int band = 0;
    int count = 1;
};

using enum Rule;

// Ascending positions, 7 to 216.
constexpr Row Table[] = {
    {7, Bands, "microphone", 0, 12},
    // The microphone phase sits inside the thirteenth band's record.
    {55, BandQ, "microphone", 12},
    {56, BandGain, "microphone", 12},
    {57, Phase, "Command3"},
    {58, BandFrequency, "microphone", 12},
    {60, Value, "MdSlide1(0)"},
    {61, Bands, "music", 0, 11},
    {105, Phase, "Command4"},
    {106, Value, "ySlide1(0)"},
    {107, Value, "ySlide1(1)"},
    {108, Value, "ySlide1(2)"},
    {109, Bands, "subwoofer", 0, 2},
    {117, Number, "ctSlide4(0)"}, // Text12(0)
    {118, Value, "ctSlide4(1)"},
    {119, Phase, "Command2"},
    {120, Bands, "centre", 0, 3},
    {132, Number, "ctSlide2(0)"}, // Text11(0)
    {133, Number, "ctSlide2(1)"}, // Text11(1)
    {134, Number, "ctSlide2(2)"}, // Text11(2)
    {135, Phase, "Command14"},
    {136, Bands, "echo", 0, 3},
    {148, HighCut, "HcSlide1(3)"}, // Text7(3)
    {150, Word, "HcSlide1(2)"},
    {152, ExactPhase, "Command5"},
    {153, Quarter, "HcSlide1(1)"}, // Text7(1)
    {154, Number, "HcSlide1(0)"},  // Text7(0)
    {155, Selected, "List1"},
    {156, Bands, "reverb", 0, 4},
    {172, HighCut, "ReSlide2(3)"}, // Text9(3)
    {174, Word, "ReSlide2(2)"},
    {176, Phase, "Command6"},
    {177, Number, "ReSlide2(0)"},  // Text9(0)
    {178, Tenfold, "ReSlide2(1)"}, // Text9(1)
    {179, Selected, "List2"},
    {180, Ratio, "ctSlide1(1)"},
    {181, Number, "ctSlide1(0)"}, // Text8(0)
    {182, Bands, "surround", 0, 3},
    {194, Phase, "Command15"},
    {195, Number, "ctSlide3(0)"}, // Text10(0)
    {196, Number, "ctSlide3(1)"}, // Text10(1)
    {197, Number, "ctSlide3(2)"}, // Text10(2)
    {198, Number, "ctSlide3(3)"}, // Text10(3)
    {199, Value, "ctSlide10(0)"},
    // The subwoofer's last three bands sit apart from its first two (109).
    {200, Bands, "subwoofer", 2, 3},
    {212, Value, "ctSlide4(2)"},
    {213, Value, "ctSlide2(3)"},
    {214, Value, "ctSlide3(4)"},
    {215, Quarter, "HcSlide1(5)"}, // Text7(5)
    {216, Number, "HcSlide1(4)"},  // Text7(4)
};

constexpr std::size_t width(const Row& row)
{
    switch (row.rule) {
    case Bands:
        return 4 * static_cast<std::size_t>(row.count);
    case BandFrequency:
    case HighCut:
    case Word:
        return 2;
    default:
        return 1;
    }
}

// Every position after the count belongs to exactly one row, so a frame never goes out with a
// byte left at 0 by a gap in the table or written twice by an overlap.
constexpr bool rowsTileTheFrame()
{
    std::size_t next = FrameHeader.size() + 1;
    for (const Row& row : Table) {
        if (row.at != next) return false;
        next += width(row);
    }
    return next == BulkFrameSize;
}
static_assert(rowsTileTheFrame());

// A number that fits the field goes out as it is, even past its control's range. One that does
// not fit (a preset file may carry any number) is held inside the control's range instead:
// holding it at the field's own ends would send something the control could never show.
long long limited(long long x, long long lo, long long hi, long long top)
{
    if (x >= 0 && x <= top) return x;
    return std::clamp(std::clamp(x, lo, std::max(lo, hi)), 0LL, top);
}

std::uint8_t byteWithin(long long x, long long lo, long long hi)
{
    return static_cast<std::uint8_t>(limited(x, lo, hi, 255));
}

void putWord(Bytes& frame, std::size_t at, long long value)
{
    splitWord(static_cast<std::uint16_t>(value), frame[at], frame[at + 1]);
}

// The device knows no Q above 15 and no gain beyond 12 dB either way; a band slider that a
// preset file filled without limits is sent at the nearer end of those.
std::uint8_t qByte(const ucSlider& band)
{
    return static_cast<std::uint8_t>(
        std::clamp(nearest(band.Q() * 10), nearest(ucSlider::MinQ * 10), nearest(ucSlider::MaxQ * 10)));
}

std::uint8_t gainByte(const ucSlider& band)
{
    return static_cast<std::uint8_t>(std::clamp(nearest((band.db() + 12) * 10), nearest((ucSlider::MinDB + 12) * 10),
                                                nearest((ucSlider::MaxDB + 12) * 10)));
}

// Unlike a band frame, the code is taken from F in whole hertz and every group, the subwoofer
// too, reaches 20000 Hz.
void putFrequency(Bytes& frame, std::size_t at, const ucSlider& band)
{
    const long long hz = nearest(band.F());
    if (hz > static_cast<long long>(FrequencyLimit)) return; // no code: the bytes stay 0
    encodeFrequencyCodeWhole(static_cast<std::int16_t>(std::max(hz, 0LL)), frame[at], frame[at + 1]);
}

void putBand(Bytes& frame, std::size_t at, const ucSlider& band)
{
    frame[at] = qByte(band);
    frame[at + 1] = gainByte(band);
    putFrequency(frame, at + 2, band);
}

const EqGroup* groupNamed(std::string_view name)
{
    const std::span<const EqGroup> groups = eqGroups();
    const auto it = std::ranges::find(groups, name, &EqGroup::name);
    return it == groups.end() ? nullptr : &*it;
}

void fillBands(const Form1& form, const Row& row, Bytes& frame)
{
    const EqGroup* group = groupNamed(row.source);
    assert(group != nullptr);
    if (group == nullptr) return;
    const std::span<const ucSlider> bands = group->bands(form);
    assert(static_cast<std::size_t>(row.band + row.count) <= bands.size());
    if (static_cast<std::size_t>(row.band + row.count) > bands.size()) return;
    const ucSlider& first = bands[static_cast<std::size_t>(row.band)];

    switch (row.rule) {
    case BandQ:
        frame[row.at] = qByte(first);
        return;
    case BandGain:
        frame[row.at] = gainByte(first);
        return;
    case BandFrequency:
        putFrequency(frame, row.at, first);
        return;
    default:
        for (int b = 0; b < row.count; ++b)
            putBand(frame, row.at + 4 * static_cast<std::size_t>(b), bands[static_cast<std::size_t>(row.band + b)]);
        return;
    }
}

// A byte taken from the value box, held inside the range its slider has now when it does not fit.
std::uint8_t textByte(const Form1& form, const Parameter& p, double factor)
{
    const Slider& slider = p.slider(form);
    return byteWithin(nearest(Val(p.text(form).text()) * factor), slider.min(), slider.max());
}

void fillValue(const Form1& form, const Row& row, Bytes& frame)
{
    const Parameter* p = findParameter(row.source);
    assert(p != nullptr);
    if (p == nullptr) return;
    std::uint8_t& out = frame[row.at];

    switch (row.rule) {
    case Value: {
        const Slider& s = p->slider(form);
        out = byteWithin(s.value(), s.min(), s.max());
        return;
    }
    case Ratio: {
        const Slider& s = p->slider(form);
        out = byteWithin(100LL - s.value(), 100LL - s.max(), 100LL - s.min());
        return;
    }
    case Number:
        out = textByte(form, *p, 1);
        return;
    case Quarter:
        out = textByte(form, *p, 0.25);
        return;
    case Tenfold:
        out = textByte(form, *p, 10);
        return;
    case HighCut: {
        const Slider& s = p->slider(form);
        const long long d = nearest((Val(p->text(form).text()) - 4) * 100);
        // Below 4 kHz there is nothing to send but the lowest setting.
        putWord(frame, row.at, d < 0 ? 0 : limited(d, s.min() - 400LL, s.max() - 400LL, 65535));
        return;
    }
    case Word: {
        const Slider& s = p->slider(form);
        putWord(frame, row.at, limited(s.value(), s.min(), s.max(), 65535));
        return;
    }
    case Phase:
        // A caption that is no number reads as 0, the in-phase state.
        out = encodeSwitch(Val(p->button(form).caption()) != 0);
        return;
    case ExactPhase:
        out = encodeSwitch(p->button(form).caption() != "0");
        return;
    case Selected: {
        const int entry = p->list(form).selectedIndex();
        out = entry < 0 ? 0 : byteWithin(entry, p->min, p->max);
        return;
    }
    default:
        return;
    }
}

std::vector<BulkField> makeFields()
{
    std::vector<BulkField> fields;
    for (const Row& row : Table) {
        if (row.rule == Bands || row.rule == BandQ || row.rule == BandGain || row.rule == BandFrequency) {
            const EqGroup* group = groupNamed(row.source);
            assert(group != nullptr);
            const auto band = [&](int b, std::size_t at, std::size_t size, BandValue value, const char* part) {
                fields.push_back({at, size, std::string(group->bandsControl) + "(" + std::to_string(b) + ")." + part,
                                  group->presetLine + 3 * b + static_cast<int>(value)});
            };
            if (row.rule == BandQ) band(row.band, row.at, 1, BandValue::Q, "Q");
            if (row.rule == BandGain) band(row.band, row.at, 1, BandValue::Gain, "db");
            if (row.rule == BandFrequency) band(row.band, row.at, 2, BandValue::F, "F");
            if (row.rule != Bands) continue;
            for (int b = row.band; b < row.band + row.count; ++b) {
                const std::size_t at = row.at + 4 * static_cast<std::size_t>(b - row.band);
                band(b, at, 1, BandValue::Q, "Q");
                band(b, at + 1, 1, BandValue::Gain, "db");
                band(b, at + 2, 2, BandValue::F, "F");
            }
            continue;
        }
        const Parameter* p = findParameter(row.source);
        assert(p != nullptr);
        const bool sendsText = row.rule == Number || row.rule == Quarter || row.rule == Tenfold || row.rule == HighCut;
        fields.push_back({row.at, width(row), std::string(p->control),
                          sendsText && p->presetTextLine != 0 ? p->presetTextLine : p->presetLine});
    }
    return fields;
}

} // namespace

std::span<const BulkField> bulkFrameFields()
{
    static const std::vector<BulkField> fields = makeFields();
    return fields;
}

Bytes buildBulkFrame(const Form1& form)
{
    Bytes frame(BulkFrameSize, 0);
    std::ranges::copy(FrameHeader, frame.begin());
    frame[FrameHeader.size()] = static_cast<std::uint8_t>(BulkFrameSize - FrameHeader.size() - 1);
    for (const Row& row : Table) {
        switch (row.rule) {
        case Bands:
        case BandQ:
        case BandGain:
        case BandFrequency:
            fillBands(form, row, frame);
            break;
        default:
            fillValue(form, row, frame);
            break;
        }
    }
    return frame;
}

} // namespace zeltra
