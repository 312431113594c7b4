#include "link/Frame.h"
#include "sim/BulkFrame.h"
#include "sim/DeviceModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace zeltra {
namespace {

// A bulk frame with the header and count in place and every parameter position 0.
Bytes emptyBulkFrame()
{
    Bytes f(kBulkFrameSize, 0);
    std::copy(FrameHeader.begin(), FrameHeader.end(), f.begin());
    f[6] = 0xD2;
    return f;
}

void putWord(Bytes& f, std::size_t at, int value)
{
    f[at] = static_cast<std::uint8_t>(value / 256);
    f[at + 1] = static_cast<std::uint8_t>(value % 256);
}

// What a connect load would get: every block as the device serves it.
DeviceState readBlocks(DeviceModel& model)
{
    DeviceState read;
    for (int b = kFirstBlock; b <= kLastBlock; ++b) {
        const Bytes reply = model.feed(
            {0xA5, 0x67, 0x35, 0x31, 0x31, 0x30, 0x05, 0x00, 0x00, 0x10, static_cast<std::uint8_t>(b), 0x08});
        EXPECT_EQ(reply.size(), 2u + static_cast<std::size_t>(payloadSize(b))) << "block " << b;
        if (reply.size() > 2) read.payload(b) = Bytes(reply.begin() + 2, reply.end());
    }
    return read;
}

const EqBandField& band(std::string_view control)
{
    for (const EqBandField& b : eqBandFields())
        if (b.control == control) return b;
    throw std::invalid_argument(std::string(control));
}

// Where each band's record sits in the frame: Q, gain, FrequencyCode (two bytes).
struct BandAt {
    std::string control;
    std::size_t q, gain, freq;
};
std::vector<BandAt> bandPositions()
{
    std::vector<BandAt> out;
    auto run = [&](std::string_view slider, int first, int count, std::size_t at) {
        for (int i = 0; i < count; ++i, at += 4)
            out.push_back({std::string(slider) + "(" + std::to_string(first + i) + ")", at, at + 1, at + 2});
    };
    run("ucSlider1", 0, 12, 7);
    out.push_back({"ucSlider1(12)", 55, 56, 58}); // the phase sits at 57, inside the record
    run("ucSlider2", 0, 11, 61);
    run("ucSlider6", 0, 2, 109);
    run("ucSlider4", 0, 3, 120);
    run("ucSlider3", 0, 3, 136);
    run("ucSlider7", 0, 4, 156);
    run("ucSlider5", 0, 3, 182);
    run("ucSlider6", 2, 3, 200); // the subwoofer's last three bands come at the end
    return out;
}

// Single values: the position, the control, the value sent (two bytes from the position on for
// the cuts) and the value the block then holds. Each differs from the device's start value and
// from its neighbours, so a value that lands on the wrong byte or nowhere shows.
struct ValueCase {
    std::size_t at;
    std::string_view control;
    int sent;
    int stored;
};
const ValueCase kValueCases[] = {
    {57, "Command3", 0x00, 0x00},       {60, "MdSlide1(0)", 140, 140},     {105, "Command4", 0x7F, 0x7F},
    {106, "ySlide1(0)", 11, 11},        {107, "ySlide1(1)", 12, 12},       {108, "ySlide1(2)", 13, 13},
    {117, "ctSlide4(0)", 44, 44},       {118, "ctSlide4(1)", 200, 200},    {119, "Command2", 0x7F, 0x7F},
    {132, "ctSlide2(0)", 22, 22},       {133, "ctSlide2(1)", 23, 23},      {134, "ctSlide2(2)", 24, 24},
    {135, "Command14", 0x7F, 0x7F},     {148, "HcSlide1(3)", 1234, 1234},  {150, "HcSlide1(2)", 300, 300},
    {152, "Command5", 0x7F, 0x7F},      {153, "HcSlide1(1)", 60, 60},      {154, "HcSlide1(0)", 61, 61},
    {155, "List1", 2, 2},               {172, "ReSlide2(3)", 450, 450},    {174, "ReSlide2(2)", 472, 472},
    {176, "Command6", 0x7F, 0x7F},      {177, "ReSlide2(0)", 45, 45},      {178, "ReSlide2(1)", 37, 37},
    {179, "List2", 7, 7},               {180, "ctSlide1(1)", 70, 70},      {181, "ctSlide1(0)", 17, 17},
    {194, "Command15", 0x7F, 0x7F},     {195, "ctSlide3(0)", 31, 31},      {196, "ctSlide3(1)", 32, 32},
    {197, "ctSlide3(2)", 33, 33},       {198, "ctSlide3(3)", 34, 34},      {199, "ctSlide10(0)", 100, 100},
    {212, "ctSlide4(2)", 7, 7},         {213, "ctSlide2(3)", 21, 21},      {214, "ctSlide3(4)", 35, 35},
    {215, "HcSlide1(5)", 25, 25},       {216, "HcSlide1(4)", 33, 33},
};

void put(Bytes& f, const ValueCase& c)
{
    if (fieldOf(c.control).width == 2)
        putWord(f, c.at, c.sent);
    else
        f[c.at] = static_cast<std::uint8_t>(c.sent);
}

// The whole road of an import: the frame goes to the device, a load reads the blocks back, and
// every position shows up in its parameter while nothing else moves.
TEST(SimBulkFrame, EveryPositionIsReadBackByTheNextLoad)
{
    Bytes frame = emptyBulkFrame();
    DeviceState expected = DeviceState::startValues();
    std::set<std::size_t> covered;
    auto cover = [&](std::size_t at, int width, std::string_view who) {
        for (int i = 0; i < width; ++i) EXPECT_TRUE(covered.insert(at + i).second) << who << " at " << at + i;
    };

    // Band k: Q (10 + k) / 10, gain (60 + 4k - 120) / 10 dB, FrequencyCode 100 + 61k.
    const std::vector<BandAt> bands = bandPositions();
    for (std::size_t k = 0; k < bands.size(); ++k) {
        const BandAt& b = bands[k];
        const int q = 10 + static_cast<int>(k), gain = 60 + 4 * static_cast<int>(k);
        const int code = 100 + 61 * static_cast<int>(k);
        frame[b.q] = static_cast<std::uint8_t>(q);
        frame[b.gain] = static_cast<std::uint8_t>(gain);
        putWord(frame, b.freq, code);
        const EqBandField& field = band(b.control);
        expected.set(field.q, 1, q);
        expected.set(field.gain, 1, gain);
        expected.set(field.freq, 2, code);
        cover(b.q, 1, b.control);
        cover(b.gain, 1, b.control);
        cover(b.freq, 2, b.control);
    }
    for (const ValueCase& c : kValueCases) {
        ASSERT_NE(DeviceState::startValues().get(c.control), c.stored) << c.control << " would not show";
        put(frame, c);
        expected.set(c.control, c.stored);
        cover(c.at, fieldOf(c.control).width, c.control);
    }
    // The cases above are every parameter position of the frame, each once.
    EXPECT_EQ(covered.size(), kBulkFrameSize - 7);
    EXPECT_EQ(*covered.begin(), 7u);
    EXPECT_EQ(*covered.rbegin(), kBulkFrameSize - 1);

    DeviceModel model;
    EXPECT_EQ(model.feed(frame), (Bytes{0x35, 0x82, 0x13}));
    EXPECT_EQ(model.lastBulkFrame(), frame);
    const DeviceState read = readBlocks(model);

    for (const BandAt& b : bands) {
        const EqBandField& field = band(b.control);
        EXPECT_EQ(read.get(field.q), frame[b.q]) << b.control;
        EXPECT_EQ(read.get(field.gain), frame[b.gain]) << b.control;
        EXPECT_EQ(read.get(field.freq, 2), frame[b.freq] * 256 + frame[b.freq + 1]) << b.control;
    }
    for (const ValueCase& c : kValueCases) EXPECT_EQ(read.get(c.control), c.stored) << c.control << " at " << c.at;
    // Nothing the frame does not carry has moved: volume settings, input, lock flags, key.
    EXPECT_EQ(read.toText(), expected.toText());
}

// Bytes the blocks cannot hold are taken as a parameter frame's would be.
TEST(SimBulkFrame, ValuesOutOfRangeAreHeldOrIgnoredByTheirKind)
{
    struct Case {
        std::size_t at;
        Bytes bytes;
        std::string_view control;
        int stored; // -1: keeps the start value
    };
    const Case cases[] = {
        {60, {200}, "MdSlide1(0)", 155},          // level above its top
        {148, {0xFF, 0xFF}, "HcSlide1(3)", 1400}, // 16-bit level: 18 kHz at most
        {174, {0x02, 0x00}, "ReSlide2(2)", 472},
        {178, {150}, "ReSlide2(1)", 100},
        {155, {4}, "List1", -1},                  // no fifth echo mode
        {179, {8}, "List2", -1},                  // no ninth reverb type
        {152, {0x01}, "Command5", 0x01},          // a switch byte as it came
    };
    Bytes frame = emptyBulkFrame();
    for (const Case& c : cases)
        std::copy(c.bytes.begin(), c.bytes.end(), frame.begin() + static_cast<std::ptrdiff_t>(c.at));
    // The thirteenth microphone band, every value above its range.
    frame[55] = 200;
    frame[56] = 250;
    putWord(frame, 58, 0xFFFF);

    DeviceState state = DeviceState::startValues();
    ASSERT_TRUE(applyBulkFrame(state, frame));
    for (const Case& c : cases) {
        const int want = c.stored >= 0 ? c.stored : DeviceState::startValues().get(c.control);
        EXPECT_EQ(state.get(c.control), want) << c.control;
    }
    const EqBandField& b = band("ucSlider1(12)");
    EXPECT_EQ(state.get(b.q), kQMax);
    EXPECT_EQ(state.get(b.gain), kGainMax);
    EXPECT_EQ(state.get(b.freq, 2), kFrequencyCodeMax);
}

TEST(SimBulkFrame, AnythingButAWholeBulkFrameChangesNothing)
{
    Bytes good = emptyBulkFrame();
    for (const ValueCase& c : kValueCases) put(good, c);

    std::vector<std::pair<std::string, Bytes>> bad;
    bad.emplace_back("one byte short", Bytes(good.begin(), good.end() - 1));
    bad.emplace_back("one byte long", good);
    bad.back().second.push_back(0);
    bad.emplace_back("header", good);
    bad.back().second[3] = 0x32;
    bad.emplace_back("count", good);
    bad.back().second[6] = 0xD1;
    bad.emplace_back("empty", Bytes{});

    const DeviceState start = DeviceState::startValues();
    for (const auto& [what, frame] : bad) {
        DeviceState state = start;
        EXPECT_FALSE(applyBulkFrame(state, frame)) << what;
        EXPECT_EQ(state.toText(), start.toText()) << what;
    }
    DeviceState state = start;
    EXPECT_TRUE(applyBulkFrame(state, good));
    EXPECT_NE(state, start);
}

} // namespace
} // namespace zeltra
