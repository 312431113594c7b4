/*
 * Runs the editor with the real Qt scheduler and serial port against a spawned zeltra-sim over a
 * pseudo-terminal. A connect click must open the port and load the device within 15 s of real
 * time, with no dialog. A disconnect click must close the port, after which the simulator stops
 * with status 0.
 */
#include "EventLoop.h"
#include "SimProcess.h"

#include "qt/QtScheduler.h"
#include "qt/QtSerialPort.h"
#include "toolkit/RecordingDialogs.h"
#include "ui/Editor.h"

#include <gtest/gtest.h>

namespace zeltra::testing {
namespace {

// The editor's link under the Qt event loop, over a real pseudo-terminal, against zeltra-sim.
TEST(ConnectOverPty, ConnectLoadsTheDeviceAndGoesOnlineThenDisconnects)
{
    application();
    SimProcess sim;
    ASSERT_FALSE(sim.device().empty());

    QtScheduler scheduler;
    QtSerialPort port;
    RecordingDialogs dialogs;
    Editor editor({scheduler, port, dialogs});
    Form1& form = editor.form;
    // The device path is set before the click, so the connect opens the simulator's pty.
    port.setDevicePath(sim.device());

    form.mnulianji.userClick();
    ASSERT_TRUE(port.isOpen());
    EXPECT_EQ(form.Label8.caption(), "正在联机中.....");
    ASSERT_TRUE(runUntil([&] { return form.online() && !form.Label9.visible(); }, 15000))
        << "messages: " << dialogs.messages.size();
    EXPECT_EQ(form.Label8.caption(), "联 机 状 态");
    EXPECT_TRUE(form.XTab1.visible());
    EXPECT_TRUE(dialogs.messages.empty());

    form.mnutuoji.userClick();
    ASSERT_TRUE(runUntil([&] { return !port.isOpen(); }, 5000));
    EXPECT_EQ(form.Label8.caption(), "脱 机 状 态");
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(sim.stop(), 0);
}

} // namespace
} // namespace zeltra::testing
