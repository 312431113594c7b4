// The simulated line's faults in the host's direction and its drawn reply delays: what the
// soaks build on, repeatable from a seed.

#include "link/Frame.h"
#include "sim/DeviceModel.h"
#include "sim/InProcessDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace zeltra {
namespace {

const Bytes Poll{0xD7};
const Bytes Ready{0x5A, 0x79};

// The microphone maximum volume, 0..30 on the device.
Bytes micMaximum(std::uint8_t value)
{
    Bytes f = makeFrame(10, 0x08, 0x01);
    f[9] = value;
    return f;
}

Bytes blockRequest(int block)
{
    Bytes f = makeFrame(12, 0x00, 0x00);
    f[9] = 0x10;
    f[10] = static_cast<std::uint8_t>(block);
    f[11] = 0x08;
    return f;
}

TEST(DeviceFaults, BytesLostOnTheWayInAreNeitherAnsweredNorApplied)
{
    DeviceModel model;
    const int before = model.state().get("ctSlide5");
    std::vector<Bytes> lost;
    model.onReceived = [&](DeviceModel::Received kind, const Bytes& b) {
        if (kind == DeviceModel::Received::Lost) lost.push_back(b);
    };
    model.setFaults({.dropInRate = 1.0});
    EXPECT_TRUE(model.feed(Poll).empty());
    EXPECT_TRUE(model.feed(micMaximum(20)).empty());
    EXPECT_EQ(model.state().get("ctSlide5"), before);
    EXPECT_EQ(lost.size(), 1u + micMaximum(20).size());

    model.setFaults({});
    EXPECT_EQ(model.feed(micMaximum(20)), (Bytes{0x35, 0x82, 0x08, 0x01}));
    EXPECT_EQ(model.state().get("ctSlide5"), 20);
}

TEST(DeviceFaults, SameSeedLosesTheSameBytesAndDrawsTheSameDelays)
{
    struct Run {
        std::vector<bool> answered;
        std::vector<int> delays;
        bool operator==(const Run&) const = default;
    };
    auto run = [](std::uint32_t seed) {
        DeviceModel model;
        model.setFaults({.dropInRate = 0.3, .delayMs = 10, .delayMaxMs = 60});
        model.seed(seed);
        Run r;
        for (int i = 0; i < 400; ++i) {
            r.answered.push_back(!model.feed(Poll).empty());
            r.delays.push_back(model.drawReplyDelayMs());
        }
        return r;
    };
    const Run first = run(7);
    const auto answered = std::count(first.answered.begin(), first.answered.end(), true);
    EXPECT_GT(answered, 200);
    EXPECT_LT(answered, 360);
    EXPECT_EQ(*std::min_element(first.delays.begin(), first.delays.end()), 10);
    EXPECT_EQ(*std::max_element(first.delays.begin(), first.delays.end()), 60);
    EXPECT_TRUE(run(7) == first);
    EXPECT_FALSE(run(8) == first);
}

// Left at their defaults, the new faults draw nothing: a seed loses the bytes it always did.
TEST(DeviceFaults, WithoutADelayRangeTheDelayIsFixedAndTheLossesStayAsTheyWere)
{
    auto run = [](bool askDelays) {
        DeviceModel model;
        model.setFaults({.dropRate = 0.3, .delayMs = 25});
        model.seed(3);
        Bytes out;
        for (int b = 1; b <= 0x27; ++b) {
            const Bytes reply = model.feed(blockRequest(b));
            out.insert(out.end(), reply.begin(), reply.end());
            if (askDelays) {
                EXPECT_EQ(model.drawReplyDelayMs(), 25);
            }
        }
        return out;
    };
    EXPECT_EQ(run(true), run(false));
}

TEST(DeviceFaults, DrawnDelaysKeepTheAnswersInTheirOrder)
{
    ManualScheduler clock;
    ScriptedSerialPort port(clock);
    InProcessDevice device(clock, port);
    ASSERT_TRUE(port.open());
    device.model().setFaults({.delayMaxMs = 60});
    device.model().seed(11);
    Bytes expected;
    for (int b = 1; b <= 12; ++b) {
        port.write(blockRequest(b));
        const Bytes& payload = device.model().state().payload(b);
        expected.push_back(0x10);
        expected.push_back(static_cast<std::uint8_t>(b));
        expected.insert(expected.end(), payload.begin(), payload.end());
        clock.advance(2);
    }
    clock.advance(1000);
    EXPECT_EQ(port.readAll(), expected);
}

// A frame that lost its last byte on the way in, then the same frame again 20 ms later. Left
// waiting, the device finishes the first with the second's first byte and takes 0xA5 for the
// value (held at 30); with a gap it forgets the first once the line has been quiet.
TEST(DeviceFaults, AFrameCutShortIsForgottenAfterAQuietGap)
{
    const struct {
        int frameGapMs;
        int taken;
    } cases[] = {{0, 30}, {5, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frameGapMs);
        ManualScheduler clock;
        ScriptedSerialPort port(clock);
        InProcessDevice device(clock, port);
        device.frameGapMs = c.frameGapMs;
        ASSERT_TRUE(port.open());
        const Bytes whole = micMaximum(20);
        port.write(Bytes(whole.begin(), whole.end() - 1));
        clock.advance(20);
        port.write(whole);
        clock.advance(20);
        EXPECT_EQ(port.readAll(), (Bytes{0x35, 0x82, 0x08, 0x01}));
        EXPECT_EQ(device.model().state().get("ctSlide5"), c.taken);
    }
}

// Each download is a run of copies of the bulk frame: all copies of the first `corruptDownloads`
// downloads lose the same byte, acknowledged all the same, and the download after them arrives whole.
TEST(DeviceFaults, TheFirstDownloadsArriveWithOneByteChangedInEveryCopy)
{
    DeviceModel model;
    model.setFaults({.corruptDownloads = 2});
    Bytes bulk(217, 0);
    std::copy(FrameHeader.begin(), FrameHeader.end(), bulk.begin());
    bulk[6] = 0xD2;
    bulk[DeviceModel::kCorruptedAt] = 0x7F; // the microphone phase: 180
    std::vector<Bytes> taken;
    model.onReceived = [&](DeviceModel::Received kind, const Bytes& b) {
        if (kind == DeviceModel::Received::Frame) taken.push_back(b);
    };
    Bytes changed = bulk;
    changed[DeviceModel::kCorruptedAt] = 0x00;

    for (int download = 1; download <= 3; ++download) {
        SCOPED_TRACE(download);
        taken.clear();
        for (int copy = 0; copy < 2; ++copy)
            EXPECT_EQ(model.feed(bulk), (Bytes{0x35, 0x82, 0x13}));
        const Bytes& arrived = download <= 2 ? changed : bulk;
        EXPECT_EQ(taken, (std::vector<Bytes>{arrived, arrived}));
        EXPECT_EQ(model.lastBulkFrame(), arrived);
        EXPECT_EQ(model.state().get("Command3"), download <= 2 ? 0x00 : 0x7F);
        EXPECT_EQ(model.feed(Poll), Ready); // the next download begins after it
    }
}

} // namespace
} // namespace zeltra
