#include "sim/DeviceModel.h"
#include "sim/InProcessDevice.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <utility>

namespace zeltra {
namespace {

// A host frame: the header, the count, then the bytes given (group, item, values).
Bytes frame(const Bytes& body)
{
    Bytes f{0xA5, 0x67, 0x35, 0x31, 0x31, 0x30, static_cast<std::uint8_t>(body.size())};
    f.insert(f.end(), body.begin(), body.end());
    return f;
}

Bytes blockRequest(std::uint8_t block, std::uint8_t group = 0, std::uint8_t mode = 0)
{
    return frame({group, mode, 0x10, block, 0x08});
}

Bytes blockReply(const DeviceState& s, int block)
{
    Bytes r{0x10, static_cast<std::uint8_t>(block)};
    r.insert(r.end(), s.payload(block).begin(), s.payload(block).end());
    return r;
}

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes bulkFrame()
{
    Bytes body(210);
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<std::uint8_t>(i * 7);
    return frame(body);
}

const Bytes kReady{0x5A, 0x79};

class DeviceModelTest : public ::testing::Test {
protected:
    DeviceModel model;
};

TEST_F(DeviceModelTest, PollIsAnsweredReady)
{
    EXPECT_EQ(model.feed({0xD7}), kReady);
    EXPECT_EQ(model.feed({0xD7, 0xD7}), kReady + kReady);
}

TEST_F(DeviceModelTest, FramesAreAcknowledgedWithTheirGroupAndItem)
{
    const std::pair<Bytes, Bytes> cases[] = {
        {{0x01, 0x7F}, {0x35, 0x82, 0x01, 0x7F}},                       // connect
        {{0x01, 0x00}, {0x35, 0x82, 0x01, 0x00}},                       // disconnect
        {{0x02, 0x02, 0x28}, {0x35, 0x82, 0x02, 0x02}},                 // microphone low cut
        {{0x07, 0x0F, 0x00, 0x32}, {0x35, 0x82, 0x07, 0x0F}},           // echo high cut
        {{0x02, 0x01, 0x04, 0x0E, 0x96, 0x01, 0xD8}, {0x35, 0x82, 0x02, 0x01}}, // EQ band
        {{0x08, 0x0C, 0x7F, 0, 0, 0, 0x7F}, {0x35, 0x82, 0x08, 0x0C}},   // panel lock
        {{0x03, 0x0C, 0x09}, {0x35, 0x82, 0x03, 0x0C}},                 // music key
    };
    for (const auto& [body, ack] : cases) EXPECT_EQ(model.feed(frame(body)), ack);

    // The slot frame's item is the slot; the host looks at 35 82 12 only.
    const Bytes slotAck = model.feed(frame({0x12, 0x03}));
    ASSERT_GE(slotAck.size(), 3u);
    EXPECT_EQ(Bytes(slotAck.begin(), slotAck.begin() + 3), (Bytes{0x35, 0x82, 0x12}));
}

TEST_F(DeviceModelTest, BlocksComeWithTheirPayloadLength)
{
    const DeviceState& s = model.state();
    const Bytes first = model.feed(blockRequest(0x01));
    ASSERT_EQ(first.size(), 8u);
    // Band 0 of the microphone EQ: Q 10.4, 0 dB, 20 Hz.
    EXPECT_EQ(first, (Bytes{0x10, 0x01, 104, 120, 0x00, 0x00, s.payload(1)[4], s.payload(1)[5]}));
    EXPECT_EQ(model.feed(blockRequest(0x25)).size(), 8u);

    const Bytes config = model.feed(blockRequest(0x26));
    EXPECT_EQ(config.size(), 13u);
    EXPECT_EQ(config, blockReply(s, 0x26));

    const Bytes volumes = model.feed(blockRequest(0x27));
    EXPECT_EQ(volumes.size(), 9u);
    EXPECT_EQ(volumes, blockReply(s, 0x27));
}

TEST_F(DeviceModelTest, UnservableRequestsGoUnanswered)
{
    EXPECT_TRUE(model.feed(blockRequest(0x00)).empty());
    EXPECT_TRUE(model.feed(blockRequest(0x28)).empty());
    EXPECT_TRUE(model.feed(blockRequest(0x01, 0x11, 17)).empty()); // no mode 17
    EXPECT_TRUE(model.feed(blockRequest(0x01, 0x05, 1)).empty());  // no such group
    // and the stream is still in step
    EXPECT_EQ(model.feed({0xD7}), kReady);
}

TEST_F(DeviceModelTest, FramesSplitOverWritesAndSeveralInOneWrite)
{
    const Bytes request = blockRequest(0x27);
    for (std::size_t i = 0; i + 1 < request.size(); ++i) EXPECT_TRUE(model.feed({request[i]}).empty()) << i;
    EXPECT_EQ(model.feed({request.back()}), blockReply(model.state(), 0x27));

    // A header cut inside itself, then the rest with a second frame and a poll behind it.
    const Bytes connect = frame({0x01, 0x7F});
    EXPECT_TRUE(model.feed(Bytes(connect.begin(), connect.begin() + 3)).empty());
    const Bytes rest = Bytes(connect.begin() + 3, connect.end()) + blockRequest(0x01) + Bytes{0xD7};
    EXPECT_EQ(model.feed(rest), (Bytes{0x35, 0x82, 0x01, 0x7F}) + blockReply(model.state(), 0x01) + kReady);
}

TEST_F(DeviceModelTest, StrayBytesAreSkippedUntilAHeader)
{
    std::vector<Bytes> skipped;
    model.onReceived = [&](DeviceModel::Received kind, const Bytes& b) {
        if (kind == DeviceModel::Received::Skipped) skipped.push_back(b);
    };
    // Noise, a header start that breaks off (A5 67 35 then D7), and a header with a count that
    // no frame has: none of it may swallow the poll or the frame behind it.
    const Bytes noise{0x00, 0x35, 0x82, 0xA5, 0x67, 0x35, 0xD7};
    EXPECT_EQ(model.feed(noise), kReady);
    EXPECT_EQ(skipped.size(), 6u);

    const Bytes badCount{0xA5, 0x67, 0x35, 0x31, 0x31, 0x30, 0x40};
    EXPECT_EQ(model.feed(badCount + frame({0x01, 0x00})), (Bytes{0x35, 0x82, 0x01, 0x00}));
}

TEST_F(DeviceModelTest, BulkFrameIsAcknowledgedAndKept)
{
    const Bytes bulk = bulkFrame();
    ASSERT_EQ(bulk.size(), 217u);
    EXPECT_EQ(model.feed(Bytes(bulk.begin(), bulk.begin() + 100)), Bytes{});
    EXPECT_EQ(model.feed(Bytes(bulk.begin() + 100, bulk.end())), (Bytes{0x35, 0x82, 0x13}));
    EXPECT_EQ(model.lastBulkFrame(), bulk);
}

TEST_F(DeviceModelTest, RecallOfAPresetEffectServesItsSettings)
{
    const DeviceState working = model.state();
    const DeviceState& effect3 = model.mode(11);
    EXPECT_EQ(effect3, DeviceState::factoryEffect(3));
    ASSERT_NE(effect3.payload(0x20), working.payload(0x20));

    EXPECT_EQ(model.feed(blockRequest(0x20, 0x11, 11)), blockReply(effect3, 0x20));
    // What was recalled is what the device now plays.
    EXPECT_EQ(model.state().payload(0x20), effect3.payload(0x20));
    // A recall reads up to 0x25; the volume blocks stay the working ones.
    EXPECT_EQ(model.feed(blockRequest(0x27, 0x11, 11)), blockReply(effect3, 0x27));
    EXPECT_EQ(model.state().payload(0x27), working.payload(0x27));
}

TEST_F(DeviceModelTest, PresetEffectsAreDistinct)
{
    std::set<std::vector<Bytes>> seen;
    for (int m = 9; m <= 16; ++m) {
        std::vector<Bytes> recalled;
        for (int b = 1; b <= kLastRecallBlock; ++b) recalled.push_back(model.mode(m).payload(b));
        seen.insert(recalled);
    }
    EXPECT_EQ(seen.size(), 8u);
}

TEST_F(DeviceModelTest, StoredSlotComesBackOnRecall)
{
    DeviceState& s = model.state();
    s.set("HcSlide1(0)", 77);
    s.set(eqBandFields()[5].gain, 1, 150);
    const DeviceState stored = s;
    model.feed(frame({0x12, 0x03}));

    s.set("HcSlide1(0)", 10);
    s.set(eqBandFields()[5].gain, 1, 100);

    for (int b = 1; b <= kLastRecallBlock; ++b)
        ASSERT_EQ(model.feed(blockRequest(static_cast<std::uint8_t>(b), 0x11, 3)), blockReply(stored, b)) << b;
    EXPECT_EQ(model.state().get("HcSlide1(0)"), 77);
    EXPECT_EQ(model.mode(4), DeviceState::startValues()); // the neighbour slot untouched

    // Slots beyond 1..8 are acknowledged and store nothing.
    const DeviceState before9 = model.mode(9);
    EXPECT_EQ(model.feed(frame({0x12, 0x09})), (Bytes{0x35, 0x82, 0x12, 0x09}));
    EXPECT_EQ(model.mode(9), before9);
}

TEST_F(DeviceModelTest, FaultsShapeTheAnswers)
{
    const Bytes poll{0xD7};
    const Bytes connect = frame({0x01, 0x7F});

    model.setFaults({.silent = true});
    EXPECT_TRUE(model.feed(poll).empty());
    EXPECT_TRUE(model.feed(connect).empty());
    // A silent device still hears: the slot is stored.
    model.state().set("List2", 6);
    model.feed(frame({0x12, 0x02}));
    EXPECT_EQ(model.mode(2).get("List2"), 6);

    model.setFaults({.noAck = true});
    EXPECT_EQ(model.feed(poll), kReady);
    EXPECT_TRUE(model.feed(connect).empty());
    EXPECT_TRUE(model.feed(blockRequest(0x01)).empty());

    model.setFaults({.garbage = true});
    EXPECT_EQ(model.feed(poll), DeviceModel::kGarbage);
    EXPECT_EQ(model.feed(connect), DeviceModel::kGarbage);

    model.setFaults({.delayMs = 40});
    EXPECT_EQ(model.replyDelayMs(), 40);
    EXPECT_EQ(model.feed(poll), kReady);

    model.setFaults({.dropRate = 1.0});
    EXPECT_TRUE(model.feed(blockRequest(0x26)).empty());
}

const EqBandField& bandField(std::string_view control)
{
    for (const EqBandField& b : eqBandFields())
        if (b.control == control) return b;
    throw std::invalid_argument(std::string(control));
}

// Frames that name no parameter, or a band, entry or shape the device does not have, are
// acknowledged like any other and leave every setting as it was.
TEST_F(DeviceModelTest, FramesThatSetNothingKnownChangeNothing)
{
    const Bytes bodies[] = {
        {0x09, 0x02, 0x10},                         // no group 09
        {0x07, 0x20, 0x10},                         // no item 20 in group 07
        {0x02, 0x01, 0x05},                         // a band item, but not a band frame's count
        {0x07, 0x0F, 0x10},                         // the echo high cut takes two bytes
        {0x02, 0x02, 0x00, 0x10},                   // the microphone low cut one
        {0x08, 0x0C, 0x7F, 0x7F},                   // the panel lock five
        {0x02, 0x01, 13, 50, 130, 0x01, 0xD8},      // the microphone EQ has bands 0..12
        {0x04, 0x01, 5, 50, 130, 0x00, 0xCD},       // the subwoofer 0..4
        {0x07, 0x01, 7, 50, 130, 0x01, 0xD8},       // echo and reverb together 0..6
        {0x07, 0x02, 8},                            // reverb types are 0..7
        {0x07, 0x0A, 4},                            // echo modes 0..3
        {0x08, 0x05, 0},                            // inputs are 1..3
        {0x08, 0x05, 4},
    };
    for (const Bytes& body : bodies) {
        const DeviceState before = model.state();
        EXPECT_EQ(model.feed(frame(body)), (Bytes{0x35, 0x82, body[0], body[1]})) << int(body[0]) << " " << int(body[1]);
        EXPECT_EQ(model.state(), before) << int(body[0]) << " " << int(body[1]);
    }
}

// The device keeps its settings inside their ranges: a level beyond its end is held there.
TEST_F(DeviceModelTest, ValuesBeyondTheirRangeAreHeldAtTheNearerEnd)
{
    model.feed(frame({0x08, 0x01, 200}));       // microphone maximum volume, 0..30
    model.feed(frame({0x07, 0x0F, 0x13, 0x88})); // echo high cut 5000, 0..1400
    model.feed(frame({0x07, 0x06, 0x01, 0xF4})); // reverb low cut 500, 0..472
    model.feed(frame({0x02, 0x01, 3, 200, 250, 0xFF, 0xFF}));
    EXPECT_EQ(model.state().get("ctSlide5"), 30);
    EXPECT_EQ(model.state().get("HcSlide1(3)"), 1400);
    EXPECT_EQ(model.state().get("ReSlide2(2)"), 472);
    const EqBandField& band = bandField("ucSlider1(3)");
    EXPECT_EQ(model.state().get(band.q), kQMax);
    EXPECT_EQ(model.state().get(band.gain), kGainMax);
    EXPECT_EQ(model.state().get(band.freq, 2), kFrequencyCodeMax);
    // A switch byte is kept as it came: the load decides what a byte other than 7F or 00 means.
    model.feed(frame({0x08, 0x0C, 0x01, 0x00, 0x7F, 0x00, 0x02}));
    const Bytes& config = model.state().payload(0x26);
    EXPECT_EQ(Bytes(config.begin() + 6, config.end()), (Bytes{0x01, 0x00, 0x7F, 0x00, 0x02})); // bytes 8..12
}

// A subwoofer band frame carries 00 00 both for a band above 400 Hz, which it cannot encode,
// and for a band at 20 Hz. The device cannot tell them apart, so it takes the bytes for what
// they say: 20 Hz. Keeping the old frequency instead would make 20 Hz unreachable.
TEST_F(DeviceModelTest, SubwooferBandWithoutFrequencyBytesGoesTo20Hz)
{
    const EqBandField& band = bandField("ucSlider6(1)");
    model.state().set(band.freq, 2, 205); // 300 Hz
    model.feed(frame({0x04, 0x01, 1, 14, 150, 0x00, 0x00}));
    EXPECT_EQ(model.state().get(band.q), 14);
    EXPECT_EQ(model.state().get(band.gain), 150);
    EXPECT_EQ(model.state().get(band.freq, 2), 0);
}

TEST(DeviceModelDrops, SameSeedDropsTheSameBytes)
{
    auto run = [](std::uint32_t seed) {
        DeviceModel m;
        m.setFaults({.dropRate = 0.3});
        m.seed(seed);
        Bytes all;
        for (int b = 1; b <= kLastBlock; ++b) all = all + m.feed(blockRequest(static_cast<std::uint8_t>(b)));
        return all;
    };
    const Bytes first = run(7);
    std::size_t full = 0;
    for (int b = 1; b <= kLastBlock; ++b) full += 2u + static_cast<std::size_t>(payloadSize(b));
    EXPECT_LT(first.size(), full);
    EXPECT_GT(first.size(), full / 2);
    EXPECT_EQ(run(7), first);
    EXPECT_NE(run(8), first);
}

// The layout is hand-written data: every byte of it must be claimed once, by the right size.
TEST(BlockLayout, EveryReadByteHasExactlyOneParameter)
{
    std::set<std::pair<int, int>> claimed;
    auto claim = [&](BlockPos at, int width, std::string_view who) {
        for (int i = 0; i < width; ++i) {
            const int byte = at.byte + i;
            EXPECT_GE(byte, 2) << who;
            EXPECT_LT(byte, 2 + payloadSize(at.block)) << who;
            EXPECT_TRUE(claimed.insert({at.block, byte}).second) << who << " overlaps";
        }
    };
    for (const DeviceField& f : blockFields()) claim(f.at, f.width, f.control);
    for (const EqBandField& b : eqBandFields()) {
        claim(b.q, 1, b.control);
        claim(b.gain, 1, b.control);
        claim(b.freq, 2, b.control);
    }
    EXPECT_EQ(eqBandFields().size(), 13u + 11u + 5u + 3u + 3u + 4u + 3u);
    // Nobody reads 0x09 bytes 5-7, 0x0A bytes 6-7, 0x0B bytes 2-3, 0x13 bytes 6-7 and 0x1A
    // byte 7; everything else is a parameter.
    int payloadBytes = 0;
    for (int b = kFirstBlock; b <= kLastBlock; ++b) payloadBytes += payloadSize(b);
    EXPECT_EQ(static_cast<int>(claimed.size()), payloadBytes - 10);
    for (auto unread : {std::pair{0x09, 5}, {0x0A, 6}, {0x0B, 2}, {0x13, 7}, {0x1A, 7}})
        EXPECT_FALSE(claimed.count(unread)) << unread.first << " " << unread.second;
}

TEST(BlockLayout, StartValuesAndEveryModeAreInRange)
{
    DeviceModel model;
    auto check = [](const DeviceState& s, const std::string& what) {
        for (const DeviceField& f : blockFields()) {
            const int v = s.get(f);
            if (f.kind == FieldKind::Switch)
                EXPECT_TRUE(v == 0 || v == 0x7F) << what << " " << f.control << " " << v;
            else
                EXPECT_TRUE(v >= f.lo && v <= f.hi) << what << " " << f.control << " " << v;
        }
        for (const EqBandField& b : eqBandFields()) {
            EXPECT_EQ(s.get(b.q), 104) << what << " " << b.control;
            EXPECT_LE(s.get(b.gain), kGainMax) << what << " " << b.control;
            EXPECT_LE(s.get(b.freq, 2), kFrequencyCodeMax) << what << " " << b.control;
        }
        // The limits the editor keeps between volumes.
        EXPECT_LE(s.get("M_VSlide1"), s.get("ctSlide5") + 50) << what;
        EXPECT_LE(s.get("Yvslide1"), s.get("ctSlide7") + 50) << what;
        EXPECT_LE(s.get("ctSlide9"), s.get("ctSlide4(0)")) << what;
        EXPECT_LE(s.get("ctSlide1(0)"), s.get("ctSlide11")) << what;
    };
    check(model.state(), "start");
    for (int m = 1; m <= DeviceModel::kModeCount; ++m) check(model.mode(m), "mode " + std::to_string(m));

    // Start bands rise across their range: the last microphone band sits near 20 kHz, the last
    // subwoofer band at 400 Hz (code 255).
    const auto bands = eqBandFields();
    EXPECT_GT(model.state().get(bands[12].freq, 2), 2500);
    EXPECT_EQ(model.state().get(bands[28].freq, 2), 255);
    for (std::size_t i = 1; i < 13; ++i)
        EXPECT_GT(model.state().get(bands[i].freq, 2), model.state().get(bands[i - 1].freq, 2));
}

TEST(DeviceStateText, RoundTripsAndNamesTheBadLine)
{
    DeviceState s = DeviceState::startValues();
    s.set("HcSlide1(3)", 1234);
    s.set("Check2(2)", 0x7F);
    std::string error;
    auto back = DeviceState::fromText(s.toText(), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, s);

    // Blocks left out keep their start values; case and comments do not matter.
    auto partial = DeviceState::fromText("# mine\n\n27: 7f 01 1e 37 3C 32 14  # volumes\n", error);
    ASSERT_TRUE(partial) << error;
    EXPECT_EQ(partial->get("ctSlide11"), 0x14);
    EXPECT_EQ(partial->payload(0x01), DeviceState::startValues().payload(0x01));

    const std::pair<const char*, const char*> bad[] = {
        {"01: 68 78 00 00 68\n", "line 1"},               // one byte short
        {"\n01: 68 78 00 00 68 7G\n", "line 2"},          // not hex
        {"28: 00 00 00 00 00 00\n", "line 1"},            // no such block
        {"01: 68 78 00 00 68 78\n01: 68 78 00 00 68 78\n", "line 2"}, // twice
        {"68 78 00 00 68 78\n", "line 1"},                // no block number
    };
    for (const auto& [text, where] : bad) {
        error.clear();
        EXPECT_FALSE(DeviceState::fromText(text, error)) << text;
        EXPECT_NE(error.find(where), std::string::npos) << error;
    }
}

TEST(InProcessDevice, RepliesArriveAfterLatencyAndLineTime)
{
    ManualScheduler clock;
    ScriptedSerialPort port(clock);
    InProcessDevice device(clock, port);
    ASSERT_TRUE(port.open());

    // One byte out and two back at 38400 baud take 0.78 ms, plus 1 ms of latency.
    port.write({0xD7});
    clock.advance(1);
    EXPECT_TRUE(port.readAll().empty());
    clock.advance(1);
    EXPECT_EQ(port.readAll(), kReady);

    // The 217-byte bulk frame alone takes 57 ms on the line.
    port.write(bulkFrame());
    clock.advance(57);
    EXPECT_TRUE(port.readAll().empty());
    clock.advance(2);
    EXPECT_EQ(port.readAll(), (Bytes{0x35, 0x82, 0x13}));

    device.model().setFaults({.delayMs = 30});
    port.write({0xD7});
    clock.advance(31);
    EXPECT_TRUE(port.readAll().empty());
    clock.advance(1);
    EXPECT_EQ(port.readAll(), kReady);

    device.wireTime = false;
    device.model().setFaults({});
    port.write(blockRequest(0x26));
    clock.advance(1);
    EXPECT_EQ(port.readAll(), blockReply(device.model().state(), 0x26));
}

} // namespace
} // namespace zeltra
