/*
 * Checks the editor's start-up port scan, the port chooser, the exit path and the wording of port
 * errors against a fake port that opens only the numbers in freePorts, fails those in failures
 * with a scripted kind, and records each open attempt, write and applied setting. Fake dialogs
 * record every message box and hand out queued answers. The port scenario must be scripted before
 * startUp runs, since the scan happens inside it.
 */
#include "LinkFixture.h"

#include "link/PortErrorDetails.h"

namespace zeltra::testing {
namespace {

using PortSetupTest = LinkFixture;

TEST_F(PortSetupTest, StartUpRunsInOrderAndOpensTheHighestFreePortUpToCom8)
{
    // The scan counts down from COM8 and stops at the first free number: 8, 7 and 6 fail and 5
    // opens, so 2 is never tried and 9 lies above the scan.
    port.freePorts = {2, 5, 9};
    std::vector<std::string> steps;
    // The first step runs while the splash shows and before any port is tried, the second after
    // the scan has opened one.
    editor.startUp({[&] {
                        steps.push_back(form.splash.visible() ? "eq with splash" : "eq without splash");
                        EXPECT_TRUE(port.openAttempts.empty());
                    },
                    [&] { steps.push_back(port.isOpen() ? "skin after scan" : "skin"); }});
    EXPECT_EQ(steps, (std::vector<std::string>{"eq with splash", "skin after scan"}));
    EXPECT_FALSE(form.splash.visible());
    EXPECT_EQ(port.openAttempts, (std::vector<int>{8, 7, 6, 5}));
    EXPECT_EQ(port.portNumber(), 5);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "已选择COM5为通信端口");
    EXPECT_EQ(dialogs.messages[0].title, "通信端口选择");
    EXPECT_EQ(dialogs.messages[0].icon, MsgIcon::None);
    EXPECT_EQ(form.Combo1.text(), "COM5");
    // Start-up configures the port but sends nothing to the device.
    EXPECT_EQ(port.lastSettings.settings, "38400,n,8,1");
    EXPECT_EQ(port.lastSettings.inBufferSize, 1024);
    EXPECT_EQ(port.lastSettings.outBufferSize, 512);
    EXPECT_EQ(form.Label8.caption(), "脱 机 状 态");
    EXPECT_TRUE(port.writes.empty());
}

TEST_F(PortSetupTest, NoFreePortIsReportedWithEachPortsReasonAndCom1StaysSetForALaterConnect)
{
    // Only COM12 is free, beyond the scan, so all eight numbers fail; those without a scripted
    // failure report as busy, and the fake names each device virtual plus its number.
    port.freePorts = {12};
    port.failures = {{8, PortErrorKind::NoSuchDevice},
                     {6, PortErrorKind::PermissionDenied},
                     {5, PortErrorKind::PermissionDenied},
                     {2, PortErrorKind::Other}};
    editor.startUp();
    EXPECT_EQ(port.openAttempts, (std::vector<int>{8, 7, 6, 5, 4, 3, 2, 1}));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "当前没有空闲端口或端口被占用,请检查端口设置!");
    EXPECT_EQ(dialogs.messages[0].title, "提示");
    EXPECT_EQ(dialogs.messages[0].icon, MsgIcon::Critical);
    // One line per port in the order tried, then one advice line per kind of fault after the list;
    // the Other failure quotes its scripted text and adds no advice.
    EXPECT_EQ(dialogs.messages[0].detail,
              "COM8（virtual8）：串口设备不存在（系统提示：“No such file or directory”）\n"
              "COM7（virtual7）：串口正被其他程序占用（系统提示：“Device or resource busy”）\n"
              "COM6（virtual6）：没有使用该串口的权限（系统提示：“Permission denied”）\n"
              "COM5（virtual5）：没有使用该串口的权限（系统提示：“Permission denied”）\n"
              "COM4（virtual4）：串口正被其他程序占用（系统提示：“Device or resource busy”）\n"
              "COM3（virtual3）：串口正被其他程序占用（系统提示：“Device or resource busy”）\n"
              "COM2（virtual2）：串口出错（系统提示：“scripted failure”）\n"
              "COM1（virtual1）：串口正被其他程序占用（系统提示：“Device or resource busy”）\n"
              "请检查串口线或 USB 串口适配器是否接好。\n"
              "请关闭占用串口的程序，或选择其他通信端口。\n"
              "请将当前用户加入 dialout 组（sudo usermod -aG dialout $USER），然后注销并重新登录。");
    // The port keeps COM1, the last number tried, with its settings applied once, so the connect
    // menu item opens it as soon as it is free.
    EXPECT_EQ(form.Combo1.text(), "请选择其他通信端口");
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.applyCount, 1);

    port.freePorts = {1};
    form.mnulianji.userClick();
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(port.portNumber(), 1);
}

