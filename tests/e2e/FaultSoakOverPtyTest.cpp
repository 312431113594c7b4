#include "EventLoop.h"
#include "SimProcess.h"

#include "../core/ShownSettings.h"
#include "../core/TempDir.h"

#include "link/FrameBuilder.h"
#include "qt/QtScheduler.h"
#include "qt/QtSerialPort.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace zeltra::testing {
namespace {

// The link's timers have stopped and stay stopped through quietMs more of the event loop, in
// which a late reply may start one again.
bool settle(const Form1& form, int quietMs, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < limitMs) {
        if (!runUntil([&] { return linkIdle(form); }, limitMs - clock.elapsed())) return false;
        runUntil([] { return false; }, quietMs);
        if (linkIdle(form)) return true;
    }
    return false;
}

QStringList lossyLine(double loss, bool hostBytesToo, std::uint32_t seed)
{
    QStringList args{"--drop-rate", QString::number(loss), "--delay-max", "30", "--seed", QString::number(seed)};
    if (hostBytesToo) args << "--drop-in" << QString::number(loss) << "--frame-gap" << "5";
    return args;
}

// zeltra-sim with its fault options against the editor under the Qt event loop, over a real
// pseudo-terminal: a shorter run of the soak that the core tests make on virtual time.
struct FaultSoakOverPty : ::testing::Test {
    FaultSoakOverPty() { application(); }

    TempDir dir;
    QtScheduler scheduler;
    QtSerialPort port;
    RecordingDialogs dialogs;
    Editor editor{{scheduler, port, dialogs}};
    Form1& form = editor.form;

    // A simulator that starts from these settings and saves its own at the end.
    QStringList holding(const DeviceState& settings, const std::string& name, QStringList faults)
    {
        std::string error;
        if (!settings.saveFile((dir / (name + ".in")).string(), error)) ADD_FAILURE() << error;
        faults << "--state" << QString::fromStdString((dir / (name + ".in")).string()) << "--save"
               << QString::fromStdString((dir / (name + ".out")).string());
        return faults;
    }
    DeviceState saved(const std::string& name)
    {
        std::string error;
        auto state = DeviceState::loadFile((dir / (name + ".out")).string(), error);
        if (!state) ADD_FAILURE() << error;
        return state ? *state : DeviceState();
    }
    // Offline again, the port closed: a failed connect leaves it open.
    void leave()
    {
        if (form.online()) {
            form.mnutuoji.userClick();
            settle(form, 100, 10000);
        }
        if (port.isOpen()) port.close();
    }
};

// Connects at 2 % loss each way, replies 0-30 ms late, each against a simulator holding other
// settings: online showing what that simulator holds, or offline with a failure message and the
// pages back, never silent. Then edits at 2 % loss of the simulator's bytes: every edit the
// editor saw acknowledged is in what the simulator saves, and no timer is left running.
TEST_F(FaultSoakOverPty, ConnectsAndEditsOverALossyLateLineEndAsPromised)
{
    editor.eqGroups.initialise();
    QElapsedTimer elapsed;
    elapsed.start();
    int online = 0;
    int failed = 0;
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("connect " + std::to_string(i));
        const std::string name = "connect" + std::to_string(i);
        SimProcess sim(holding(DeviceState::factoryEffect(i + 1), name, lossyLine(0.02, true, i + 1)));
        ASSERT_FALSE(sim.device().empty());
        port.setDevicePath(sim.device());
        dialogs.messages.clear();

        form.mnulianji.userClick();
        ASSERT_TRUE(settle(form, 200, 30000)) << "the link never came to rest";
        EXPECT_TRUE(form.XTab1.visible() && !form.Label9.visible()) << "the pages are not back";
        for (const auto& m : dialogs.messages) EXPECT_TRUE(FailureMessages.contains(m.text)) << m.text;
        const bool wentOnline = form.online();
        const std::vector<std::string> shown = shownSettings(form);
        if (wentOnline)
            ++online;
        else if (!dialogs.messages.empty())
            ++failed;
        else
            ADD_FAILURE() << "silent: offline, no timer running, nothing said";

        leave();
        EXPECT_EQ(sim.stop(), 0);
        if (wentOnline) {
            const std::vector<std::string> expected = cleanView(saved(name));
            EXPECT_TRUE(shown == expected) << firstDifference(shown, expected);
        }
    }
    std::printf("5 connects over a pty at 2 %% loss each way: %d online, %d failure message (%.1f s)\n", online, failed,
                static_cast<double>(elapsed.elapsed()) / 1000.0);

    const DeviceState start = DeviceState::factoryEffect(2);
    DeviceModel acknowledgedEdits(start);
    int acknowledgements = 0;
    editor.link.hooks().acknowledged = [&](int code) {
        ++acknowledgements;
        acknowledgedEdits.feed(buildFrame(form, code));
    };
    SimProcess sim(holding(start, "edits", lossyLine(0.02, false, 99)));
    ASSERT_FALSE(sim.device().empty());
    port.setDevicePath(sim.device());
    dialogs.messages.clear();
    form.mnulianji.userClick();
    ASSERT_TRUE(settle(form, 200, 30000));
    ASSERT_TRUE(form.online()) << (dialogs.messages.empty() ? "" : dialogs.messages[0].text);

    std::mt19937 random(7);
    const auto draw = [&](int low, int high) { return low + static_cast<int>(random() % (high - low + 1)); };
    for (int n = 0; n < 40; ++n) {
        switch (n % 5) {
        case 0: {
            Slider& s = *std::array{&form.HcSlide1[3], &form.ctSlide2[1], &form.M_VSlide1, &form.ctSlide4[1]}
                [static_cast<std::size_t>(draw(0, 3))];
            if (s.enabled()) s.userSetValue(draw(s.min(), s.max()));
            break;
        }
        case 1: (draw(0, 1) ? form.Command4 : form.Command12).userClick(); break;
        case 2: form.List2.userSelect(draw(0, 7)); break;
        case 3: form.ucEQLine2.setDB(draw(0, 10), draw(-120, 120) / 10.0); break;
        default: form.ucSlider6[static_cast<std::size_t>(draw(0, 4))].userKeyOnThumb(ucSlider::KeyUp); break;
        }
        ASSERT_TRUE(settle(form, draw(0, 60), 20000)) << "edit " << n << " left the link busy";
    }
    ASSERT_TRUE(settle(form, 200, 20000)) << "a timer is left running";
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
    leave();
    EXPECT_EQ(sim.stop(), 0);
    EXPECT_GT(acknowledgements, 20) << "too few edits went out to show anything";
    EXPECT_TRUE(saved("edits") == acknowledgedEdits.state()) << "the simulator does not hold what was acknowledged";
    std::printf("40 edits over a pty at 2 %% loss of replies: %d acknowledgements (%.1f s in all)\n", acknowledgements,
                static_cast<double>(elapsed.elapsed()) / 1000.0);
}

} // namespace
} // namespace zeltra::testing
