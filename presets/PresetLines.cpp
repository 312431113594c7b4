/*
 * Builds the preset file's line table once from the catalogue's EQ groups and parameters, and
 * turns controls into line text. makeLines numbers every line, then lets each EQ band claim three
 * consecutive lines and each parameter its value-box line and control line; assertions check that
 * no line is claimed twice and none stays unclaimed. formatEqValue and parseEqValue are the number
 * format for band values, used when writing and reading.
 */
#include "presets/PresetLines.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace zeltra {

namespace {

// Indexed by BandValue, so the order must stay Gain, Q, F.
constexpr std::string_view BandValueNames[] = {"db", "Q", "F"};

// Group "ucSlider1", band 4 and BandValue::F give "ucSlider1(4).F".
std::string bandName(const EqGroup& group, int band, BandValue value)
{
    return std::string(group.bandsControl) + "(" + std::to_string(band) + ")." +
           std::string(BandValueNames[static_cast<int>(value)]);
}

// The value boxes the file leaves out are derived from the slider's line; of those only the
// subwoofer low cut shows something other than the number itself.
DerivedText derivedTextOf(const Parameter& p)
{
    // A parameter with no value box, or whose box has its own line, gets nothing derived.
    if (!p.text || p.presetTextLine != 0) return DerivedText::None;
    return p.control == "ctSlide4(2)" ? DerivedText::PlusTwenty : DerivedText::Verbatim;
}

std::vector<PresetLine> makeLines()
{
    std::vector<PresetLine> lines(PresetLineCount);
    // Every line starts as an unnamed Header, which is what the assertion in at relies on to catch
    // a second claim.
    for (int i = 0; i < PresetLineCount; ++i) lines[static_cast<std::size_t>(i)].number = i + 1;
    const auto at = [&](int number) -> PresetLine& {
        assert(number >= 1 && number <= PresetLineCount);
        PresetLine& line = lines[static_cast<std::size_t>(number - 1)];
        assert(line.kind == PresetKind::Header && line.name.empty()); // each line is claimed once
        return line;
    };
    at(1).name = "header";

    for (const EqGroup& group : eqGroups()) {
        const int bands = static_cast<int>(group.bands.size);
        for (int b = 0; b < bands; ++b) {
            for (BandValue v : {BandValue::Gain, BandValue::Q, BandValue::F}) {
                PresetLine& line = at(group.presetLine + 3 * b + static_cast<int>(v));
                line.kind = PresetKind::Eq;
                line.name = bandName(group, b, v);
                line.group = &group;
                line.band = b;
                line.value = v;
            }
        }
    }
    for (const Parameter& p : parameters()) {
        // A value box's own line is claimed separately from its control's line.
        if (p.presetTextLine != 0) {
            PresetLine& line = at(p.presetTextLine);
            line.kind = PresetKind::Text;
            line.name = std::string(p.textControl);
            line.parameter = &p;
        }
        if (p.presetLine == 0) continue;
        PresetLine& line = at(p.presetLine);
        line.parameter = &p;
        line.name = std::string(p.control);
        if (p.slider) {
            line.kind = PresetKind::Slider;
            line.derived = derivedTextOf(p);
        } else if (p.button) {
            line.kind = PresetKind::Caption;
        } else if (p.list) {
            line.kind = PresetKind::List;
        } else {
            // Only slider, button and list parameters may have a control line.
            assert(!"a preset line for a control the file cannot hold");
        }
    }
    for ([[maybe_unused]] const PresetLine& line : lines) assert(!line.name.empty());
    return lines;
}

} // namespace

std::span<const PresetLine> presetLines()
{
    // Built on the first call and kept for the program's life, so the returned span stays valid.
    static const std::vector<PresetLine> lines = makeLines();
    return lines;
}

