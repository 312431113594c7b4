/*
 * Checks the helpers that turn doubles into whole numbers, read numbers out of the texts shown in
 * the window, and write numbers back as text. The conversions to long long clamp out-of-range
 * values instead of overflowing. Val takes the leading number of a text and drops units, while
 * isNumeric needs the whole text to be a number. The last test runs the helpers under a
 * decimal-comma C locale to show that they keep the point.
 */
#include "params/Numbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace zeltra {
namespace {

TEST(NumberRounding, NearestGoesToTheEvenNeighbourAndTruncGoesTowardZero)
{
    constexpr long long Top = std::numeric_limits<long long>::max();
    constexpr long long Bottom = std::numeric_limits<long long>::min();
    struct Case {
        double x;
        long long nearest, trunc;
    };
    // The .5 rows show the tie rule: 2.5 and 0.5 go down to 2 and 0, while 3.5 goes up to 4.
    // 9223372036854775808.0 is one past Top and is held there, while its negative is exactly
    // Bottom. NaN gives 0 for both helpers.
    const std::vector<Case> cases = {
        {2.5, 2, 2},   {3.5, 4, 3},   {-2.5, -2, -2}, {-3.5, -4, -3}, {0.5, 0, 0},
        {2.4, 2, 2},   {2.6, 3, 2},   {-2.6, -3, -2}, {30.5, 30, 30}, {75.2, 75, 75},
        // Past the integer range a value is held at the nearer end, keeping its sign.
        {1e20, Top, Top}, {-1e20, Bottom, Bottom}, {9223372036854775808.0, Top, Top},
        {-9223372036854775808.0, Bottom, Bottom}, {std::nan(""), 0, 0},
    };
    // The Val row below reads as 1e20, which nearest holds at Top rather than wrapping to a
    // negative.
    for (const auto& c : cases) {
        EXPECT_EQ(nearest(c.x), c.nearest) << c.x;
        EXPECT_EQ(trunc(c.x), c.trunc) << c.x;
    }
    // A text too long for any integer (typed into the slot question) reads as a huge positive.
    EXPECT_EQ(nearest(Val("99999999999999999999")), Top);
}

TEST(NumberVal, ReadsTheLeadingNumberAndIgnoresUnits)
{
    struct Case {
        const char* text;
        double value;
    };
    // Val skips spaces before and inside the number, so "- 3" is -3 and "1 2" is 12. It stops at
    // the first other character, so "1.2.3" is 1.2. A text that starts with a letter, or holds no
    // digit, reads as 0.
    const std::vector<Case> cases = {
        {"20HZ", 20},   {"4.5KHZ", 4.5}, {"0ms", 0},    {"400ms", 400}, {" -3", -3}, {"+6", 6},
        {"- 3", -3},    {"1 2", 12},     {".5s", 0.5},  {"1.2.3", 1.2}, {"LR 50%", 0}, {"", 0},
        {"-", 0},       {".", 0},        {"abc", 0},    {"12.0", 12},  {"-12.0", -12},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(Val(c.text), c.value) << '"' << c.text << '"';
}

TEST(NumberIsNumeric, TheWholeTextMustBeANumber)
{
    struct Case {
        const char* text;
        bool numeric;
    };
    // Spaces around the number are allowed, but nothing may follow it, so "20HZ", which Val reads
    // as 20, is not numeric here.
    const std::vector<Case> cases = {
        {"1000", true}, {" 10.4 ", true}, {"-3", true}, {".5", true}, {"20HZ", false},
        {"", false},    {" ", false},     {"-", false}, {".", false}, {"1.2.3", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isNumeric(c.text), c.numeric) << '"' << c.text << '"';
}

TEST(NumberText, ShortestAndFixedForms)
{
    struct Case {
        std::string got, want;
    };
    // fixed sends a tie to the even digit: 2.25 becomes 2.2, 2.75 becomes 2.8 and 1000.5 becomes
    // 1000. Neither helper writes a minus sign on zero, so -0.0 and -0.04 at one place come out
    // unsigned. shortest(0.1 + 0.2) gives "0.3", not a long tail.
    const std::vector<Case> cases = {
        {shortest(4), "4"},           {shortest(4.5), "4.5"},      {shortest(-3), "-3"},
        {shortest(455 / 100.0), "4.55"}, {shortest(0.5), "0.5"},   {shortest(25 / 10.0), "2.5"},
        {shortest(0.1 + 0.2), "0.3"}, {shortest(0.0), "0"},       {shortest(-0.0), "0"},
        {shortest(20000), "20000"},   {shortest(-0.3), "-0.3"},
        {fixed(-3.46, 1), "-3.5"},    {fixed(0, 1), "0.0"},       {fixed(-0.04, 1), "0.0"},
        {fixed(12, 1), "12.0"},       {fixed(-12, 1), "-12.0"},   {fixed(2.25, 1), "2.2"},
        {fixed(2.75, 1), "2.8"},      {fixed(1000.7, 0), "1001"}, {fixed(1000.5, 0), "1000"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].got, cases[i].want) << "row " << i;
}

// The GUI toolkit adopts the desktop's locale at start-up; a decimal comma there must not leak
// into the texts the window writes and reads back.
TEST(NumberText, ADecimalCommaLocaleChangesNothing)
{
    // setlocale with nullptr returns a string that a later call may overwrite, so it is copied
    // before the locale is switched.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    const char* comma = nullptr;
    // Locale names differ between systems, so several decimal-comma spellings are tried and the
    // first one accepted is kept.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8", "de_DE"})
        if (std::setlocale(LC_ALL, name)) {
            comma = name;
            break;
        }
    if (!comma) GTEST_SKIP() << "no decimal-comma locale installed";
    const std::string shown = shortest(4.5), fixedShown = fixed(-3.46, 1);
    const double read = Val("4.5KHZ");
    // The old locale is restored before any check, so a failing expectation cannot leave the comma
    // locale to the tests that follow.
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(shown, "4.5");
    EXPECT_EQ(fixedShown, "-3.5");
    EXPECT_DOUBLE_EQ(read, 4.5);
}

} // namespace
} // namespace zeltra