TEST_F(PortSetupTest, ChoosingAPortReopensItAndAFailureIsReportedWithTheReason)
{
    // The scan opens COM3; the chooser index is the port number minus one, so 2 is COM3, 11 is
    // COM12 and 6 is COM7.
    port.freePorts = {3, 12};
    editor.startUp();
    dialogs.messages.clear();
    const int appliedBefore = port.applyCount;

    form.Combo1.userChoose(2); // the open COM3 again: closed, configured, reopened
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(port.portNumber(), 3);
    EXPECT_EQ(port.applyCount, appliedBefore + 1);
    form.Combo1.userChoose(11);
    EXPECT_EQ(port.portNumber(), 12);
    EXPECT_TRUE(dialogs.messages.empty());

    const std::string statusBefore = form.Label8.caption();
    // A failed choice leaves the port closed, lists only the port tried with its one advice line,
    // and leaves the status caption unchanged.
    port.openFailure = PortErrorKind::PermissionDenied;
    form.Combo1.userChoose(6);
    EXPECT_FALSE(port.isOpen());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "打开串口失败！");
    EXPECT_EQ(dialogs.messages[0].title, "ZELTRA");
    EXPECT_EQ(dialogs.messages[0].icon, MsgIcon::Critical);
    EXPECT_EQ(dialogs.messages[0].detail,
              "COM7（virtual7）：没有使用该串口的权限（系统提示：“Permission denied”）\n"
              "请将当前用户加入 dialout 组（sudo usermod -aG dialout $USER），然后注销并重新登录。");
    EXPECT_EQ(form.Label8.caption(), statusBefore);
    EXPECT_TRUE(port.writes.empty());
}

