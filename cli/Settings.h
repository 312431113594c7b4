#pragma once

#include "params/Catalogue.h"
#include "presets/PresetLines.h"

#include <string>
#include <string_view>
#include <variant>

namespace zeltra::cli {

// One NAME=VALUE of `zeltra set`: a control as the window names it, and the user's edit that
// gives it the value.
struct Setting {
    enum class Kind {
        Slider, // a slider's position
        List,   // a list's entry, by index
        Check,  // a check box ticked (1) or not (0)
        Switch, // a button whose caption is its state: clicked until it shows `caption`
        Click,  // a button clicked once
        Band,   // a band slider's frequency, Q or gain
    };

    std::string text; // NAME=VALUE as given
    std::string name;
    Kind kind = Kind::Click;
    const Parameter* parameter = nullptr; // every kind but Band and the buttons outside the catalogue
    ArrayRef<Button> buttons{};           // Click of a button outside the catalogue: the array
    ControlRef<Button> button{};          // ... or the single button
    int buttonIndex = 0;
    const EqGroup* group = nullptr; // Band
    int band = 0;
    BandValue part = BandValue::Gain;
    int number = 0;      // Slider, List, Check
    std::string caption; // Switch
    double real = 0;     // Band
};

// NAME=VALUE checked against the controls of the form as they are now: the name must be a
// control the window lets the user change, the value of its kind and inside its present range
// (a range the load or an earlier setting narrowed included). A refusal is one line naming
// what the control takes.
std::variant<Setting, std::string> resolveSetting(const Form1& form, std::string_view text);

// One user action towards the setting; false when there is none left to do: a single action
// already taken (step > 0), a check box already as asked, a button already showing the caption.
bool applyStep(Form1& form, const Setting& setting, int step);

// Whether the control stands as the setting asks (for the buttons that are clicked until they do).
bool settingReached(const Form1& form, const Setting& setting);

} // namespace zeltra::cli