std::string presetLineText(const Form1& form, const PresetLine& line)
{
    switch (line.kind) {
    case PresetKind::Header: return std::string(PresetHeader);
    case PresetKind::Eq: {
        const ucSlider& band = line.group->bands(form)[static_cast<std::size_t>(line.band)];
        switch (line.value) {
        case BandValue::Gain: return formatEqValue(band.db());
        case BandValue::Q: return formatEqValue(band.Q());
        case BandValue::F: return formatEqValue(band.F());
        }
        // Reached only with a BandValue outside the three cases, and ends in the empty text below.
        break;
    }
    case PresetKind::Slider: return std::to_string(line.parameter->slider(form).value());
    case PresetKind::Text: return line.parameter->text(form).text();
    case PresetKind::Caption: return line.parameter->button(form).caption();
    case PresetKind::List: {
        const ListBox& list = line.parameter->list(form);
        const int i = list.selectedIndex();
        // No selection, or an index past the entries, writes an empty line.
        if (i < 0 || i >= static_cast<int>(list.items().size())) return {};
        return list.items()[static_cast<std::size_t>(i)];
    }
    }
    return {};
}

std::string formatEqValue(double value)
{
    // No band slider can hold these from the window or a file; a line the reader refuses would
    // make the whole file unreadable, so they are written as the neutral 0.
    if (value == 0 || !std::isfinite(value)) return "0";
    char buf[64];
    // Precision 14 gives 15 significant digits: -3.5 becomes "-3.50000000000000e+00", whose digits
    // are trimmed to "35" with exponent 0 and rebuilt as "-3.5".
    const std::to_chars_result r =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    const std::string_view sci(buf, static_cast<std::size_t>(r.ptr - buf));
    const bool negative = sci.front() == '-';
    const std::size_t e = sci.find('e');
    std::string digits;
    // Collects the mantissa digits without the sign or the point.
    for (char c : sci.substr(negative ? 1 : 0, e - (negative ? 1 : 0)))
        if (c != '.') digits += c;
    int exponent = 0;
    const std::string_view exp = sci.substr(e + 1);
    // Integer from_chars does not take a leading '+', so it is skipped.
    std::from_chars(exp.data() + (exp.front() == '+' ? 1 : 0), exp.data() + exp.size(), exponent);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    std::string out = negative ? "-" : "";
    // With exponent -1, "1.00000001490116e-01" gives "0.", no extra zeros and the digits:
    // "0.100000001490116".
    if (exponent < 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
    } else {
        const auto whole = static_cast<std::size_t>(exponent) + 1;
        // Fewer digits than whole places are padded with zeros: "1e+03" has digits "1" and four
        // whole places, giving "1000".
        if (digits.size() <= whole) {
            out += digits;
            out.append(whole - digits.size(), '0');
        } else {
            // Otherwise the point goes after the first exponent + 1 digits.
            out += digits.substr(0, whole);
            out += '.';
            out += digits.substr(whole);
        }
    }
    return out;
}

std::optional<double> parseEqValue(std::string_view line)
{
    // Only spaces and tabs count as blanks.
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!line.empty() && blank(line.front())) line.remove_prefix(1);
    while (!line.empty() && blank(line.back())) line.remove_suffix(1);
    bool negative = false;
    // The sign is taken here, so a second sign, as in "--1", fails the character check below.
    if (!line.empty() && (line.front() == '+' || line.front() == '-')) {
        negative = line.front() == '-';
        line.remove_prefix(1);
    }
    // Only digits and one point pass, which keeps out exponents, "inf" and "nan".
    bool digit = false, point = false;
    for (char c : line) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    // A lone point or a bare sign has no digit and is refused.
    if (!digit) return std::nullopt;
    double value = 0;
    // from_chars ignores the locale, unlike strtod under a decimal-comma desktop.
    const std::from_chars_result r =
        std::from_chars(line.data(), line.data() + line.size(), value, std::chars_format::fixed);
    // The number must take up the whole remaining line.
    if (r.ec != std::errc() || r.ptr != line.data() + line.size()) return std::nullopt;
    return negative ? -value : value;
}

} // namespace zeltra
