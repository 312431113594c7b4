#include "params/Numbers.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace zeltra {

namespace {
// A value past the range of long long (a typed "99999999999999999999") is held at the nearer
// end: converting it as it stands is undefined and, on x86, comes back as the most negative
// number whatever its sign. NaN counts as 0.
long long saturated(double whole)
{
    constexpr double top = 9223372036854775808.0; // 2^63, the first double past the range
    if (std::isnan(whole)) return 0;
    if (whole >= top) return std::numeric_limits<long long>::max();
    if (whole < -top) return std::numeric_limits<long long>::min();
    return static_cast<long long>(whole);
}
} // namespace

long long nearest(double x)
{
    // nearbyint follows the current rounding mode, which is to-nearest-even by default.
    return saturated(std::nearbyint(x));
}

long long trunc(double x) { return saturated(std::trunc(x)); }

namespace {
// Reads the leading number; returns the count of characters consumed (0 for none).
std::size_t scanNumber(std::string_view text, double& value)
{
    // The C locale's strtod and printf would follow a decimal comma where the desktop sets one
    // (the GUI toolkit adopts the user's locale at start-up); these texts always use a point.
    std::string digits;
    bool negative = false;
    std::size_t i = 0;
    auto skipSpaces = [&] {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    };
    skipSpaces();
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    bool any = false, point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\t') continue;
        if (std::isdigit(static_cast<unsigned char>(c))) {
            digits += c;
            any = true;
        } else if (c == '.' && !point) {
            digits += c;
            point = true;
        } else {
            break;
        }
    }
    if (!any) {
        value = 0;
        return 0;
    }
    double magnitude = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    value = negative ? -magnitude : magnitude;
    return i;
}
} // namespace

double Val(std::string_view text)
{
    double v = 0;
    scanNumber(text, v);
    return v;
}

bool isNumeric(std::string_view text)
{
    double v = 0;
    std::size_t used = scanNumber(text, v);
    if (used == 0) return false;
    for (; used < text.size(); ++used)
        if (text[used] != ' ' && text[used] != '\t') return false;
    return true;
}

std::string shortest(double x)
{
    if (x == 0) return "0"; // no "-0"
    // Fifteen significant digits hide the binary noise of a division (0.1 + 0.2 shows 0.3).
    char buf[64];
    const auto end = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, 15).ptr;
    return std::string(buf, end);
}

std::string fixed(double x, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    const double rounded = static_cast<double>(nearest(x * scale)) / scale;
    char buf[400];
    const auto end = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed, decimals).ptr;
    std::string s(buf, end);
    if (s[0] == '-' && rounded == 0) s.erase(0, 1); // "-0.0" reads as "0.0"
    return s;
}

} // namespace zeltra
