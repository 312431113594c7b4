#include "LinkFixture.h"

#include "link/FrameBuilder.h"
#include "link/ParamFrames.h"
#include "params/Catalogue.h"
#include "sim/InProcessDevice.h"

#include <algorithm>
#include <set>
#include <utility>

namespace zeltra::testing {
namespace {

// The value each parameter is given before its frame goes out, in the catalogue's terms:
// positions, the key, state numbers of buttons, list entries, ticks. Each differs from the
// device's start and the editor's (the lock flags as a whole), so a frame that lands nowhere or
// on the wrong byte, and a load that reads a byte the frame did not write, both show. Several
// sit at the ends of a codec: key -6, high cut 18 kHz, low cut 472 (two bytes), ratio 100.
struct Pick {
    std::string_view control;
    int value;
};
const Pick Picks[] = {
    {"MdSlide1(0)", 140}, {"Command3", 0},     {"Check1", 1},        {"ctSlide10(0)", 100},
    {"Command4", 1},      {"Text5", -6},       {"ySlide1(0)", 11},   {"ySlide1(1)", 12},
    {"ySlide1(2)", 13},   {"YpSlide1", 30},    {"List1", 2},         {"HcSlide1(0)", 61},
    {"HcSlide1(1)", 60},  {"HcSlide1(4)", 33}, {"HcSlide1(5)", 25},  {"HcSlide1(2)", 472},
    {"HcSlide1(3)", 1800}, {"Command5", 1},    {"List2", 5},         {"ReSlide2(0)", 45},
    {"ReSlide2(1)", 37},  {"ReSlide2(2)", 300}, {"ReSlide2(3)", 450}, {"Command6", 1},
    {"ctSlide1(1)", 100}, {"ctSlide1(0)", 17}, {"ctSlide2(3)", 21},  {"ctSlide2(0)", 22},
    {"ctSlide2(1)", 23},  {"ctSlide2(2)", 24}, {"Command14", 1},     {"ctSlide3(0)", 31},
    {"ctSlide3(1)", 32},  {"ctSlide3(2)", 33}, {"ctSlide3(3)", 34},  {"ctSlide3(4)", 35},
    {"Command15", 1},     {"ctSlide4(0)", 44}, {"ctSlide4(1)", 200}, {"ctSlide4(2)", 7},
    {"Command2", 1},      {"ctSlide5", 10},    {"ctSlide6", 41},     {"ctSlide7", 12},
    {"ctSlide8", 43},     {"ctSlide9", 19},    {"ctSlide11", 20},    {"VScroll3", 8},
    {"Command11", 0},     {"Command12", 0},    {"Command13", 3},     {"M_VSlide1", 52},
    {"Yvslide1", 53},     {"Check2(0)", 1},    {"Check2(1)", 0},     {"Check2(2)", 1},
    {"Check2(3)", 1},     {"Check2(4)", 0},
};

constexpr int LockCode = 76;
constexpr int SlotCode = 70;

// Band k, counted over all equalisers, gets Q (20 + k) / 10, gain (3k - 60) / 10 dB and a
// frequency on the grid of one of the FrequencyCode segments (the two lowest on the
// subwoofer), so that it comes back exactly.
struct Band {
    double F, db, Q;
};
Band bandValues(int k, double limit)
{
    const int segments[] = {20 + k, 150 + 2 * k, 500 + 3 * k, 1400 + 4 * k, 4000 + 10 * k};
    return {double(segments[k % (limit <= 400 ? 2 : 5)]), (3 * k - 60) / 10.0, (20 + k) / 10.0};
}

int arrayIndex(std::string_view control)
{
    const auto open = control.find('(');
    return open == std::string_view::npos ? 0 : std::stoi(std::string(control.substr(open + 1)));
}

// CommandArg and CommandIndex as the control's handler stores them before its code.
void storeArguments(Form1& f, const Parameter& p, int value)
{
    if (p.code == LockCode) {
        f.LockFlags[static_cast<std::size_t>(arrayIndex(p.control))] = value ? 127 : 0;
    } else if (p.item >= 0) {
        f.CommandArg = p.item;
        f.CommandIndex = arrayIndex(p.control);
    } else if (p.codec == Codec::Switch || p.codec == Codec::Flag) {
        f.CommandArg = value ? 127 : 0;
    } else if (p.codec == Codec::Selector) {
        (p.list ? f.CommandIndex : f.CommandArg) = value;
    }
}

using Place = std::pair<int, int>; // block, byte

std::set<Place> changedBytes(const DeviceState& before, const DeviceState& after)
{
    std::set<Place> out;
    for (int b = kFirstBlock; b <= kLastBlock; ++b)
        for (std::size_t i = 0; i < before.payload(b).size(); ++i)
            if (before.payload(b)[i] != after.payload(b)[i]) out.insert({b, static_cast<int>(i) + 2});
    return out;
}

std::set<Place> placesOf(const Parameter& p)
{
    std::set<Place> out;
    for (int i = 0; i < p.block.size; ++i) out.insert({p.block.block, p.block.byte + i});
    return out;
}

// The window whose controls the frames are built from; it never connects.
struct SourceWindow {
    ManualScheduler clock;
    ScriptedSerialPort port{clock};
    RecordingDialogs dialogs;
    Form1 form{Platform{clock, port, dialogs}};
};

struct SimAppliesFramesTest : LinkFixture {
    InProcessDevice device{clock, port};
    SourceWindow source;
    std::set<int> codesSent;

