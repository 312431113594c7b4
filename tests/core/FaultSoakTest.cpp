// Long runs of connects and edits over a line that loses bytes both ways and answers late, on
// virtual time: whatever the line does, the editor must end every transaction in one of the
// outcomes it promises, and never show or believe what the device does not hold.

#include "ShownSettings.h"
#include "TempDir.h"

#include "link/Frame.h"
#include "link/FrameBuilder.h"
#include "presets/BulkFrame.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <iterator>
#include <map>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace zeltra::testing {
namespace {

// Longer than the longest drawn reply delay, the receive wait and a bulk frame on the line:
// once the link has been idle this long, nothing of its last transaction is still on the way.
constexpr std::int64_t QuietMs = 300;

// Each byte lost with this chance in either direction, each answer 0-60 ms late.
DeviceFaults lossyLine(double loss)
{
    return {.dropRate = loss, .dropInRate = loss, .delayMs = 0, .delayMaxMs = 60};
}

std::string differingBlock(const DeviceState& held, const DeviceState& expected)
{
    for (int b = kFirstBlock; b <= kLastBlock; ++b)
        if (held.payload(b) != expected.payload(b)) return "block " + std::to_string(b);
    return "";
}

// One editor with its processor on virtual time. The processor drops a frame that a lost byte
// left unfinished once the line goes quiet, as a receiver with an inter-byte timeout does;
// waiting for ever, it would finish the frame with the first bytes of the next write and
// answer that.
struct Room {
    explicit Room(const DeviceState& settings) : device(clock, port, settings)
    {
        editor.eqGroups.initialise();
        device.frameGapMs = 5;
    }
    ManualScheduler clock;
    ScriptedSerialPort port{clock};
    RecordingDialogs dialogs;
    Editor editor{Platform{clock, port, dialogs}};
    Form1& form = editor.form;
    InProcessDevice device;

    DeviceModel& model() { return device.model(); }

