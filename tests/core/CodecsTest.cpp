/*
 * Tests the parameter codecs, starting with the frequency code, which runs over five grid
 * segments: 1 Hz up to 150 Hz, then 2 Hz to 500, 3 Hz to 1400, 4 Hz to 4000 and 10 Hz to 20000
 * (codes 0..2855). The frequency encoders come in two forms: one writes high and low bytes through
 * references and returns false, leaving the bytes untouched, above a limit; the other returns an
 * optional code. Sweeps check that both agree, that codes rise monotonically and that every code
 * round-trips. Further tests cover decoding from hex text, reading fields from received hex, the
 * one-byte gain, Q, switch and selector codecs, the slider position codecs and the display texts.
 */
#include "params/Codecs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zeltra {
namespace {

// ---- FrequencyCode encode ----------------------------------------------------------------------

struct EncodeCase {
    // f is the frequency in Hz and code is the expected grid code.
    double f;
    int code;
};

TEST(CodecFrequencyEncode, CodesAtGridPointsJoinsAndBetween)
{
    // The cases sit on and between the segment joins. For example, 300 Hz lies in the 2-Hz
    // segment: 130 + (300 - 150) / 2 = 205.
    const std::vector<EncodeCase> cases = {
        {20, 0},      {21, 1},      {149, 129},   {149.6, 130}, {150, 130},   {150.4, 130},
        {151, 130},   {152, 131},   {300, 205},   {498, 304},   {499.9, 304}, {500, 305},
        {500.5, 305}, {600, 339},   {1000, 472},  {1234.6, 550}, {1399, 605}, {1400, 605},
        {1401, 605},  {1404, 606},  {2000, 755},  {3999, 1254}, {4000, 1255}, {4001, 1255},
        {4010, 1256}, {19999, 2854}, {20000, 2855},
    };
    for (const auto& c : cases) {
        // The bytes start at 0xAA, so a call that skipped writing them would show up as a wrong
        // code.
        std::uint8_t hi = 0xAA, lo = 0xAA;
        ASSERT_TRUE(encodeFrequencyCode(c.f, hi, lo)) << c.f;
        EXPECT_EQ(hi * 256 + lo, c.code) << c.f;
        // The optional-returning encoder must give the same code as the byte-writing one.
        EXPECT_EQ(frequencyCode(c.f), c.code) << c.f;
    }
}

TEST(CodecFrequencyEncode, BytesAreHighThenLow)
{
    std::uint8_t hi = 0, lo = 0;
    ASSERT_TRUE(encodeFrequencyCode(20000, hi, lo));
    // 20000 Hz is code 2855 = 0x0B27, so the high byte comes first.
    EXPECT_EQ(hi, 0x0B);
    EXPECT_EQ(lo, 0x27);
    ASSERT_TRUE(encodeFrequencyCode(1000, hi, lo));
    // 1000 Hz is code 472 = 0x01D8.
    EXPECT_EQ(hi, 0x01);
    EXPECT_EQ(lo, 0xD8);
}

TEST(CodecFrequencyEncode, FirstSegmentRoundsHalvesToEven)
{
    // In the 1-Hz segment a half rounds to the even code: 20.5 gives 0, and both 21.5 and 22.5
    // give 2.
    EXPECT_EQ(frequencyCode(20.5), 0);
    EXPECT_EQ(frequencyCode(21.5), 2);
    EXPECT_EQ(frequencyCode(22.5), 2);
    EXPECT_EQ(frequencyCode(148.5), 128);
    EXPECT_EQ(frequencyCode(149.5), 130);
}

TEST(CodecFrequencyEncode, AboveTheLimitLeavesTheBytesAlone)
{
    struct Case {
        double f, limit;
    };
    const std::vector<Case> cases = {
        {20001, FrequencyLimit},          {20000.01, FrequencyLimit},
        {30000, 40000},                   {400.5, SubwooferFrequencyLimit},
        {500, SubwooferFrequencyLimit},   {std::nan(""), FrequencyLimit},
    };
    for (const auto& c : cases) {
        // The bytes are preset so the test can show that a failed encode leaves them as they were.
        std::uint8_t hi = 0x12, lo = 0x34;
        EXPECT_FALSE(encodeFrequencyCode(c.f, hi, lo, c.limit)) << c.f;
        EXPECT_EQ(hi, 0x12) << c.f;
        EXPECT_EQ(lo, 0x34) << c.f;
        EXPECT_EQ(frequencyCode(c.f, c.limit), std::nullopt) << c.f;
    }
}

TEST(CodecFrequencyEncode, SubwooferLimitKeepsTheTwoLowestSegments)
{
    std::uint8_t hi = 0, lo = 0;
    // The subwoofer limit admits codes from the two lowest segments only: 400 Hz gives 130 + (400
    // - 150) / 2 = 255.
    ASSERT_TRUE(encodeFrequencyCode(300, hi, lo, SubwooferFrequencyLimit));
    EXPECT_EQ(hi * 256 + lo, 205);
    EXPECT_EQ(frequencyCode(40, SubwooferFrequencyLimit), 20);
    EXPECT_EQ(frequencyCode(400, SubwooferFrequencyLimit), 255);
}

TEST(CodecFrequencyEncode, BelowTwentyHertzStaysAtCodeZero)
{
    // Frequencies below 20 Hz, including negative ones, clamp to code 0 rather than failing.
    EXPECT_EQ(frequencyCode(19), 0);
    EXPECT_EQ(frequencyCode(0), 0);
    EXPECT_EQ(frequencyCode(-5), 0);
    EXPECT_EQ(frequencyCodeWhole(-5), 0);
}

TEST(CodecFrequencyEncode, IsMonotonicOverASweep)
{
    int previous = 0;
    // Sweeps 20..20000 Hz in 0.05-Hz steps. No code may be lower than the one before, and the
    // sweep must end on 2855.
    for (int i = 400; i <= 400000; ++i) {
        const double f = i / 20.0;
        const std::optional<int> c = frequencyCode(f);
        ASSERT_TRUE(c) << f;
        ASSERT_GE(*c, previous) << f;
        previous = *c;
    }
    EXPECT_EQ(previous, 2855);
}

TEST(CodecFrequencyEncode, EveryGridFrequencyRoundTripsExactly)
{
    // Every code decodes to a whole frequency that both encoders map back to the same code.
    for (int code = 0; code <= 2855; ++code) {
        const int f = frequencyFromCode(code);
        ASSERT_EQ(frequencyCode(f), code) << f;
        ASSERT_EQ(frequencyCodeWhole(static_cast<std::int16_t>(f)), code) << f;
    }
}

// Where a frequency between grid points comes back after an encode and a decode.
TEST(CodecFrequencyEncode, OffGridFrequenciesLandOnTheirSegmentsGrid)
{
    for (int i = 200; i <= 200000; ++i) {
        const double f = i / 10.0;
        // Decoding gives a grid point in whole hertz; each branch gives the allowed distance from
        // f for its segment.
        const int back = frequencyFromCode(*frequencyCode(f));
        if (f <= 150) {
            // In the 1-Hz segment the result is the nearest whole hertz, within half a hertz.
            ASSERT_LE(std::abs(back - f), 0.5 + 1e-9) << f;
        } else if (f <= 500) {
            // The 2-Hz grid sits on even hertz, and values go down to the grid point below.
            ASSERT_EQ(back % 2, 0) << f;
            ASSERT_TRUE(back <= f && f < back + 2) << f;
        } else if (f <= 1400) {
            // The 3-Hz grid sits at 2 mod 3: whole hertz go up to it (600 -> 602), while a real F
            // past the grid point by more than 2 Hz goes down (500.5 -> 500).
            ASSERT_EQ(back % 3, 2) << f;
            ASSERT_TRUE(back - 2 <= f && f < back + 1) << f;
        } else if (f <= 4000) {
            ASSERT_EQ(back % 4, 0) << f;
            // The 4-Hz grid sits on multiples of 4, and values go down to the grid point below.
            ASSERT_TRUE(back <= f && f < back + 4) << f;
        } else {
            ASSERT_EQ(back % 10, 0) << f;
            // The 10-Hz grid sits on multiples of 10, and values go down to the grid point below.
            ASSERT_TRUE(back <= f && f < back + 10) << f;
        }
    }
}

TEST(CodecFrequencyEncode, WholeNumberVariantMatchesTheRealEncoder)
{
    // The int16 variant must match the real encoder at every whole frequency from 20 to 20000 Hz.
    for (int f = 20; f <= 20000; ++f)
        ASSERT_EQ(frequencyCodeWhole(static_cast<std::int16_t>(f)), frequencyCode(f)) << f;

    std::uint8_t hi = 0x55, lo = 0x66;
    EXPECT_FALSE(encodeFrequencyCodeWhole(20001, hi, lo));
    EXPECT_EQ(hi, 0x55);
    EXPECT_EQ(lo, 0x66);
    ASSERT_TRUE(encodeFrequencyCodeWhole(2000, hi, lo));
    // 2000 Hz gives 605 + (2000 - 1400) / 4 = 755 = 0x02F3.
    EXPECT_EQ(hi, 0x02);
    EXPECT_EQ(lo, 0xF3);
}

// ---- FrequencyCode decode ----------------------------------------------------------------------

TEST(CodecFrequencyDecode, FromTheHexDigitsOfATwoByteField)
{
    // hex holds the digits of the two-byte field, high byte first.
    struct Case {
        const char* hex;
        int hz;
    };
    const std::vector<Case> cases = {
        {"0000", 20},   {"0081", 149},   {"0082", 150},   {"0083", 152},  {"0130", 498},
        {"0131", 500},  {"0153", 602},   {"025C", 1397},  {"025D", 1400}, {"02F3", 2000},
        {"04E6", 3996}, {"04E7", 4000},  {"0B27", 20000},
        // 1000 Hz encodes as 472, which is the 3-Hz grid point 1001 Hz.
        {"01D8", 1001},
        // Beyond the last valid code the last segment goes on; fields from 8000 up are unsigned.
        {"0B28", 20010}, {"8000", 319130}, {"FFFF", 646800},
        {"01d8", 1001},
    };
    // Past the end the 10-Hz step continues: 0x8000 = 32768 gives 4000 + (32768 - 1255) * 10 =
    // 319130. Lower-case digits read like upper-case ones.
    for (const auto& c : cases) EXPECT_EQ(decodeFrequencyCode(c.hex), c.hz) << c.hex;
}

TEST(CodecFrequencyDecode, MissingDigitsReadAsZero)
{
    // Missing digits are filled with zeros on the right, so "01" is 0x0100 = 256, which lies in
    // the 2-Hz segment: 150 + (256 - 130) * 2 = 402. An empty string is code 0, which is 20 Hz.
    EXPECT_EQ(decodeFrequencyCode(""), 20);
    EXPECT_EQ(decodeFrequencyCode("01"), 402); // 0100 = 256
    EXPECT_EQ(decodeFrequencyCode("0B2"), 4000 + (0x0B20 - 1255) * 10);
}

// ---- Received hex text ------------------------------------------------------------------------

TEST(CodecHexField, ReadsBytesByTheirPositionInTheBlock)
{
    // Block 0x05: bytes 2..7 = 0E 96 01 D8 7F 00.
    const std::string rx = "10050E9601D87F00";
    // Byte n is hex characters 2n and 2n+1. A two-byte read is big-endian, so bytes 4 and 5 give
    // 0x01D8.
    EXPECT_EQ(readHexField(rx, 0), 0x10);
    EXPECT_EQ(readHexField(rx, 1), 0x05);
    EXPECT_EQ(readHexField(rx, 2), 0x0E);
    EXPECT_EQ(readHexField(rx, 3), 0x96);
    EXPECT_EQ(readHexField(rx, 4, 2), 0x01D8);
    EXPECT_EQ(readHexField(rx, 6), 0x7F);
    EXPECT_EQ(readHexField(rx, 6, 2), 0x7F00);
    // 0x01D8 is code 472, the 3-Hz grid point 1001 Hz.
    EXPECT_EQ(frequencyFromCode(readHexField(rx, 4, 2)), 1001);
}

TEST(CodecHexField, AReplyThatEndedEarlyReadsZeroForTheMissingBytes)
{
    const std::string rx = "1005";
    // Bytes past the end of the text read as zero. A two-byte read whose second byte is missing
    // keeps the first byte high, giving 0x0E00.
    EXPECT_EQ(readHexField(rx, 2), 0);
    EXPECT_EQ(readHexField(rx, 7, 2), 0);
    EXPECT_EQ(readHexField("10050E", 2, 2), 0x0E00);
    EXPECT_EQ(readHexField("", 0), 0);
}

// ---- One-byte codecs --------------------------------------------------------------------------

TEST(CodecGain, EncodesAndDecodes)
{
    // The gain byte counts 0.1-dB steps from -12 dB, so byte = (dB + 12) * 10. For example, -0.3
    // dB gives 117.
    EXPECT_DOUBLE_EQ(decodeGain(0x78), 0.0);
    EXPECT_DOUBLE_EQ(decodeGain(0x00), -12.0);
    EXPECT_DOUBLE_EQ(decodeGain(0xF0), 12.0);
    EXPECT_EQ(encodeGain(-12), 0);
    EXPECT_EQ(encodeGain(0), 120);
    EXPECT_EQ(encodeGain(12), 240);
    EXPECT_EQ(encodeGain(-0.3), 117);
    EXPECT_EQ(encodeGain(-11.75), 2); // 2.5 goes to the even neighbour
    EXPECT_EQ(encodeGain(-11.25), 8); // 7.5 as well
    EXPECT_EQ(encodeGain(13.4), 254);
    EXPECT_EQ(encodeGain(20), 255); // held at the end, not wrapped
    EXPECT_EQ(encodeGain(-13), 0);
    // Every byte 0..240 survives a decode followed by an encode.
    for (int byte = 0; byte <= 240; ++byte) ASSERT_EQ(encodeGain(decodeGain(byte)), byte) << byte;
}

TEST(CodecQ, EncodesAndDecodes)
{
    // The Q byte counts tenths: 0x0E = 14 gives 1.4. Halves round to even, so 0.25 gives 2 and
    // 0.75 gives 8.
    EXPECT_DOUBLE_EQ(decodeQ(0x0E), 1.4);
    EXPECT_EQ(encodeQ(10.4), 104);
    EXPECT_EQ(encodeQ(0.25), 2);
    EXPECT_EQ(encodeQ(0.75), 8);
    for (int byte = 0; byte <= 150; ++byte) ASSERT_EQ(encodeQ(decodeQ(byte)), byte) << byte;
}

TEST(CodecSwitch, TwoReadingsOfTheSameByte)
{
    // Switches are written as 0x7F or 0x00. decodeSwitch is true only for exactly 0x7F, while
    // decodeFlag is true for any nonzero byte.
    EXPECT_EQ(encodeSwitch(true), 0x7F);
    EXPECT_EQ(encodeSwitch(false), 0x00);

    struct Case {
        int byte;
        bool switchActive, flagActive;
    };
    const std::vector<Case> cases = {
        {0x7F, true, true}, {0x00, false, false}, {0x01, false, true}, {0xFF, false, true}, {0x7E, false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decodeSwitch(c.byte), c.switchActive) << c.byte;
        EXPECT_EQ(decodeFlag(c.byte), c.flagActive) << c.byte;
    }
}

TEST(CodecSwitch, Captions)
{
    EXPECT_EQ(phaseCaption(decodeSwitch(0x7F)), "180");
    EXPECT_EQ(phaseCaption(decodeSwitch(0x01)), "0");
    EXPECT_EQ(initialisationCaption(decodeSwitch(0x7F)), "开");
    EXPECT_EQ(initialisationCaption(decodeSwitch(0x00)), "关");
    EXPECT_EQ(subwooferModeCaption(decodeSwitch(0x7F)), "自动");
    EXPECT_EQ(subwooferModeCaption(decodeSwitch(0x10)), "手动");
}

TEST(CodecSelector, ANumberThatNamesNoEntryGivesNothing)
{
    // decodeSelector gives the value only when it lies inside the inclusive range given by its
    // last two arguments; otherwise it gives nullopt.
    EXPECT_EQ(encodeSelector(3), 3);
    EXPECT_EQ(decodeSelector(0, 0, 7), 0);
    EXPECT_EQ(decodeSelector(7, 0, 7), 7);
    EXPECT_EQ(decodeSelector(8, 0, 7), std::nullopt);
    EXPECT_EQ(decodeSelector(0, 1, 3), std::nullopt);
    EXPECT_EQ(decodeSelector(2, 1, 3), 2);
    EXPECT_EQ(decodeSelector(4, 1, 3), std::nullopt);
}

TEST(CodecPosition, SliderCodecsRoundTripOverTheirRanges)
{
    // Each slider codec must round-trip every position of its range; the 16-bit position codec
    // goes up to 472.
    for (int p = 0; p <= 255; ++p) ASSERT_EQ(decodePosition(encodePosition(p)), p);
    for (int p = 0; p <= 472; ++p) ASSERT_EQ(decodePosition(encodePosition16(p)), p);
    for (int p = 0; p <= 100; ++p) ASSERT_EQ(decodeEffectRatio(encodeEffectRatio(p)), p);
    for (int p = 400; p <= 1800; ++p) ASSERT_EQ(decodeHighCut(encodeHighCut(p)), p);
    for (int k = -6; k <= 6; ++k) ASSERT_EQ(decodeMusicKey(encodeMusicKey(k)), k);
    for (int s = 1; s <= 8; ++s) ASSERT_EQ(decodeSwitchingTime(encodeSwitchingTime(s)), s);
}

TEST(CodecPosition, WireValues)
{
    EXPECT_EQ(encodePosition16(472), 472);
    // On the wire the effect ratio is reversed (100 minus the position), the high cut is stored as
    // position - 400, the music key as key + 7 (so -6..6 becomes 1..13) and the switching time as
    // seconds - 1.
    EXPECT_EQ(encodeEffectRatio(100), 0);
    EXPECT_EQ(encodeEffectRatio(0), 100);
    EXPECT_EQ(encodeEffectRatio(30), 70);
    EXPECT_EQ(decodeEffectRatio(0), 100);
    EXPECT_EQ(encodeHighCut(400), 0);
    EXPECT_EQ(encodeHighCut(1800), 1400);
    EXPECT_EQ(decodeHighCut(50), 450);
    EXPECT_EQ(encodeMusicKey(-6), 1);
    EXPECT_EQ(encodeMusicKey(6), 13);
    EXPECT_EQ(decodeMusicKey(7), 0);
    EXPECT_EQ(encodeSwitchingTime(1), 0);
    EXPECT_EQ(encodeSwitchingTime(8), 7);
    EXPECT_EQ(decodeSwitchingTime(0), 1);

    std::uint8_t hi = 0, lo = 0;
    // splitWord gives the high byte first: 1400 = 0x0578.
    splitWord(encodeHighCut(1800), hi, lo);
    EXPECT_EQ(hi, 0x05);
    EXPECT_EQ(lo, 0x78);
}

// ---- Display texts ------------------------------------------------------------------------

TEST(CodecFrequencyText, TheThreeSliderKinds)
{
    struct Case {
        std::optional<std::string> got;
        std::optional<std::string> want;
    };
    // Low-cut texts carry no suffix. Crossover texts stop after position 250 and cut-frequency
    // texts after 472; beyond those, the result is nullopt.
    const std::vector<Case> cases = {
        {lowCutText(0), "20"},           {lowCutText(130), "150"},         {lowCutText(131), "152"},
        {lowCutText(155), "200"},
        {crossoverText(0), "20HZ"},      {crossoverText(129), "149HZ"},    {crossoverText(130), "150HZ"},
        {crossoverText(250), "390HZ"},   {crossoverText(251), std::nullopt},
        {cutFrequencyText(0), "20HZ"},   {cutFrequencyText(130), "150HZ"}, {cutFrequencyText(131), "152HZ"},
        {cutFrequencyText(305), "500HZ"}, {cutFrequencyText(306), "503HZ"},
        {cutFrequencyText(472), "1001HZ"}, {cutFrequencyText(473), std::nullopt},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].got, cases[i].want) << "row " << i;
}