// What the scripted port cannot produce: a COM number without a device, a holder the system
// named, a hang-up with nothing to quote, a port opened by its path, a device named as its number.
TEST(PortErrorDetailsTest, NamesThePortAndTheFaultAndAdvisesOnce)
{
    // A holder's process number and name replace the plain busy wording.
    PortError held{PortErrorKind::Busy, "", "/dev/ttyUSB0", "Resource temporarily unavailable"};
    held.holderPid = 4242;
    held.holderName = "zeltra-editor";
    const std::string heldBy = "串口正被进程 4242（zeltra-editor）占用（系统提示：“Resource temporarily unavailable”）";
    const std::string closeIt = "请关闭占用串口的程序，或选择其他通信端口。";
    const std::string checkLine = "请检查串口线和设备的电源。";
    struct Case {
        int number;
        PortError error;
        std::string details;
    };
    // Below, an error without a path names only the COM number and points to the environment
    // variable; number 0 names only the path; a path equal to the COM name is not repeated; an
    // empty system text drops the quote; Other has no advice.
    const Case cases[] = {
        {7,
         {PortErrorKind::NoSuchDevice, "COM7: no such device"},
         "COM7：没有对应的串口设备\n可用环境变量 ZELTRA_COM<编号>=<设备路径> 为通信端口指定设备。"},
        {5, held, "COM5（/dev/ttyUSB0）：" + heldBy + "\n" + closeIt},
        {8,
         {PortErrorKind::HungUp, "", "/dev/pts/3"},
         "COM8（/dev/pts/3）：连接已断开：设备被拔出或关闭\n" + checkLine},
        {0,
         {PortErrorKind::IoError, "", "/dev/ttyS1", "Input/output error"},
         "/dev/ttyS1：串口设备读写出错（系统提示：“Input/output error”）\n" + checkLine},
        {3, {PortErrorKind::Other, "", "COM3", "参数无效"}, "COM3：串口出错（系统提示：“参数无效”）"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(portErrorDetails(c.error, c.number), c.details);

    // Advice follows the list, once for each kind of fault.
    const PortError hungUp{PortErrorKind::HungUp, "", "/dev/pts/4"};
    EXPECT_EQ(portErrorDetails({{5, held}, {6, held}, {8, hungUp}}),
              "COM5（/dev/ttyUSB0）：" + heldBy + "\nCOM6（/dev/ttyUSB0）：" + heldBy +
                  "\nCOM8（/dev/pts/4）：连接已断开：设备被拔出或关闭\n" + closeIt + "\n" + checkLine);
}

TEST(PortErrorDetailsTest, ANetworkPortIsDescribedByWhatItsConnectionDid)
{
    const std::string checkNetwork = "请检查网络连接、主机地址和端口号，以及串口服务器的电源。";
    struct Case {
        int number;
        PortError error;
        std::string details;
    };
    const Case cases[] = {
        {8,
         {PortErrorKind::ConnectionRefused, "", "tcp://127.0.0.1:4001", "Connection refused"},
         "COM8（tcp://127.0.0.1:4001）：连接被拒绝：该主机的这个端口上没有串口服务（系统提示：“Connection refused”）\n"
         "请检查主机地址和端口号，以及串口服务器是否在运行。"},
        {0,
         {PortErrorKind::HostNotFound, "", "rfc2217://room7.lan:2217", "Host not found"},
         "rfc2217://room7.lan:2217：找不到该主机（系统提示：“Host not found”）\n"
         "请检查主机名或 IP 地址，以及网络连接。"},
        {3,
         {PortErrorKind::TimedOut, "", "tcp://[fd00::7]:4001"},
         "COM3（tcp://[fd00::7]:4001）：连接超时：主机在 3 秒内没有应答\n" + checkNetwork},
        {8,
         {PortErrorKind::Busy, "", "tcp://10.0.0.7:4001", "Port already in use"},
         "COM8（tcp://10.0.0.7:4001）：串口服务器的端口正被其他连接占用（服务器提示：“Port already in use”）\n"
         "请断开占用该端口的其他连接，或选择其他通信端口。"},
        {8,
         {PortErrorKind::HungUp, "", "tcp://10.0.0.7:4001", "The remote host closed the connection"},
         "COM8（tcp://10.0.0.7:4001）：网络连接已断开：串口服务器关闭了连接或网络中断（系统提示：“The remote "
         "host closed the connection”）\n" +
             checkNetwork},
        {8,
         {PortErrorKind::NoSuchDevice, "", "tcp://host", "no port after the host"},
         "COM8（tcp://host）：网络端口的地址写法有误（系统提示：“no port after the host”）\n"
         "网络端口写作 tcp://主机:端口 或 rfc2217://主机:端口。"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(portErrorDetails(c.error, c.number), c.details);
}

TEST_F(PortSetupTest, ExitAsksAndSaysGoodbyeOnlyWithThePortOpen)
{
    // With the port closed, both exit controls close without asking.
    int closeRequests = 0;
    editor.requestClose = [&] { ++closeRequests; };
    form.Command10.userClick();
    form.mnuexit.userClick();
    EXPECT_EQ(closeRequests, 2);

    // With the port open, exit asks first; the queued Cancel refuses, so nothing is written and
    // Timer1 keeps running.
    ASSERT_TRUE(port.open());
    dialogs.answers = {MsgAnswer::Cancel};
    form.PendingCommand = 52;
    form.Timer1.setEnabled(true);
    EXPECT_FALSE(editor.closeRequested());
    EXPECT_TRUE(port.writes.empty());
    EXPECT_TRUE(form.Timer1.enabled());
    EXPECT_EQ(dialogs.messages.back().text, "你确定要退出系统吗?");
    EXPECT_EQ(dialogs.messages.back().title, "系统提示");
    EXPECT_EQ(dialogs.messages.back().icon, MsgIcon::Question);
    EXPECT_EQ(dialogs.messages.back().buttons, MsgButtons::OkCancel);

    // The next call finds the answer queue empty and, as expected here, goes ahead: one frame is
    // written and the port is closed.
    EXPECT_TRUE(editor.closeRequested());
    ASSERT_EQ(port.writes.size(), 1u);
    EXPECT_EQ(port.writes[0].bytes, hexBytes("A56735313130020100"));
    EXPECT_FALSE(port.isOpen());

    EXPECT_TRUE(editor.closeRequested()); // port closed: nothing written
    EXPECT_EQ(port.writes.size(), 1u);
}

} // namespace
} // namespace zeltra::testing
