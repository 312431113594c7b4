/*
 * Starts zeltra-sim with a --link path inside a fresh temporary folder, connects a real Qt serial
 * port already pointed at that link, and stops the simulator at a chosen moment: during the
 * initial load, after a slider edit, or while a bulk download is under way. expectEndedOnce then
 * checks that the loss produced exactly one failure message and left the editor offline, its
 * timers stopped and its pages shown. Two tests also start a second simulator on the same link
 * through connectAgain to show a new link connects.
 */
#include "EventLoop.h"
#include "SimProcess.h"

#include "qt/QtScheduler.h"
#include "qt/QtSerialPort.h"
#include "toolkit/RecordingDialogs.h"
#include "ui/Editor.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/resource.h>

namespace zeltra::testing {
namespace {

namespace fs = std::filesystem;

// User plus system CPU time of this process; the microsecond parts are summed before one division,
// so 1 s 500000 µs user and 0 s 250000 µs system give 1.75.
double cpuSeconds()
{
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
           static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

struct UnplugOverPty : ::testing::Test {
    UnplugOverPty()
    {
        application();
        std::string pattern = (fs::temp_directory_path() / "zeltra-unplug-XXXXXX").string();
        // A failed mkdtemp is recorded as a test failure, but the fixture carries on.
        if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "no temporary folder";
        dir = pattern;
        // Fixed before any simulator starts, so every SimProcess made with simArgs creates its
        // link where the port already points.
        link = (dir / "tty").string();
        port.setDevicePath(link);
    }
    // Removes the folder together with the link and any preset file saved into it.
    ~UnplugOverPty() override { fs::remove_all(dir); }

    fs::path dir;
    std::string link;
    QtScheduler scheduler;
    QtSerialPort port;
    RecordingDialogs dialogs;
    // Members are built in declaration order, so scheduler, port and dialogs exist before the
    // editor that takes them, and form binds after editor.
    Editor editor{{scheduler, port, dialogs}};
    Form1& form = editor.form;

    QStringList simArgs() const { return {QStringLiteral("--link"), QString::fromStdString(link)}; }

    // After the simulator went away: one message, the link offline with the pages back, and
    // the program idle (printed, not asserted: CPU time is a measurement, not a rule here).
    void expectEndedOnce()
    {
        // A full second of event loop follows the first message, so a late duplicate message would
        // be counted by the size check below.
        ASSERT_TRUE(runUntil([&] { return !dialogs.messages.empty(); }, 5000));
        const double before = cpuSeconds();
        QEventLoop idle;
        QTimer::singleShot(1000, &idle, &QEventLoop::quit);
        idle.exec();
        // CPU seconds over about one wall-clock second, times 100: 0.02 s of CPU prints 2.0 %.
        std::printf("CPU in the second after the loss: %.1f %%\n", (cpuSeconds() - before) * 100);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, "连接设备失败，检查通信连接是否正常或者选择其他通信端口连接!");
        EXPECT_FALSE(dialogs.messages[0].detail.empty());
        EXPECT_FALSE(port.isOpen());
        EXPECT_FALSE(form.Timer1.enabled() || form.Timer2.enabled() || form.Timer3.enabled() ||
                     form.Timer4.enabled());
        EXPECT_TRUE(form.mnulianji.enabled());
        EXPECT_TRUE(form.XTab1.visible());
        EXPECT_FALSE(form.Label9.visible());
    }
    void connectAgain()
    {
        SimProcess again(simArgs());
        ASSERT_FALSE(again.device().empty());
        // Drops the loss message so only messages from this connect count.
        dialogs.messages.clear();
        form.mnulianji.userClick();
        ASSERT_TRUE(runUntil([&] { return form.online() && form.XTab1.visible(); }, 15000));
        EXPECT_TRUE(dialogs.messages.empty());
        EXPECT_EQ(again.stop(), 0);
    }
};

TEST_F(UnplugOverPty, TheSimulatorEndingMidLoadEndsTheLinkOnceAndANewOneConnects)
{
    {
        SimProcess sim(simArgs());
        ASSERT_FALSE(sim.device().empty());
        form.mnulianji.userClick();
        // Stops the simulator once at least ten blocks have loaded, partway through the initial
        // load.
        ASSERT_TRUE(runUntil([&] { return form.LoadBlock >= 10; }, 15000));
        // The SimProcess destructor calls stop again, which returns at once because the process is
        // no longer running.
        sim.stop();
    }
    expectEndedOnce();
    connectAgain();
}

TEST_F(UnplugOverPty, TheSimulatorEndingMidEditEndsTheLinkOnce)
{
    {
        SimProcess sim(simArgs());
        ASSERT_FALSE(sim.device().empty());
        form.mnulianji.userClick();
        ASSERT_TRUE(runUntil([&] { return form.online() && form.XTab1.visible(); }, 15000));
        // An edit made just before the stop, so its outgoing frame meets a link that is going
        // away.
        form.HcSlide1[3].userSetValue(900);
        sim.stop();
    }
    expectEndedOnce();
}

TEST_F(UnplugOverPty, TheSimulatorEndingMidBulkDownloadEndsTheLinkOnce)
{
    const std::string file = (dir / "preset.ktv3").string();
    {
        SimProcess sim(simArgs());
        ASSERT_FALSE(sim.device().empty());
        form.mnulianji.userClick();
        ASSERT_TRUE(runUntil([&] { return form.online() && form.XTab1.visible(); }, 15000));
        dialogs.fileAnswers.push_back(file);
        form.Command7.userClick(); // saved from the window as it is
        // The save ends with one message, cleared next so it is not taken for the loss message.
        ASSERT_EQ(dialogs.messages.size(), 1u);
        dialogs.messages.clear();
        dialogs.fileAnswers.push_back(file);
        form.Command9.userClick();
        ASSERT_EQ(form.PendingCommand, 71);
        ASSERT_TRUE(runUntil([&] { return form.SendCount > 0; }, 5000)); // the bulk frame is on its way
        // Still 71 after a frame has gone out: the download has not finished when the simulator is
        // stopped.
        ASSERT_EQ(form.PendingCommand, 71);
        ASSERT_TRUE(form.Label9.visible());
        sim.stop();
    }
    expectEndedOnce();
    connectAgain();
}

} // namespace
} // namespace zeltra::testing
