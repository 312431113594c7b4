#include "EventLoop.h"
#include "Ser2net.h"
#include "SimProcess.h"

#include "qt/QtScheduler.h"
#include "qt/SystemSerialPort.h"
#include "toolkit/RecordingDialogs.h"
#include "ui/Editor.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdlib>

namespace zeltra::testing {
namespace {

// The editor's COM8 is a room behind the Debian package's serial device server, which serves
// the simulator's pty raw and with the COM port control option. Other clients are told what
// the server says when the room is taken.
TEST(EditorOverSer2net, Com8ThroughSer2netConnectsAndOtherClientsAreToldTheRoomIsBusy)
{
    application();
    if (!ser2netInstalled())
        GTEST_SKIP() << Ser2netPath << " is missing: apt-get install ser2net (tools/test.sh installs it)";
    SimProcess sim;
    ASSERT_FALSE(sim.device().empty());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Ser2net server(sim.device(), {"tcp", "rfc2217"}, dir.path());
    ASSERT_TRUE(server.ready()) << server.output().toStdString();

    ::setenv("ZELTRA_COM8", server.portName("tcp").c_str(), 1);
    QtScheduler scheduler;
    SystemSerialPort port;
    RecordingDialogs dialogs;
    Editor editor({scheduler, port, dialogs});
    Form1& form = editor.form;
    editor.startUp();
    ::unsetenv("ZELTRA_COM8");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "已选择COM8为通信端口");
    dialogs.messages.clear();
    form.mnulianji.userClick();
    ASSERT_TRUE(runUntil([&] { return form.online() && !form.Label9.visible(); }, 15000))
        << "messages: " << dialogs.messages.size();
    EXPECT_TRUE(dialogs.messages.empty());

    // The same port: a raw connection is made, then the server says why it ends it.
    SystemSerialPort second;
    std::vector<PortError> errors;
    second.onError = [&](const PortError& e) { errors.push_back(e); };
    second.onReceive = [&] { second.readAll(); };
    second.setDevicePath(server.portName("tcp"));
    ASSERT_TRUE(second.open()) << second.lastError().detail;
    ASSERT_TRUE(runUntil([&] { return !errors.empty(); }, 5000));
    EXPECT_EQ(errors[0].kind, PortErrorKind::Busy);
    EXPECT_EQ(errors[0].reason, "Port already in use");

    // The other port of the same device: the server says so while the option is negotiated.
    SystemSerialPort third;
    third.setDevicePath(server.portName("rfc2217"));
    EXPECT_FALSE(third.open());
    EXPECT_EQ(third.lastError().kind, PortErrorKind::Busy);
    EXPECT_EQ(third.lastError().reason, "Port's device already in use");

    // The room stays the editor's.
    EXPECT_TRUE(form.online());
    form.mnutuoji.userClick();
    ASSERT_TRUE(runUntil([&] { return !port.isOpen(); }, 5000));
    EXPECT_TRUE(dialogs.messages.empty());
}

} // namespace
} // namespace zeltra::testing
