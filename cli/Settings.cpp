/*
 * Turns one NAME=VALUE of `zeltra set` into a Setting, checked against the form's controls as they
 * stand, and replays a Setting as user actions. Resolver splits the text at the first '=' and
 * picks a path by the name. A dotted name is a band value, and a catalogue parameter goes by its
 * control kind; after those come the extra buttons, the groups' reset buttons and the Ybcnd keys.
 * Each path fills s_ or returns a refusal line. applyStep takes one user action per step number
 * and returns false when none is left. settingReached tells whether a switch or check box already
 * shows what was asked.
 */
#include "cli/Settings.h"

#include "params/Numbers.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <optional>

namespace zeltra::cli {

namespace {

using Kind = Setting::Kind;

// A key on the band slider's thumb that is not an arrow steps nothing: the gain its box shows
// is handed to the graph as it stands.
constexpr int KeyEnter = 13;

// Buttons the catalogue does not hold because they carry no parameter of their own: the
// switch between the echo and reverb EQ graphs and the lock panel's OK. The key buttons
// Ybcnd(0..12) and the groups' REST buttons are found by their arrays below.
struct ExtraButton {
    std::string_view name;
    ControlRef<Button> button;
};
constexpr ExtraButton ExtraButtons[] = {
    {"Command17", ref<&Form1::Command17>()},
    {"Command25", ref<&Form1::Command25>()},
};

// An optional leading + is dropped and the rest must parse whole: "+450" gives 450 and "-3" gives
// -3, while "", "+", "4.5", "45x" and a number beyond int give nothing.
std::optional<int> wholeNumber(std::string_view text)
{
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// "Ybcnd(9)" -> 9 when name is the array's name followed by an index in parentheses.
std::optional<int> indexIn(std::string_view name, std::string_view array)
{
    // The shortest match is the array's name, "(", one digit and ")": "Ybcnd(9)" has 8 characters
    // against the array's 5.
    if (name.size() < array.size() + 3 || name.substr(0, array.size()) != array) return std::nullopt;
    name.remove_prefix(array.size());
    if (name.front() != '(' || name.back() != ')') return std::nullopt;
    const std::string_view digits = name.substr(1, name.size() - 2);
    // Digits only, so "Ybcnd(-1)" and "Ybcnd(+1)" are refused though wholeNumber would take a
    // sign.
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return wholeNumber(digits);
}

// A text as a person may type it: without blanks (spaces, tabs, the ideographic space) and with
// Latin letters in lower case. Other characters, Chinese among them, stay as they are.
std::string folded(std::string_view text)
{
    // U+3000 as its three UTF-8 bytes; other bytes, including those of other multi-byte
    // characters, pass through unchanged.
    constexpr std::string_view IdeographicSpace = "\u3000";
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\t') continue;
        if (text.substr(i, IdeographicSpace.size()) == IdeographicSpace) {
            i += IdeographicSpace.size() - 1;
            continue;
        }
        // Only A to Z are lowered: "Ein Aus" folds to "einaus".
        out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
}

// "ON", " on" and "O n" all match "on".
bool sameWord(std::string_view typed, std::string_view word) { return folded(typed) == folded(word); }

// The entry the value names: the one it equals, or else the only one it equals but for blanks
// and the case of Latin letters; -1 for none, -2 when several do.
template <class Entries> int entryNamed(const Entries& entries, std::string_view value)
{
    // An exact match wins at once, even when other entries match loosely; entries "Low" and "low "
    // with value "LOW" give -2, with "low " give 1.
    int found = -1;
    for (std::size_t i = 0; i < std::size(entries); ++i)
        if (std::string_view(entries[i]) == value) return static_cast<int>(i);
    for (std::size_t i = 0; i < std::size(entries); ++i) {
        if (!sameWord(value, entries[i])) continue;
        if (found >= 0) return -2;
        found = static_cast<int>(i);
    }
    return found;
}

std::string joined(const std::vector<std::string>& items, std::string_view lastSeparator)
{
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Commas between items and lastSeparator before the last: {"a","b","c"} with " or " gives
        // "a, b or c"; one item stands alone.
        if (i > 0) out += i + 1 == items.size() ? std::string(lastSeparator) : std::string(", ");
        out += items[i];
    }
    return out;
}

// Used once per text: text_ and value_ view the caller's text, which must outlive resolve(), and
// s_ collects the Setting field by field as the checks pass.
class Resolver {
public:
    Resolver(const Form1& form, std::string_view text) : form_(form), text_(text) {}

