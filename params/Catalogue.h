#pragma once

// The processor's parameter set as data: every parameter with the control of Form1 that holds
// it, its range, start, codec, command code, data-block field and preset-file line. The window's
// controls are the store; this table only says where each value lives and how it travels, so
// that the load, the preset file, the bulk frame and the command frames read the same facts.

#include "form/Form1.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace zeltra {

// ---- Typed references to Form1's controls --------------------------------------------------

// One control of Form1 (a plain member or one member of a control array).
template <class C> struct ControlRef {
    C& (*get)(Form1&) = nullptr;
    const C& (*cget)(const Form1&) = nullptr;

    explicit operator bool() const { return get != nullptr; }
    C& operator()(Form1& form) const { return get(form); }
    const C& operator()(const Form1& form) const { return cget(form); }
};

// A whole control array of Form1, for members chosen at run time (a band by CommandIndex).
template <class C> struct ArrayRef {
    std::span<C> (*get)(Form1&) = nullptr;
    std::span<const C> (*cget)(const Form1&) = nullptr;
    std::size_t size = 0; // the array's fixed length, known without a form

    explicit operator bool() const { return get != nullptr; }
    std::span<C> operator()(Form1& form) const { return get(form); }
    std::span<const C> operator()(const Form1& form) const { return cget(form); }
};

namespace detail {
template <class T> struct ArrayTraits {
    static constexpr bool isArray = false;
    using Element = T;
};
template <class T, std::size_t N> struct ArrayTraits<std::array<T, N>> {
    static constexpr bool isArray = true;
    static constexpr std::size_t size = N;
    using Element = T;
};
template <auto Member> using MemberType = std::remove_cvref_t<decltype(std::declval<Form1&>().*Member)>;
} // namespace detail

// ref<&Form1::HcSlide1, 3>() is HcSlide1(3); ref<&Form1::Text13>() a plain control.
template <auto Member, std::size_t Index = 0> constexpr auto ref()
{
    using Traits = detail::ArrayTraits<detail::MemberType<Member>>;
    using C = typename Traits::Element;
    if constexpr (Traits::isArray) {
        static_assert(Index < Traits::size, "no such member of the control array");
        return ControlRef<C>{[](Form1& f) -> C& { return (f.*Member)[Index]; },
                             [](const Form1& f) -> const C& { return (f.*Member)[Index]; }};
    } else {
        static_assert(Index == 0, "not a control array");
        return ControlRef<C>{[](Form1& f) -> C& { return f.*Member; },
                             [](const Form1& f) -> const C& { return f.*Member; }};
    }
}

// all<&Form1::ucSlider7>() is the whole array.
template <auto Member> constexpr auto all()
{
    using Traits = detail::ArrayTraits<detail::MemberType<Member>>;
    static_assert(Traits::isArray, "not a control array");
    using C = typename Traits::Element;
    return ArrayRef<C>{[](Form1& f) { return std::span<C>(f.*Member); },
                       [](const Form1& f) { return std::span<const C>(f.*Member); }, Traits::size};
}

// ---- Parameters ------------------------------------------------------------------------

// How a parameter's value becomes its wire byte(s) (the value codecs).
enum class Codec {
    Position,      // slider position, one byte
    Position16,    // slider position, two bytes (echo and reverb low cut)
    EffectRatio,   // 100 - position
    HighCut,       // position - 400, two bytes
    MusicKey,      // key + 7
    SwitchingTime, // seconds - 1
    Switch,        // two-state button: 0x7F is the active state (states[1])
    Flag,          // check box: 0x00 is the inactive state
    Selector,      // list entry or input: its number
};

// Where a data block carries the value: byte 0 is 0x10, byte 1 the block number.
struct BlockField {
    int block = 0;
    int byte = 0;
    int size = 1;
};

struct Parameter {
    std::string_view control{}; // the control's name with its index: "HcSlide1(3)"
    // Exactly one of these holds the value; a slider has its value box in `text` as well,
    // and the music key is held by the text box alone.
    ControlRef<Slider> slider{};
    ControlRef<TextBox> text{};
    std::string_view textControl{}; // the value box's name: "Text7(3)"
    ControlRef<Button> button{};
    ControlRef<ListBox> list{};
    ControlRef<CheckBox> check{};
    int min = 0; // positions, key, seconds, list entries or state numbers
    int max = 0;
    int start = 0;              // -1 for a list with no entry selected
    std::string_view startText{}; // the value box's text or the button's caption at start
    Codec codec = Codec::Position;
    // The value box's text for a position; nothing: the box keeps the text it had. Null for
    // controls without a value box.
    std::optional<std::string> (*display)(int) = nullptr;
    // Captions of a two-state button (inactive, active) or of the input selector (numbers
    // min..max).
    std::span<const std::string_view> states{};
    int code = 0;  // the CommandCode that sends it (0: none of its own)
    int item = -1; // for the codes whose item is CommandArg: that item; else -1
    BlockField block{};
    int presetLine = 0;     // the value's line in the preset file; 0: not in the file
    int presetTextLine = 0; // the value box's line; 0: the file does not hold the text
};

// Every parameter except the EQ bands, in the order of the catalogue's tables.
std::span<const Parameter> parameters();
// The parameter held by the named control ("HcSlide1(3)", "Command3"); null if none.
const Parameter* findParameter(std::string_view control);

// Writes a parameter's value into its control: a slider's position together with its value
// box's display (the way every writer of a slider keeps the two together), the music key's
// text, a button's caption for its state number, a list's entry, a check box's tick (0 or 1).
// The value is taken as given; staying inside the range is the caller's matter.
void setValue(Form1& form, const Parameter& parameter, int value);
// The value the control holds now, in the same terms: a position, the key Val reads from the
// text, a state number (a caption that is none of the states counts as `min`), the selected
// entry (-1 for none), 1 or 0 for a check box.
int valueOf(const Form1& form, const Parameter& parameter);

// ---- EQ groups --------------------------------------------------------------------------

struct EqGroup {
    std::string_view name;
    ArrayRef<ucSlider> bands;
    std::string_view bandsControl; // the band sliders' array name: "ucSlider1"
    ControlRef<ucEQLine> graph;    // the graph the band sliders follow
    int bandCode;             // one band per frame
    int firstDeviceBand;      // the device's number of member 0 (reverb EQ: 3)
    double frequencyLimit;    // the highest F the band frame encodes
    ControlRef<Button> reset; // its "REST" button
    std::string_view resetControl; // that button's name: "Command1"
    int resetCode;
    std::span<const int> blocks;
    int presetLine; // line of band 0's gain; band b at presetLine + 3b (db, Q, F)
};

// The seven equalisers: microphone, music, subwoofer, centre, echo, reverb, surround.
std::span<const EqGroup> eqGroups();
// The group whose band frame has this code; null if none.
const EqGroup* eqGroupOfCode(int bandCode);

} // namespace zeltra