    // Builds the code's frame from the source window, as a sender would, and hands it to the
    // device; returns the bytes of the device's blocks that it changed.
    std::set<Place> send(int code)
    {
        const Bytes frame = buildFrame(source.form, code);
        if (frame.size() < 9 || frame.size() != 7u + frame[6]) {
            ADD_FAILURE() << "no whole frame for code " << code;
            return {};
        }
        codesSent.insert(code);
        const DeviceState before = device.model().state();
        EXPECT_EQ(device.model().feed(frame), (Bytes{0x35, 0x82, frame[7], frame[8]})) << code;
        return changedBytes(before, device.model().state());
    }
};

// The whole road: the editor's own frames, applied by the device, read back by a connect load
// into a fresh window that must then show what the sending window showed.
TEST_F(SimAppliesFramesTest, EveryParameterFrameIsReadBackByTheNextLoad)
{
    for (const Parameter& p : parameters()) {
        const bool picked = std::ranges::any_of(Picks, [&](const Pick& k) { return k.control == p.control; });
        ASSERT_TRUE(picked) << p.control << " has no pick";
    }

    std::set<Place> lockPlaces;
    for (const Pick& pick : Picks) {
        const Parameter* p = findParameter(pick.control);
        ASSERT_NE(p, nullptr) << pick.control;
        setValue(source.form, *p, pick.value);
        storeArguments(source.form, *p, pick.value);
        if (p->code == LockCode) {
            lockPlaces.merge(placesOf(*p));
            continue; // one frame carries all five flags
        }
        const std::set<Place> changed = send(p->code);
        EXPECT_FALSE(changed.empty()) << pick.control << ": the frame changed nothing";
        EXPECT_TRUE(std::ranges::includes(placesOf(*p), changed)) << pick.control << ": bytes beside its own";
    }
    const std::set<Place> lockChanged = send(LockCode);
    EXPECT_FALSE(lockChanged.empty());
    EXPECT_TRUE(std::ranges::includes(lockPlaces, lockChanged));

    int k = 0;
    for (const EqGroup& g : eqGroups()) {
        const std::span<ucSlider> bands = g.bands(source.form);
        for (std::size_t i = 0; i < bands.size(); ++i, ++k) {
            const Band v = bandValues(k, g.frequencyLimit);
            bands[i].setVal(v.F, v.db, v.Q);
            source.form.CommandIndex = static_cast<int>(i) + g.firstDeviceBand;
            const std::set<Place> changed = send(g.bandCode);
            // Q, gain and two frequency bytes, all inside the group's blocks.
            EXPECT_GE(changed.size(), 1u) << g.name << i;
            EXPECT_LE(changed.size(), 4u) << g.name << i;
            for (const auto& [block, byte] : changed)
                EXPECT_NE(std::ranges::find(g.blocks, block), g.blocks.end()) << g.name << i << " block " << block;
        }
    }

    // Every parameter code was sent but the slot store and the resets (their own test).
    std::set<int> expected;
    for (int code = 1; code <= 98; ++code)
        if (isParamCode(code) && code != SlotCode) expected.insert(code);
    for (const EqGroup& g : eqGroups()) expected.erase(g.resetCode);
    EXPECT_EQ(codesSent, expected);

    editor.startUp();
    dialogs.messages.clear(); // the port it chose
    form.mnulianji.userClick();
    ASSERT_TRUE(clock.runUntil([&] { return form.online(); }, 20000));
    for (const auto& m : dialogs.messages) ADD_FAILURE() << m.title << ": " << m.text;

    for (const Pick& pick : Picks) {
        const Parameter& p = *findParameter(pick.control);
        EXPECT_EQ(valueOf(form, p), pick.value) << pick.control;
        if (p.text) {
            EXPECT_EQ(p.text(form).text(), p.text(source.form).text()) << pick.control;
        }
    }
    for (const EqGroup& g : eqGroups()) {
        const std::span<const ucSlider> sent = g.bands(std::as_const(source.form));
        const std::span<const ucSlider> loaded = g.bands(std::as_const(form));
        for (std::size_t i = 0; i < sent.size(); ++i) {
            EXPECT_DOUBLE_EQ(loaded[i].F(), sent[i].F()) << g.name << i;
            EXPECT_DOUBLE_EQ(loaded[i].db(), sent[i].db()) << g.name << i;
            EXPECT_DOUBLE_EQ(loaded[i].Q(), sent[i].Q()) << g.name << i;
        }
    }
}

// A reset returns exactly its own equaliser's gains to 0 dB. The echo and reverb EQs share
// group 07 on the device: each reset must leave the other's bands alone.
TEST_F(SimAppliesFramesTest, ResetReturnsTheGainsOfItsOwnBandsToZeroDecibels)
{
    for (const EqGroup& g : eqGroups()) {
        DeviceState& s = device.model().state();
        for (const EqBandField& b : eqBandFields()) s.set(b.gain, 1, 200);

        // The device bands of the group, from the editor's side: its band frame's group, its
        // first device band and its number of band sliders.
        const auto bandFrame = std::ranges::find(bandFrames(), g.bandCode, &BandFrame::code);
        ASSERT_NE(bandFrame, bandFrames().end());
        const int first = g.firstDeviceBand;
        const int last = first + static_cast<int>(g.bands(source.form).size()) - 1;
        DeviceState expected = s;
        for (const EqBandField& b : eqBandFields())
            if (b.group == bandFrame->group && b.band >= first && b.band <= last) expected.set(b.gain, 1, kGainZero);

        const std::set<Place> changed = send(g.resetCode);
        EXPECT_EQ(changed.size(), static_cast<std::size_t>(last - first + 1)) << g.name;
        EXPECT_EQ(device.model().state(), expected) << g.name;
    }
}

} // namespace
} // namespace zeltra::testing