TEST(CodecFrequencyText, ThePositionIsTheCodeAndTheTextItsFrequency)
{
    // For all three kinds the slider position is itself the frequency code, so each text is the
    // decoded frequency.
    for (int p = 0; p <= 155; ++p) ASSERT_EQ(lowCutText(p), std::to_string(frequencyFromCode(p))) << p;
    for (int p = 0; p <= 250; ++p) ASSERT_EQ(crossoverText(p), std::to_string(frequencyFromCode(p)) + "HZ") << p;
    for (int p = 0; p <= 472; ++p)
        ASSERT_EQ(cutFrequencyText(p), std::to_string(frequencyFromCode(p)) + "HZ") << p;
}

TEST(CodecDisplayText, ValuesBesideTheSliders)
{
    struct Case {
        std::string got;
        std::string want;
    };
    // Echo time is four times the value in ms. Reverb time is in tenths of a second with a whole
    // number shown bare (30 gives "3s"). High cut is in hundredths of kHz (455 gives "4.55KHZ").
    // The maximum volume adds 50, and the key button pads values of 0 and up with a space.
    const std::vector<Case> cases = {
        {echoTimeText(0), "0ms"},          {echoTimeText(100), "400ms"},
        {percentText(0), "0%"},            {percentText(35), "35%"},
        {reverbDelayText(120), "120ms"},
        {reverbTimeText(0), "0s"},         {reverbTimeText(3), "0.3s"},     {reverbTimeText(25), "2.5s"},
        {reverbTimeText(30), "3s"},        {reverbTimeText(100), "10s"},
        {highCutText(400), "4KHZ"},        {highCutText(450), "4.5KHZ"},    {highCutText(455), "4.55KHZ"},
        {highCutText(1234), "12.34KHZ"},   {highCutText(1800), "18KHZ"},
        {highCutText(decodeHighCut(50)), "4.5KHZ"}, {highCutText(decodeHighCut(1400)), "18KHZ"},
        {subwooferLowCutText(0), "20"},    {subwooferLowCutText(100), "120"},
        {maxVolumeText(0), "50"},          {maxVolumeText(30), "80"},
        {musicKeyText(decodeMusicKey(7)), "0"}, {musicKeyText(decodeMusicKey(1)), "-6"},
        {musicKeyText(decodeMusicKey(13)), "6"},
        {musicKeyButtonText(0), " 0"},     {musicKeyButtonText(3), " 3"},   {musicKeyButtonText(-3), "-3"},
        {switchingTimeText(decodeSwitchingTime(0)), "1s"}, {switchingTimeText(8), "8s"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].got, cases[i].want) << "row " << i;
}

TEST(CodecDisplayText, BalanceAndEffectRatio)
{
    struct Case {
        std::string got;
        std::string want;
    };
    // 50 is the centre. Below 50 the text shows 100 minus the value on one side (30 gives 70%);
    // above 50 it shows the value itself on the other side.
    const std::vector<Case> cases = {
        {balanceText(50), "LR 50%"}, {balanceText(30), "L 70%"}, {balanceText(49), "L 51%"},
        {balanceText(0), "L 100%"},  {balanceText(51), "R 51%"}, {balanceText(80), "R 80%"},
        {balanceText(100), "R 100%"},
        {effectRatioText(decodeEffectRatio(50)), "回声+混响"},
        {effectRatioText(decodeEffectRatio(0)), "回声 100%"},
        {effectRatioText(decodeEffectRatio(100)), "混响 100%"},
        {effectRatioText(30), "混响 70%"},   {effectRatioText(49), "混响 51%"},
        {effectRatioText(51), "回声 51%"},   {effectRatioText(80), "回声 80%"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].got, cases[i].want) << "row " << i;
}

} // namespace
} // namespace zeltra