    bool linkIdle() const { return testing::linkIdle(form); }
    // Runs until the link's timers have all stopped and then for quietMs more, during which a
    // late reply may start one again; false if the link is not idle at the end of that within
    // limitMs.
    bool settle(std::int64_t quietMs, std::int64_t limitMs = 60000)
    {
        const std::int64_t end = clock.nowMs() + limitMs;
        while (clock.nowMs() < end) {
            if (!clock.runUntil([&] { return linkIdle(); }, end - clock.nowMs())) return false;
            clock.advance(quietMs);
            if (linkIdle()) return true;
        }
        return false;
    }
    bool connectCleanly()
    {
        form.mnulianji.userClick();
        return clock.runUntil([&] { return form.online() && form.XTab1.visible(); }, 60000) && dialogs.messages.empty();
    }
};

// Connects over a lossy line with replies 0-60 ms late, one editor throughout. Each one ends
// online showing what the device holds, or offline with a failure message and the pages back;
// never with the link stopped and nothing said. The device's settings change from one connect
// to the next, so a value the load skipped shows as the last device's. At 15 % most loads run
// out of their budget, and the late replies to their last requests arrive after the message.
TEST(FaultSoak, ConnectsOverALossyLateLineEndOnlineAndEqualOrInAFailureMessage)
{
    std::vector<DeviceState> settings{DeviceState::startValues()};
    for (int n = 1; n <= 8; ++n) settings.push_back(DeviceState::factoryEffect(n));
    for (std::size_t i = 1; i < settings.size(); ++i)
        ASSERT_NE(cleanView(settings[i]), cleanView(settings[i - 1])) << "the settings must differ to show anything";

    // At 5 % a budget of 101 frames for each step leaves a failed load improbable: many
    // failures there would mean that the repeats do not recover.
    const struct {
        int connects;
        double loss;
        int leastOnline;
    } runs[] = {{200, 0.05, 195}, {200, 0.15, 0}};
    for (const auto& run : runs) {
        Room room(settings[0]);
        int online = 0;
        int failed = 0;
        int silent = 0;
        int wentOn = 0; // connects that went on after a failure message
        for (int i = 0; i < run.connects; ++i) {
            SCOPED_TRACE(::testing::Message() << run.loss << " loss, connect " << i);
            room.model().state() = settings[static_cast<std::size_t>(i) % settings.size()];
            room.model().setFaults(lossyLine(run.loss));
            room.model().seed(static_cast<std::uint32_t>(i) + 1);
            room.dialogs.messages.clear();

            room.form.mnulianji.userClick();
            ASSERT_TRUE(room.settle(QuietMs)) << "the link never came to rest";

            const Form1& f = room.form;
            const auto& messages = room.dialogs.messages;
            EXPECT_TRUE(f.XTab1.visible() && !f.Label9.visible()) << "the pages are not back";
            for (const auto& m : messages) EXPECT_TRUE(FailureMessages.contains(m.text)) << m.text;
            if (f.online()) {
                ++online;
                wentOn += !messages.empty();
                const std::vector<std::string> expected = cleanView(room.model().state());
                const std::vector<std::string> shown = shownSettings(f);
                EXPECT_TRUE(shown == expected) << firstDifference(shown, expected);
            } else if (!messages.empty()) {
                ++failed;
                wentOn += messages.size() > 1;
            } else {
                ++silent;
                ADD_FAILURE() << "silent: offline, no timer running, nothing said; Label8 " << f.Label8.caption();
            }

            // Back to an offline link over a clean line for the next one.
            room.model().setFaults({});
            if (f.online()) {
                room.form.mnutuoji.userClick();
                ASSERT_TRUE(room.settle(QuietMs));
                ASSERT_FALSE(f.online());
            }
        }
        std::printf("%d connects at %.0f %% loss each way, replies 0-60 ms late: %d online, %d failure message, "
                    "%d silent; %d went on after a failure message\n",
                    run.connects, run.loss * 100, online, failed, silent, wentOn);
        EXPECT_GE(online, run.leastOnline);
    }
}

// Every acknowledged edit, applied to a second device of the same start: after each edit the
// processor must hold exactly what its acknowledged edits make of that start. A frame that was
// acknowledged without reaching the device, or one the device took in damaged, shows here.
struct EditSoak {
    explicit EditSoak(const DeviceState& start) : room(start), shadow(start)
    {
        room.editor.link.hooks().acknowledged = [this](int code) {
            ++acknowledged;
            // The frame the editor believes the device took: the edits come one at a time, so the
            // controls are still those its sender built the frame from.
            shadow.feed(code == 71 ? buildBulkFrame(room.form) : buildFrame(room.form, code));
        };
        // A frame the host never wrote: one a lost byte cut short, finished with the bytes of
        // the next write. The protocol has no check that could tell.
        room.model().onReceived = [this](DeviceModel::Received kind, const Bytes& bytes) {
            if (kind == DeviceModel::Received::Frame && bytes != room.port.writes.back().bytes)
                lastDamagedAt = room.clock.nowMs();
        };
    }

    Room room;
    DeviceModel shadow;
    std::mt19937 random{0x50AC};
    TempDir dir;
    std::set<int> savedFiles;
    int recallMode = 0; // the mode the edit recalls, 0 for none
    std::int64_t lastDamagedAt = -QuietMs;
    int acknowledged = 0;

    int draw(int low, int high) { return low + static_cast<int>(random() % static_cast<unsigned>(high - low + 1)); }
    std::string file(int k) const { return (dir.path() / ("soak" + std::to_string(k) + ".ktv3")).string(); }

    const EqGroup& anyGroup() { return eqGroups()[static_cast<std::size_t>(draw(0, 6))]; }
    ucSlider& anyBand(const EqGroup& g, int& index)
    {
        const std::span<ucSlider> bands = g.bands(room.form);
        index = draw(0, static_cast<int>(bands.size()) - 1);
        return bands[static_cast<std::size_t>(index)];
    }
    // A parameter of the catalogue held by the given kind of control.
    template <class Pick> const Parameter* anyParameter(Pick holds)
    {
        std::vector<const Parameter*> candidates;
        for (const Parameter& p : parameters())
            if (holds(p)) candidates.push_back(&p);
        return candidates[static_cast<std::size_t>(draw(0, static_cast<int>(candidates.size()) - 1))];
    }
    static bool usable(const Control& c) { return c.enabled() && c.visible(); }

