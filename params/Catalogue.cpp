/*
 * Holds the parameter catalogue and the seven EQ groups as constant tables, plus the functions
 * that read them. Each Table entry ties a value to the Form1 controls that hold it, along with its
 * range, start, codec, command code, data-block field and preset-file lines. findParameter and
 * eqGroupOfCode search these tables in order and return pointers into them. Because the tables are
 * static, those pointers stay valid for the whole run. setValue and valueOf convert between one
 * integer value and whichever controls an entry names, so callers never touch the controls
 * directly.
 */
#include "params/Catalogue.h"

#include "params/Codecs.h"
#include "params/Numbers.h"

#include <algorithm>
#include <array>

namespace zeltra {

namespace {

// ---- Value-box displays ----------------------------------------------------------------

template <std::string (*Text)(int)> std::optional<std::string> always(int position) { return Text(position); }
// Shows the raw position as decimal text, for sliders whose value box shows the position itself:
// 37 becomes "37".
std::string plainNumber(int position) { return std::to_string(position); }

// always<F> adapts a plain string-returning formatter to the display signature, which returns an
// optional. Displays built this way never return nothing, so setValue always rewrites the value
// box for these sliders. cutFrequencyText and crossoverText are put into the table without this
// wrapper, so they must already have the optional-returning signature themselves.
constexpr auto Number = &always<plainNumber>;
constexpr auto LowCut = &always<lowCutText>;
constexpr auto Percent = &always<percentText>;
constexpr auto EchoTime = &always<echoTimeText>;
constexpr auto ReverbDelay = &always<reverbDelayText>;
constexpr auto ReverbTime = &always<reverbTimeText>;
constexpr auto HighCutKHz = &always<highCutText>;
constexpr auto SubLowCut = &always<subwooferLowCutText>;
constexpr auto MaxVolume = &always<maxVolumeText>;
constexpr auto Key = &always<musicKeyText>;
constexpr auto Seconds = &always<switchingTimeText>;
constexpr auto Balance = &always<balanceText>;
// Ratio is the display of ctSlide1(1), whose codec EffectRatio sends 100 - position rather than
// the position.
constexpr auto Ratio = &always<effectRatioText>;

// ---- Button states ---------------------------------------------------------------------

constexpr std::string_view PhaseStates[] = {"0", "180"};
// Index 0 is the inactive caption and index 1 the active one, which the Switch codec sends as
// 0x7F. Command11 starts at 1, so its start caption is entry 1.
constexpr std::string_view ModeStates[] = {"手动", "自动"};
// Used by Command12, which likewise starts at state 1 and so shows entry 1.
constexpr std::string_view InitStates[] = {"关", "开"};
// Used by Command13, whose min is 1. setValue maps value - min to an index: value 1 gives "BGM"
// and value 3 gives "VCR". valueOf maps back by adding min.
constexpr std::string_view InputStates[] = {"BGM", "AUX", "VCR"};

// ---- The catalogue -----------------------------------------------------------------------

using enum Codec;

// The order here is the order parameters() hands out. Control names must be unique, because
// findParameter returns the first match. Several entries share one code (12, 25, 31, 76); the
// first three are told apart by item, and the five lock flags all use code 76. Size-2 block fields
// (the Position16 and HighCut entries) occupy byte and byte + 1. presetLine 0 keeps an entry out
// of the preset file. A missing presetTextLine means only the position is stored, as for
// ctSlide2(3), ctSlide3(4) and ctSlide4(2). Text5 has no slider, so its key lives only in the text
// box.
constexpr Parameter Table[] = {
    // Microphone.
    {.control = "MdSlide1(0)", .slider = ref<&Form1::MdSlide1, 0>(), .text = ref<&Form1::MdTxt, 0>(),
     .textControl = "MdTxt(0)",
     .max = 155, .startText = "20", .display = LowCut, .code = 3, .block = {0x0A, 4},
     .presetLine = 42, .presetTextLine = 41},
    {.control = "Command3", .button = ref<&Form1::Command3>(), .max = 1, .start = 1, .startText = "180",
     .codec = Switch, .states = PhaseStates, .code = 53, .block = {0x09, 4}, .presetLine = 43},
    {.control = "Check1", .check = ref<&Form1::Check1>(), .max = 1, .codec = Flag, .code = 5,
     .block = {0x0A, 5}},

    // Music.
    {.control = "ctSlide10(0)", .slider = ref<&Form1::ctSlide10, 0>(), .text = ref<&Form1::Text19, 0>(),
     .textControl = "Text19(0)",
     .max = 155, .startText = "20", .display = LowCut, .code = 98, .block = {0x12, 6},
     .presetLine = 85, .presetTextLine = 84},
    {.control = "Command4", .button = ref<&Form1::Command4>(), .max = 1, .startText = "0", .codec = Switch,
     .states = PhaseStates, .code = 56, .block = {0x12, 7}, .presetLine = 83},
    {.control = "Text5", .text = ref<&Form1::Text5>(),
     .textControl = "Text5", .min = -6, .max = 6, .startText = "0",
     .codec = MusicKey, .display = Key, .code = 72, .block = {0x13, 2}},
    {.control = "ySlide1(0)", .slider = ref<&Form1::ySlide1, 0>(), .text = ref<&Form1::Text3, 0>(),
     .textControl = "Text3(0)",
     .max = 80, .startText = "0", .display = Number, .code = 12, .item = 3, .block = {0x13, 3},
     .presetLine = 78, .presetTextLine = 77},
    {.control = "ySlide1(1)", .slider = ref<&Form1::ySlide1, 1>(), .text = ref<&Form1::Text3, 1>(),
     .textControl = "Text3(1)",
     .max = 80, .startText = "0", .display = Number, .code = 12, .item = 4, .block = {0x13, 4},
     .presetLine = 80, .presetTextLine = 79},
    {.control = "ySlide1(2)", .slider = ref<&Form1::ySlide1, 2>(), .text = ref<&Form1::Text3, 2>(),
     .textControl = "Text3(2)",
     .max = 80, .startText = "0", .display = Number, .code = 12, .item = 5, .block = {0x13, 5},
     .presetLine = 82, .presetTextLine = 81},
    {.control = "YpSlide1", .slider = ref<&Form1::YpSlide1>(), .text = ref<&Form1::Text4>(),
     .textControl = "Text4", .max = 100,
     .start = 50, .startText = "LR 50%", .display = Balance, .code = 55, .block = {0x27, 7}},

    // Echo.
    {.control = "List1", .list = ref<&Form1::List1>(), .max = 3, .start = -1, .codec = Selector, .code = 46,
     .block = {0x1C, 5}, .presetLine = 144},
    {.control = "HcSlide1(0)", .slider = ref<&Form1::HcSlide1, 0>(), .text = ref<&Form1::Text7, 0>(),
     .textControl = "Text7(0)",
     .max = 100, .startText = "0%", .display = Percent, .code = 49, .block = {0x1C, 4},
     .presetLine = 132, .presetTextLine = 131},
    {.control = "HcSlide1(1)", .slider = ref<&Form1::HcSlide1, 1>(), .text = ref<&Form1::Text7, 1>(),
     .textControl = "Text7(1)",
     .max = 100, .startText = "0ms", .display = EchoTime, .code = 50, .block = {0x1C, 3},
     .presetLine = 134, .presetTextLine = 133},
    {.control = "HcSlide1(4)", .slider = ref<&Form1::HcSlide1, 4>(), .text = ref<&Form1::Text7, 4>(),
     .textControl = "Text7(4)",
     .max = 100, .startText = "0%", .display = Percent, .code = 54, .block = {0x14, 3},
     .presetLine = 140, .presetTextLine = 139},
    {.control = "HcSlide1(5)", .slider = ref<&Form1::HcSlide1, 5>(), .text = ref<&Form1::Text7, 5>(),
     .textControl = "Text7(5)",
     .max = 100, .startText = "0ms", .display = EchoTime, .code = 57, .block = {0x14, 2},
     .presetLine = 142, .presetTextLine = 141},
    {.control = "HcSlide1(2)", .slider = ref<&Form1::HcSlide1, 2>(), .text = ref<&Form1::Text7, 2>(),
     .textControl = "Text7(2)",
     .max = 472, .startText = "20HZ", .codec = Position16, .display = cutFrequencyText, .code = 51,
     .block = {0x1B, 6, 2}, .presetLine = 136, .presetTextLine = 135},
    {.control = "HcSlide1(3)", .slider = ref<&Form1::HcSlide1, 3>(), .text = ref<&Form1::Text7, 3>(),
     .textControl = "Text7(3)",
     .min = 400, .max = 1800, .start = 400, .startText = "4KHZ", .codec = HighCut, .display = HighCutKHz,
     .code = 52, .block = {0x1B, 4, 2}, .presetLine = 138, .presetTextLine = 137},
    {.control = "Command5", .button = ref<&Form1::Command5>(), .max = 1, .startText = "0", .codec = Switch,
     .states = PhaseStates, .code = 47, .block = {0x1C, 2}, .presetLine = 143},

    // Reverb.
    {.control = "List2", .list = ref<&Form1::List2>(), .max = 7, .start = -1, .codec = Selector, .code = 37,
     .block = {0x20, 5}, .presetLine = 166},
    {.control = "ReSlide2(0)", .slider = ref<&Form1::ReSlide2, 0>(), .text = ref<&Form1::Text9, 0>(),
     .textControl = "Text9(0)",
     .max = 100, .startText = "0ms", .display = ReverbDelay, .code = 40, .block = {0x20, 3},
     .presetLine = 158, .presetTextLine = 157},
    {.control = "ReSlide2(1)", .slider = ref<&Form1::ReSlide2, 1>(), .text = ref<&Form1::Text9, 1>(),
     .textControl = "Text9(1)",
     .max = 100, .startText = "0s", .display = ReverbTime, .code = 41, .block = {0x20, 4},
     .presetLine = 160, .presetTextLine = 159},
    {.control = "ReSlide2(2)", .slider = ref<&Form1::ReSlide2, 2>(), .text = ref<&Form1::Text9, 2>(),
     .textControl = "Text9(2)",
     .max = 472, .startText = "20HZ", .codec = Position16, .display = cutFrequencyText, .code = 42,
     .block = {0x1F, 6, 2}, .presetLine = 162, .presetTextLine = 161},
    {.control = "ReSlide2(3)", .slider = ref<&Form1::ReSlide2, 3>(), .text = ref<&Form1::Text9, 3>(),
     .textControl = "Text9(3)",
     .min = 400, .max = 1800, .start = 400, .startText = "4KHZ", .codec = HighCut, .display = HighCutKHz,
     .code = 43, .block = {0x1F, 4, 2}, .presetLine = 164, .presetTextLine = 163},
    {.control = "Command6", .button = ref<&Form1::Command6>(), .max = 1, .startText = "0", .codec = Switch,
     .states = PhaseStates, .code = 38, .block = {0x20, 2}, .presetLine = 165},

    // Effect level.
    {.control = "ctSlide1(1)", .slider = ref<&Form1::ctSlide1, 1>(), .text = ref<&Form1::Text8, 1>(),
     .textControl = "Text8(1)",
     .max = 100, .startText = "混响 100%", .codec = EffectRatio, .display = Ratio, .code = 45,
     .block = {0x20, 6}, .presetLine = 170, .presetTextLine = 169},
    {.control = "ctSlide1(0)", .slider = ref<&Form1::ctSlide1, 0>(), .text = ref<&Form1::Text8, 0>(),
     .textControl = "Text8(0)",
     .max = 50, .startText = "0", .display = Number, .code = 44, .block = {0x20, 7}, .presetLine = 168,
     .presetTextLine = 167},

    // Centre.
    {.control = "ctSlide2(3)", .slider = ref<&Form1::ctSlide2, 3>(), .text = ref<&Form1::Text11, 3>(),
     .textControl = "Text11(3)",
     .max = 80, .startText = "0", .display = Number, .code = 25, .item = 6, .block = {0x17, 6},
     .presetLine = 190},
    {.control = "ctSlide2(0)", .slider = ref<&Form1::ctSlide2, 0>(), .text = ref<&Form1::Text11, 0>(),
     .textControl = "Text11(0)",
     .max = 80, .startText = "0", .display = Number, .code = 25, .item = 2, .block = {0x18, 5},
     .presetLine = 116, .presetTextLine = 115},
    {.control = "ctSlide2(1)", .slider = ref<&Form1::ctSlide2, 1>(), .text = ref<&Form1::Text11, 1>(),
     .textControl = "Text11(1)",
     .max = 80, .startText = "0", .display = Number, .code = 25, .item = 3, .block = {0x18, 6},
     .presetLine = 118, .presetTextLine = 117},
    {.control = "ctSlide2(2)", .slider = ref<&Form1::ctSlide2, 2>(), .text = ref<&Form1::Text11, 2>(),
     .textControl = "Text11(2)",
     .max = 80, .startText = "0", .display = Number, .code = 25, .item = 4, .block = {0x18, 7},
     .presetLine = 120, .presetTextLine = 119},
    {.control = "Command14", .button = ref<&Form1::Command14>(), .max = 1, .startText = "0",
     .codec = Switch, .states = PhaseStates, .code = 28, .block = {0x19, 2}, .presetLine = 121},

    // Surround.
    {.control = "ctSlide3(0)", .slider = ref<&Form1::ctSlide3, 0>(), .text = ref<&Form1::Text10, 0>(),
     .textControl = "Text10(0)",
     .max = 80, .startText = "0", .display = Number, .code = 31, .item = 2, .block = {0x23, 3},
     .presetLine = 181, .presetTextLine = 180},
    {.control = "ctSlide3(1)", .slider = ref<&Form1::ctSlide3, 1>(), .text = ref<&Form1::Text10, 1>(),
     .textControl = "Text10(1)",
     .max = 80, .startText = "0", .display = Number, .code = 31, .item = 3, .block = {0x23, 4},
     .presetLine = 183, .presetTextLine = 182},
    {.control = "ctSlide3(2)", .slider = ref<&Form1::ctSlide3, 2>(), .text = ref<&Form1::Text10, 2>(),
     .textControl = "Text10(2)",
     .max = 80, .startText = "0", .display = Number, .code = 31, .item = 4, .block = {0x23, 5},
     .presetLine = 185, .presetTextLine = 184},
    {.control = "ctSlide3(3)", .slider = ref<&Form1::ctSlide3, 3>(), .text = ref<&Form1::Text10, 3>(),
     .textControl = "Text10(3)",
     .max = 100, .startText = "0", .display = Number, .code = 31, .item = 6, .block = {0x23, 6},
     .presetLine = 187, .presetTextLine = 186},
    {.control = "ctSlide3(4)", .slider = ref<&Form1::ctSlide3, 4>(), .text = ref<&Form1::Text10, 4>(),
     .textControl = "Text10(4)",
     .max = 80, .startText = "0", .display = Number, .code = 31, .item = 7, .block = {0x23, 7},
     .presetLine = 191},
    {.control = "Command15", .button = ref<&Form1::Command15>(), .max = 1, .startText = "0",
     .codec = Switch, .states = PhaseStates, .code = 34, .block = {0x23, 2}, .presetLine = 188},

    // Subwoofer.
    {.control = "ctSlide4(0)", .slider = ref<&Form1::ctSlide4, 0>(), .text = ref<&Form1::Text12, 0>(),
     .textControl = "Text12(0)",
     .max = 80, .startText = "0", .display = Number, .code = 20, .block = {0x15, 6}, .presetLine = 102,
     .presetTextLine = 101},
    {.control = "ctSlide4(1)", .slider = ref<&Form1::ctSlide4, 1>(), .text = ref<&Form1::Text12, 1>(),
     .textControl = "Text12(1)",
     .max = 250, .startText = "20HZ", .display = crossoverText, .code = 21, .block = {0x15, 7},
     .presetLine = 104, .presetTextLine = 103},
    {.control = "ctSlide4(2)", .slider = ref<&Form1::ctSlide4, 2>(), .text = ref<&Form1::Text12, 2>(),
     .textControl = "Text12(2)",
     .max = 100, .startText = "20", .display = SubLowCut, .code = 78, .block = {0x17, 7},
     .presetLine = 189},
    {.control = "Command2", .button = ref<&Form1::Command2>(), .max = 1, .startText = "0", .codec = Switch,
     .states = PhaseStates, .code = 22, .block = {0x16, 2}, .presetLine = 105},

    // Volume settings.
    {.control = "ctSlide5", .slider = ref<&Form1::ctSlide5>(), .text = ref<&Form1::Text13>(),
     .textControl = "Text13", .max = 30,
     .start = 30, .startText = "80", .display = MaxVolume, .code = 59, .block = {0x27, 4}},
    {.control = "ctSlide6", .slider = ref<&Form1::ctSlide6>(), .text = ref<&Form1::Text14>(),
     .textControl = "Text14", .max = 80,
     .startText = "0", .display = Number, .code = 60, .block = {0x26, 2}},
    {.control = "ctSlide7", .slider = ref<&Form1::ctSlide7>(), .text = ref<&Form1::Text15>(),
     .textControl = "Text15", .max = 30,
     .start = 30, .startText = "80", .display = MaxVolume, .code = 61, .block = {0x26, 3}},
    {.control = "ctSlide8", .slider = ref<&Form1::ctSlide8>(), .text = ref<&Form1::Text16>(),
     .textControl = "Text16", .max = 80,
     .startText = "0", .display = Number, .code = 62, .block = {0x26, 4}},
    {.control = "ctSlide9", .slider = ref<&Form1::ctSlide9>(), .text = ref<&Form1::Text17>(),
     .textControl = "Text17", .max = 80,
     .startText = "0", .display = Number, .code = 66, .block = {0x26, 7}},
    {.control = "ctSlide11", .slider = ref<&Form1::ctSlide11>(), .text = ref<&Form1::Text21>(),
     .textControl = "Text21", .max = 50,
     .start = 50, .startText = "50", .display = Number, .code = 77, .block = {0x27, 8}},
    {.control = "VScroll3", .slider = ref<&Form1::VScroll3>(), .text = ref<&Form1::Text18>(),
     .textControl = "Text18", .min = 1,
     .max = 8, .start = 1, .startText = "1s", .codec = SwitchingTime, .display = Seconds, .code = 69,
     .block = {0x27, 3}},
    {.control = "Command11", .button = ref<&Form1::Command11>(), .max = 1, .start = 1, .startText = "自动",
     .codec = Switch, .states = ModeStates, .code = 67, .block = {0x27, 2}},
    {.control = "Command12", .button = ref<&Form1::Command12>(), .max = 1, .start = 1, .startText = "开",
     .codec = Switch, .states = InitStates, .code = 64, .block = {0x26, 6}},

    // Bar above the pages.
    {.control = "Command13", .button = ref<&Form1::Command13>(), .min = 1, .max = 3, .start = 1,
     .startText = "BGM", .codec = Selector, .states = InputStates, .code = 63, .block = {0x26, 5}},
    {.control = "M_VSlide1", .slider = ref<&Form1::M_VSlide1>(), .text = ref<&Form1::M_Vtxt>(),
     .textControl = "M_Vtxt", .max = 80,
     .startText = "0", .display = Number, .code = 8, .block = {0x27, 5}},
    {.control = "Yvslide1", .slider = ref<&Form1::Yvslide1>(), .text = ref<&Form1::Text2>(),
     .textControl = "Text2", .max = 80,
     .startText = "0", .display = Number, .code = 10, .block = {0x27, 6}},

    // Panel-lock flags, all sent together by one frame.
    {.control = "Check2(0)", .check = ref<&Form1::Check2, 0>(), .max = 1, .codec = Flag, .code = 76,
     .block = {0x26, 8}},
    {.control = "Check2(1)", .check = ref<&Form1::Check2, 1>(), .max = 1, .codec = Flag, .code = 76,
     .block = {0x26, 9}},
    {.control = "Check2(2)", .check = ref<&Form1::Check2, 2>(), .max = 1, .codec = Flag, .code = 76,
     .block = {0x26, 10}},
    {.control = "Check2(3)", .check = ref<&Form1::Check2, 3>(), .max = 1, .codec = Flag, .code = 76,
     .block = {0x26, 11}},
    {.control = "Check2(4)", .check = ref<&Form1::Check2, 4>(), .max = 1, .codec = Flag, .code = 76,
     .block = {0x26, 12}},
};

// ---- EQ groups -------------------------------------------------------------------------

constexpr int MicrophoneBlocks[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};
// Each list, like MicrophoneBlocks above it, names the data blocks of one group. A block can carry
// catalogue parameters as well: 0x0A is a microphone block and also holds MdSlide1(0) and Check1,
// and 0x14 is a subwoofer block that also holds HcSlide1(4) and HcSlide1(5). Blocks 0x13, 0x20,
// 0x23, 0x26 and 0x27 belong to no group.
constexpr int MusicBlocks[] = {0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12};
constexpr int SubwooferBlocks[] = {0x14, 0x15, 0x24, 0x25};
constexpr int CentreBlocks[] = {0x16, 0x17, 0x18};
constexpr int EchoBlocks[] = {0x19, 0x1A, 0x1B};
constexpr int ReverbBlocks[] = {0x1C, 0x1D, 0x1E, 0x1F};
constexpr int SurroundBlocks[] = {0x21, 0x22};

constexpr EqGroup Groups[] = {
    {"microphone", all<&Form1::ucSlider1>(), "ucSlider1", ref<&Form1::ucEQLine1>(),
     2, 0, FrequencyLimit, ref<&Form1::Command1>(), "Command1", 73,
     MicrophoneBlocks, 2},
    {"music", all<&Form1::ucSlider2>(), "ucSlider2", ref<&Form1::ucEQLine2>(),
     9, 0, FrequencyLimit, ref<&Form1::Command16>(), "Command16", 74, MusicBlocks, 44},
    {"subwoofer", all<&Form1::ucSlider6>(), "ucSlider6", ref<&Form1::ucEQLine11>(),
     19, 0, SubwooferFrequencyLimit, ref<&Form1::Command22>(), "Command22", 58,
     SubwooferBlocks, 86},
    {"centre", all<&Form1::ucSlider4>(), "ucSlider4", ref<&Form1::ucEQLine4>(),
     24, 0, FrequencyLimit, ref<&Form1::Command23>(), "Command23", 13, CentreBlocks,
     106},
    {"echo", all<&Form1::ucSlider3>(), "ucSlider3", ref<&Form1::ucEQLine3>(),
     36, 0, FrequencyLimit, ref<&Form1::Command20>(), "Command20", 7, EchoBlocks, 122},
    {"reverb", all<&Form1::ucSlider7>(), "ucSlider7", ref<&Form1::ucEQLine6>(),
     17, 3, FrequencyLimit, ref<&Form1::Command21>(), "Command21", 6, ReverbBlocks,
     145},
    {"surround", all<&Form1::ucSlider5>(), "ucSlider5", ref<&Form1::ucEQLine5>(),
     30, 0, FrequencyLimit, ref<&Form1::Command24>(), "Command24", 14,
     SurroundBlocks, 171},
};

} // namespace

// Returns a view of the static table itself, so callers get no copy and the span never dangles.
std::span<const Parameter> parameters() { return Table; }

// Linear search by exact text, including the index in parentheses. "HcSlide1(3)" matches, but
// "HcSlide1" alone matches nothing and gives null.
const Parameter* findParameter(std::string_view control)
{
    const auto it = std::find_if(std::begin(Table), std::end(Table),
                                 [&](const Parameter& p) { return p.control == control; });
    return it == std::end(Table) ? nullptr : &*it;
}

// Writes every control reference the entry has, not just the first, which is how a slider and its
// value box are updated together.
void setValue(Form1& form, const Parameter& p, int value)
{
    if (p.slider) p.slider(form).setValue(value);
    // An entry with a text box but no display leaves the box untouched. Text5 has no slider, so
    // this branch alone writes the music key's text through musicKeyText.
    if (p.text && p.display) {
        // A display that returns nothing keeps the box's current text.
        if (std::optional<std::string> shown = p.display(value)) p.text(form).setText(*shown);
    }
    if (p.button) {
        // The state index is value - min. For Command13, value 2 gives index 1, "AUX". A value
        // outside the states leaves the caption as it was and raises no error.
        const int state = value - p.min;
        if (state >= 0 && state < static_cast<int>(p.states.size()))
            p.button(form).setCaption(std::string(p.states[static_cast<std::size_t>(state)]));
    }
    // The index is passed on as given; the header allows -1 for a list with no entry selected.
    if (p.list) p.list(form).setSelectedIndex(value);
    // Any nonzero value ticks the box.
    if (p.check) p.check(form).setChecked(value != 0);
}

// The checks run in a fixed order and the first present reference wins. A slider's position is
// therefore read ahead of its value box, and the text branch is reached only by entries without a
// slider, such as Text5.
int valueOf(const Form1& form, const Parameter& p)
{
    if (p.slider) return p.slider(form).value();
    // The number Val reads is clamped to -32768..32767 before rounding and the int cast, so absurd
    // text in the box cannot overflow. Text "-3" gives -3.
    if (p.text) return static_cast<int>(nearest(std::clamp(Val(p.text(form).text()), -32768.0, 32767.0)));
    if (p.button) {
        const std::string& caption = p.button(form).caption();
        // The caption is compared against each state name. An unknown caption counts as index 0,
        // so for Command13 a caption "XYZ" yields min, which is 1.
        const auto it = std::find(p.states.begin(), p.states.end(), caption);
        return p.min + (it == p.states.end() ? 0 : static_cast<int>(it - p.states.begin()));
    }
    // Returns the list's own selected index, -1 when nothing is selected.
    if (p.list) return p.list(form).selectedIndex();
    if (p.check) return p.check(form).checked() ? 1 : 0;
    // Reached only by an entry with no control reference at all.
    return 0;
}

// Like parameters(), this is a view of static data and has a fixed length of seven.
std::span<const EqGroup> eqGroups() { return Groups; }

// Linear search through Groups; an unknown code gives null.
const EqGroup* eqGroupOfCode(int bandCode)
{
    const auto it = std::find_if(std::begin(Groups), std::end(Groups),
                                 [&](const EqGroup& g) { return g.bandCode == bandCode; });
    // A non-null result points into the static Groups array and stays valid for the program's
    // life.
    return it == std::end(Groups) ? nullptr : &*it;
}

} // namespace zeltra