    std::variant<Setting, std::string> resolve()
    {
        const std::size_t eq = text_.find('=');
        // No '=' or nothing before it; an empty value gets through here and is judged by the
        // control's kind.
        if (eq == std::string_view::npos || eq == 0)
            return "\"" + std::string(text_) + "\" is not NAME=VALUE (HcSlide1(3)=450, say)";
        s_.text = std::string(text_);
        s_.name = std::string(text_.substr(0, eq));
        // Split at the first '=', so the value may contain more '='.
        value_ = text_.substr(eq + 1);

        // Any dot in the name sends it to band(), before the catalogue is searched.
        if (s_.name.find('.') != std::string::npos) return band();
        // The first control accessor the parameter has decides its kind; one with none is refused
        // as moved only by the key buttons.
        if (const Parameter* p = findParameter(s_.name)) {
            s_.parameter = p;
            if (p->slider) return slider();
            if (p->list) return list();
            if (p->check) return check();
            if (p->button) return button();
            return refuse("is changed by its key buttons Ybcnd(0) to Ybcnd(12), not directly");
        }
        for (const ExtraButton& extra : ExtraButtons)
            if (extra.name == s_.name) return click(extra.button, {}, 0);
        for (const EqGroup& group : eqGroups())
            if (group.resetControl == s_.name) return click(group.reset, {}, 0);
        // The index must be inside Ybcnd as it is now; a too-high index gets the general refusal
        // below.
        if (const std::optional<int> i = indexIn(s_.name, "Ybcnd"); i && *i < static_cast<int>(form_.Ybcnd.size()))
            return click({}, all<&Form1::Ybcnd>(), *i);
        return "\"" + s_.name +
               "\" is no control the command line can change; name it as the window does: "
               "HcSlide1(3)=450, M_VSlide1=40, List1=2, Check1=on, Command3=180, Ybcnd(9)=click, "
               "ucSlider1(4).F=1000";
    }

private:
    std::string refuse(const std::string& takes) const { return s_.text + ": " + s_.name + " " + takes; }

    std::variant<Setting, std::string> slider()
    {
        const Slider& control = s_.parameter->slider(form_);
        const std::string takes = "takes a whole number from " + std::to_string(control.min()) + " to " +
                                  std::to_string(control.max());
        const std::optional<int> v = wholeNumber(value_);
        // With min 0 and max 500, "450" and "+450" pass and "501" is refused.
        if (!v || *v < control.min() || *v > control.max()) return refuse(takes);
        s_.kind = Kind::Slider;
        s_.number = *v;
        return s_;
    }

    std::variant<Setting, std::string> list()
    {
        const std::vector<std::string>& items = s_.parameter->list(form_).items();
        const int last = static_cast<int>(items.size()) - 1;
        s_.kind = Kind::List;
        // An index is tried before the entry texts, so with entries that are digits "2" means
        // index 2, not the entry reading "2".
        if (const std::optional<int> v = wholeNumber(value_); v && *v >= 0 && *v <= last) {
            s_.number = *v;
            return s_;
        }
        const int entry = entryNamed(items, value_);
        if (entry < 0) {
            const std::string takes =
                "takes an entry's index from 0 to " + std::to_string(last) + " or its text: " + joined(items, ", ");
            // -2 says the loose match was ambiguous before listing what the list takes.
            return refuse(entry == -2 ? "has more than one entry like \"" + std::string(value_) + "\"; it " + takes
                                      : takes);
        }
        s_.number = entry;
        return s_;
    }

    std::variant<Setting, std::string> check()
    {
        if (!sameWord(value_, "on") && !sameWord(value_, "off")) return refuse("takes on or off");
        s_.kind = Kind::Check;
        s_.number = sameWord(value_, "on") ? 1 : 0;
        return s_;
    }

    std::variant<Setting, std::string> button()
    {
        // "click" is tried before the state names, so it means one plain click even if a state
        // were named so.
        if (sameWord(value_, "click")) return click(s_.parameter->button, {}, 0);
        // A state is kept as the caption to reach, not as a number of clicks: applyStep clicks
        // until the button shows it.
        const int state = entryNamed(s_.parameter->states, value_);
        if (state < 0) {
            std::vector<std::string> states(s_.parameter->states.begin(), s_.parameter->states.end());
            states.push_back("click");
            return refuse("takes " + joined(states, " or "));
        }
        s_.kind = Kind::Switch;
        s_.caption = std::string(s_.parameter->states[static_cast<std::size_t>(state)]);
        return s_;
    }

    // Shared by the catalogue buttons and the outside ones: a single button, or an array and an
    // index in it.
    std::variant<Setting, std::string> click(ControlRef<Button> single, ArrayRef<Button> array, int index)
    {
        if (!sameWord(value_, "click")) return refuse("takes click");
        s_.kind = Kind::Click;
        s_.button = single;
        s_.buttons = array;
        s_.buttonIndex = index;
        return s_;
    }