    // The device's copy of what a successful recall hands out as the working settings.
    void recalledInShadow()
    {
        for (int b = kFirstBlock; b <= kLastRecallBlock; ++b) {
            Bytes request = makeFrame(12, 0x11, static_cast<std::uint8_t>(recallMode));
            request[9] = 0x10;
            request[10] = static_cast<std::uint8_t>(b);
            request[11] = 0x08;
            shadow.feed(request);
        }
    }
    bool deviceMatchesShadow()
    {
        bool same = room.model().state() == shadow.state();
        for (int m = 1; m <= DeviceModel::kModeCount; ++m) same = same && room.model().mode(m) == shadow.mode(m);
        return same;
    }
    std::string difference()
    {
        if (room.model().state() != shadow.state()) return differingBlock(room.model().state(), shadow.state());
        for (int m = 1; m <= DeviceModel::kModeCount; ++m)
            if (room.model().mode(m) != shadow.mode(m)) return "mode " + std::to_string(m);
        return "";
    }
    void shadowFromDevice()
    {
        shadow.state() = room.model().state();
        for (int m = 1; m <= DeviceModel::kModeCount; ++m) shadow.mode(m) = room.model().mode(m);
    }
};

struct EditKind {
    std::string_view name;
    // Makes one edit; false when the control it picked cannot be used now.
    bool (*edit)(EditSoak& s);
};

const EditKind EditKinds[] = {
    {"slider", [](EditSoak& s) {
         const Parameter* p = s.anyParameter([](const Parameter& q) { return bool(q.slider); });
         Slider& slider = p->slider(s.room.form);
         if (!EditSoak::usable(slider)) return false;
         // A drag: one to three positions in the same instant.
         for (int n = s.draw(1, 3); n > 0; --n) slider.userSetValue(s.draw(slider.min(), slider.max()));
         return true;
     }},
    {"button", [](EditSoak& s) {
         const Parameter* p = s.anyParameter([](const Parameter& q) { return bool(q.button); });
         Button& button = p->button(s.room.form);
         if (!EditSoak::usable(button)) return false;
         button.userClick();
         return true;
     }},
    {"list", [](EditSoak& s) {
         const Parameter* p = s.anyParameter([](const Parameter& q) { return bool(q.list); });
         ListBox& list = p->list(s.room.form);
         if (!EditSoak::usable(list)) return false;
         list.userSelect(s.draw(0, static_cast<int>(list.items().size()) - 1));
         return true;
     }},
    {"check box", [](EditSoak& s) {
         CheckBox& box = s.room.form.Check1;
         if (!EditSoak::usable(box)) return false;
         box.userClick();
         return true;
     }},
    {"music key", [](EditSoak& s) {
         Button& key = s.room.form.Ybcnd[static_cast<std::size_t>(s.draw(0, 12))];
         if (!EditSoak::usable(key)) return false;
         key.userClick();
         return true;
     }},
    {"panel lock", [](EditSoak& s) {
         s.room.editor.panelLock.showPanel();
         for (CheckBox& box : s.room.form.Check2)
             if (s.draw(0, 2) == 0) box.userClick();
         s.room.form.Command25.userClick();
         return true;
     }},
    {"band key", [](EditSoak& s) {
         int i = 0;
         ucSlider& band = s.anyBand(s.anyGroup(), i);
         if (!band.thumbEnabled()) return false;
         const int key = s.draw(0, 1) ? ucSlider::KeyUp : ucSlider::KeyDown;
         for (int n = s.draw(1, 5); n > 0; --n) band.userKeyOnThumb(key);
         return true;
     }},
    {"band frequency typed", [](EditSoak& s) {
         const EqGroup& g = s.anyGroup();
         int i = 0;
         ucSlider& band = s.anyBand(g, i);
         if (!band.fBoxEnabled()) return false;
         band.userTypeF(std::to_string(s.draw(20, static_cast<int>(g.frequencyLimit))));
         band.userEnterF();
         return true;
     }},
    {"band Q typed", [](EditSoak& s) {
         int i = 0;
         ucSlider& band = s.anyBand(s.anyGroup(), i);
         if (!band.qBoxEnabled()) return false;
         const int tenths = s.draw(0, 150);
         band.userTypeQ(std::to_string(tenths / 10) + "." + std::to_string(tenths % 10));
         band.userEnterQ();
         return true;
     }},
    {"band thumb drag", [](EditSoak& s) {
         int i = 0;
         ucSlider& band = s.anyBand(s.anyGroup(), i);
         if (!band.thumbEnabled()) return false;
         band.userPressThumb(ucSlider::LeftButton, 60);
         for (int n = s.draw(1, 4); n > 0; --n) band.userMoveThumb(ucSlider::LeftButton, 0, 60 + s.draw(-600, 600));
         band.userReleaseThumb();
         return true;
     }},
    {"graph drag", [](EditSoak& s) {
         const EqGroup& g = s.anyGroup();
         ucEQLine& graph = g.graph(s.room.form);
         int i = 0;
         s.anyBand(g, i);
         if (!graph.visible() || !graph.plotEnabled()) return false;
         graph.handleMouseDown(i, mouse::LeftButton, 5, 5);
         for (int n = s.draw(1, 4); n > 0; --n)
             graph.handleMouseMove(i, mouse::LeftButton, 5 + s.draw(-60, 60), 5 + s.draw(-30, 30));
         graph.handleMouseUp(i, mouse::LeftButton, 5, 5);
         return true;
     }},
    {"graph gain set", [](EditSoak& s) {
         const EqGroup& g = s.anyGroup();
         int i = 0;
         s.anyBand(g, i);
         g.graph(s.room.form).setDB(i, s.draw(-120, 120) / 10.0);
         return true;
     }},
    {"EQ reset", [](EditSoak& s) {
         Button& reset = s.anyGroup().reset(s.room.form);
         if (!EditSoak::usable(reset)) return false;
         reset.userClick();
         return true;
     }},
    {"echo/reverb EQ switch", [](EditSoak& s) {
         if (!EditSoak::usable(s.room.form.Command17)) return false;
         s.room.form.Command17.userClick();
         return true;
     }},
    {"slot store", [](EditSoak& s) {
         if (!EditSoak::usable(s.room.form.Command8)) return false;
         s.room.dialogs.inputAnswers.push_back(std::to_string(s.draw(1, 8)));
         s.room.form.Command8.userClick();
         return true;
     }},
    {"mode recall", [](EditSoak& s) {
         if (!EditSoak::usable(s.room.form.Command18)) return false;
         s.room.form.Command18.userClick();
         s.recallMode = s.draw(1, DeviceModel::kModeCount);
         s.room.form.mOption[static_cast<std::size_t>(s.recallMode - 1)].userClick();
         return true;
     }},
    {"preset saved", [](EditSoak& s) {
         // Rarely: each save waits for the disk, and a few dozen files give the loads enough to vary.
         if (s.draw(0, 19) != 0 || !EditSoak::usable(s.room.form.Command7)) return false;
         const int k = s.draw(0, 2);
         s.room.dialogs.fileAnswers.push_back(s.file(k));
         s.room.form.Command7.userClick();
         s.savedFiles.insert(k);
         return true;
     }},
    {"preset loaded", [](EditSoak& s) {
         if (s.savedFiles.empty() || !EditSoak::usable(s.room.form.Command9)) return false;
         const int pick = s.draw(0, static_cast<int>(s.savedFiles.size()) - 1);
         s.room.dialogs.fileAnswers.push_back(s.file(*std::next(s.savedFiles.begin(), pick)));
         s.room.form.Command9.userClick();
         return true;
     }},
};

// 10,000 edits of every kind of control at 1 % loss each way, replies 0-60 ms late, each made
// once the link is idle again (the last one's late replies may still be on the line): every
// edit the editor saw acknowledged is in the device, and no timer is left running.
//
// One limit is the protocol's: a frame that lost a byte and was finished with the bytes of the
// next copy is taken in and acknowledged by group and item alone. The bulk frame's copies follow
// each other without a pause (57 ms on the line every 50 ms), so it meets this on most lossy
// downloads. Those edits are counted apart; any other difference is a fault of the editor.
TEST(FaultSoak, EveryAcknowledgedEditOverALossyLineIsInTheDevice)
{
    const auto started = std::chrono::steady_clock::now();
    EditSoak s(DeviceState::factoryEffect(3));
    Room& room = s.room;
    ASSERT_TRUE(room.connectCleanly());
    room.model().setFaults(lossyLine(0.01));
    room.model().seed(0xED17);

    std::map<std::string_view, int> made;
    std::map<std::string_view, int> damaged; // edits after which the device holds a damaged frame, by kind
    int failures = 0;
    int lost = 0;
    for (int n = 0; n < 10000; ++n) {
        room.port.writes.clear();
        s.recallMode = 0;
        const std::int64_t editStart = room.clock.nowMs();
        const EditKind* kind = nullptr;
        do
            kind = &EditKinds[static_cast<std::size_t>(s.draw(0, static_cast<int>(std::size(EditKinds)) - 1))];
        while (!kind->edit(s));
        ++made[kind->name];
        ASSERT_TRUE(room.settle(s.draw(0, 120))) << "edit " << n << " (" << kind->name << ") left the link busy";

        bool failed = false;
        for (const auto& m : room.dialogs.messages) failed = failed || FailureMessages.contains(m.text);
        room.dialogs.messages.clear();
        if (failed) {
            // Whether the device took the frame is not known, and the editor does not claim it.
            ++failures;
            s.shadowFromDevice();
            continue;
        }
        if (s.recallMode != 0) s.recalledInShadow();
        if (s.deviceMatchesShadow()) continue;
        // The late acknowledgements of a damaged frame can still arrive during the next edits.
        if (s.lastDamagedAt >= editStart - QuietMs) {
            ++damaged[kind->name];
        } else if (++lost <= 10) {
            ADD_FAILURE() << "after edit " << n << " (" << kind->name << ") the device does not hold what was "
                          << "acknowledged: " << s.difference();
        }
        s.shadowFromDevice();
    }
    ASSERT_TRUE(room.settle(QuietMs)) << "a timer is left running";
    EXPECT_TRUE(room.form.online());
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(failures, 0) << "at 1 % loss a budget of 101 frames does not run out by chance";
    EXPECT_GT(s.acknowledged, 5000);

    // The last word: the editor, connected again over a clean line, shows what the device holds.
    room.model().setFaults({});
    room.form.mnutuoji.userClick();
    ASSERT_TRUE(room.settle(QuietMs));
    ASSERT_TRUE(room.connectCleanly());
    ASSERT_TRUE(room.settle(QuietMs));
    const std::vector<std::string> shown = shownSettings(room.form);
    const std::vector<std::string> expected = cleanView(room.model().state());
    EXPECT_TRUE(shown == expected) << firstDifference(shown, expected);

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("10000 edits at 1 %% loss each way, replies 0-60 ms late: %d acknowledgements, %d failure messages, "
                "%d not in the device; %.0f s of line time in %.1f s\n",
                s.acknowledged, failures, lost, static_cast<double>(room.clock.nowMs()) / 1000.0, seconds);
    for (const auto& [name, count] : made)
        std::printf("  %-22s %5d edits, %4d held damaged\n", std::string(name).c_str(), count, damaged[name]);
}

} // namespace
} // namespace zeltra::testing
