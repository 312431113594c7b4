#pragma once

#include <string>
#include <string_view>

namespace zeltra {

// The integer nearest to x, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
long long nearest(double x);
// x truncated toward zero.
long long trunc(double x);
// (Both hold a value past the range of long long at the nearer end; NaN gives 0.)
// The number at the start of a text: optional sign, digits, optional decimal fraction,
// spaces ignored; 0 when there is none. Units after the number do not matter ("20HZ" -> 20).
double Val(std::string_view text);
// Whether the text reads as a number as a whole (spaces around it allowed).
bool isNumeric(std::string_view text);
// A number in its shortest decimal form: 4, 4.5, -3, 4.55, 0.5.
std::string shortest(double x);
// A number with a fixed count of decimals, halves to even as the display does ("0.0").
std::string fixed(double x, int decimals);

} // namespace zeltra