    std::variant<Setting, std::string> band()
    {
        // Split at the last dot: "ucSlider1(4).F" gives slider "ucSlider1(4)" and part "F".
        const std::size_t dot = s_.name.rfind('.');
        const std::string_view slider = std::string_view(s_.name).substr(0, dot);
        const std::string_view part = std::string_view(s_.name).substr(dot + 1);
        for (const EqGroup& group : eqGroups()) {
            const std::optional<int> i = indexIn(slider, group.bandsControl);
            if (!i) continue;
            // An index at or past the group's band count ends the search, leaving s_.group as it
            // was.
            if (*i >= static_cast<int>(group.bands.size)) break;
            s_.group = &group;
            s_.band = *i;
        }
        // Part names are case-sensitive: "f" or "DB" is refused, and gain is "db".
        if (!s_.group || (part != "F" && part != "Q" && part != "db"))
            return "\"" + s_.name + "\" is no band value; a band slider's values are named " +
                   "ucSlider1(4).F, ucSlider1(4).Q and ucSlider1(4).db";

        double low = ucSlider::MinDB, high = ucSlider::MaxDB;
        std::string what = "a gain in dB";
        s_.part = BandValue::Gain;
        if (part == "F") {
            s_.part = BandValue::F;
            low = ucSlider::MinF;
            // Above its group's limit a band frame cannot carry the frequency (the subwoofer).
            high = std::min(ucSlider::MaxF, s_.group->frequencyLimit);
            what = "a frequency in Hz";
        } else if (part == "Q") {
            s_.part = BandValue::Q;
            low = ucSlider::MinQ;
            high = ucSlider::MaxQ;
            what = "a Q";
        }
        const std::optional<double> v = parseEqValue(value_);
        // Both bounds are inclusive.
        if (!v || *v < low || *v > high)
            return refuse("takes " + what + " from " + shortest(low) + " to " + shortest(high));
        s_.kind = Kind::Band;
        s_.real = *v;
        return s_;
    }

    const Form1& form_;
    std::string_view text_;
    std::string_view value_;
    Setting s_;
};

// The array index was checked against the array's size when the setting was resolved.
Button& clickedButton(Form1& form, const Setting& s)
{
    if (s.button) return s.button(form);
    return s.buttons(form)[static_cast<std::size_t>(s.buttonIndex)];
}

} // namespace

std::variant<Setting, std::string> resolveSetting(const Form1& form, std::string_view text)
{
    return Resolver(form, text).resolve();
}

// Every kind but Switch acts only at step 0, so a caller looping over steps takes one action; a
// check box already as asked takes none, and step 0 returns false.
bool applyStep(Form1& form, const Setting& s, int step)
{
    switch (s.kind) {
    case Kind::Slider:
        if (step > 0) return false;
        s.parameter->slider(form).userSetValue(s.number);
        return true;
    case Kind::List:
        if (step > 0) return false;
        s.parameter->list(form).userSelect(s.number);
        return true;
    case Kind::Check: {
        CheckBox& box = s.parameter->check(form);
        if (step > 0 || box.checked() == (s.number != 0)) return false;
        box.userClick();
        return true;
    }
    case Kind::Switch:
        // Every state is one click further on; a caption that is none of them is one more.
        if (settingReached(form, s) || step > static_cast<int>(s.parameter->states.size())) return false;
        s.parameter->button(form).userClick();
        return true;
    case Kind::Click:
        if (step > 0) return false;
        clickedButton(form, s).userClick();
        return true;
    case Kind::Band: {
        if (step > 0) return false;
        ucSlider& band = s.group->bands(form)[static_cast<std::size_t>(s.band)];
        switch (s.part) {
        case BandValue::F:
            // Frequency and Q are typed into the band's box as text and entered, as a user would.
            band.userTypeF(formatEqValue(s.real));
            band.userEnterF();
            break;
        case BandValue::Q:
            band.userTypeQ(formatEqValue(s.real));
            band.userEnterQ();
            break;
        case BandValue::Gain:
            // The gain is put on the slider, then Enter on the thumb hands it to the graph
            // unstepped.
            band.setDb(s.real);
            band.userKeyOnThumb(KeyEnter);
            break;
        }
        return true;
    }
    }
    return false;
}

// Only Switch and Check have a state to compare; other kinds count as reached.
bool settingReached(const Form1& form, const Setting& s)
{
    switch (s.kind) {
    case Kind::Switch: return s.parameter->button(form).caption() == s.caption;
    case Kind::Check: return s.parameter->check(form).checked() == (s.number != 0);
    default: return true;
    }
}

} // namespace zeltra::cli
