#pragma once

// The preset file's fixed list of lines: the meaning of a value is its line number. The writer,
// the reader and the command-line tool walk this one list, which is made from the catalogue.

#include "params/Catalogue.h"

#include <span>
#include <string>
#include <string_view>

namespace zeltra {

inline constexpr std::string_view PresetHeader = "EQ5.0";
inline constexpr int PresetLineCount = 191;
inline constexpr const char* PresetFilter = "KTV文件(*.ktv3)|*.ktv3";

enum class PresetKind {
    Header,
    Eq,      // one of a band slider's gain, Q and frequency: a decimal number
    Slider,  // a slider's position: an integer
    Text,    // a value box's text, verbatim
    Caption, // a phase button's caption, verbatim
    List,    // the selected entry's text; empty for none
};

enum class BandValue { Gain, Q, F };

// What the reader writes into the value box of a slider whose box has no line of its own.
enum class DerivedText {
    None,
    Verbatim,    // the line as written
    PlusTwenty,  // the number read plus 20: the box shows the subwoofer low cut in Hz
};

struct PresetLine {
    int number = 0;
    PresetKind kind = PresetKind::Header;
    std::string name; // the control as the window names it: "Text7(3)", "ucSlider1(4).F"
    const Parameter* parameter = nullptr; // Slider, Text, Caption, List
    const EqGroup* group = nullptr;       // Eq
    int band = 0;
    BandValue value = BandValue::Gain;
    DerivedText derived = DerivedText::None;
};

// Lines 1..191 in order: element i is line i + 1.
std::span<const PresetLine> presetLines();

// The text the writer puts on a line for the controls as they are now.
std::string presetLineText(const Form1& form, const PresetLine& line);

// A gain, Q or frequency as the file holds it: 15 significant digits in plain decimal, no
// exponent and no trailing zeros, whatever the locale ("-3.5", "1000", "0.100000001490116").
std::string formatEqValue(double value);
// A whole line read as such a number: blanks around it allowed, an optional sign, digits with
// an optional fraction, nothing else. Nothing for any other line.
std::optional<double> parseEqValue(std::string_view line);

} // namespace zeltra
