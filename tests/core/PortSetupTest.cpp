#include "LinkFixture.h"

namespace zeltra::testing {
namespace {

using PortSetupTest = LinkFixture;

TEST_F(PortSetupTest, StartUpRunsInOrderAndOpensTheHighestFreePortUpToCom8)
{
    port.freePorts = {2, 5, 9};
    std::vector<std::string> steps;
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
    EXPECT_EQ(port.lastSettings.settings, "38400,n,8,1");
    EXPECT_EQ(port.lastSettings.inBufferSize, 1024);
    EXPECT_EQ(port.lastSettings.outBufferSize, 512);
    EXPECT_EQ(form.Label8.caption(), "脱 机 状 态");
    EXPECT_TRUE(port.writes.empty());
}

TEST_F(PortSetupTest, NoFreePortIsReportedAndCom1StaysSetForALaterConnect)
{
    port.freePorts = {12};
    editor.startUp();
    EXPECT_EQ(port.openAttempts, (std::vector<int>{8, 7, 6, 5, 4, 3, 2, 1}));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "当前没有空闲端口或端口被占用,请检查端口设置!");
    EXPECT_EQ(dialogs.messages[0].title, "提示");
    EXPECT_EQ(dialogs.messages[0].icon, MsgIcon::Critical);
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
    port.openFailure = PortErrorKind::PermissionDenied;
    form.Combo1.userChoose(6);
    EXPECT_FALSE(port.isOpen());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "打开串口失败！");
    EXPECT_EQ(dialogs.messages[0].title, "ZELTRA");
    EXPECT_EQ(dialogs.messages[0].icon, MsgIcon::Critical);
    EXPECT_EQ(dialogs.messages[0].detail, "scripted failure");
    EXPECT_EQ(form.Label8.caption(), statusBefore);
    EXPECT_TRUE(port.writes.empty());
}

TEST_F(PortSetupTest, ExitAsksAndSaysGoodbyeOnlyWithThePortOpen)
{
    int closeRequests = 0;
    editor.requestClose = [&] { ++closeRequests; };
    form.Command10.userClick();
    form.mnuexit.userClick();
    EXPECT_EQ(closeRequests, 2);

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

    EXPECT_TRUE(editor.closeRequested());
    ASSERT_EQ(port.writes.size(), 1u);
    EXPECT_EQ(port.writes[0].bytes, hexBytes("A56735313130020100"));
    EXPECT_FALSE(port.isOpen());

    EXPECT_TRUE(editor.closeRequested()); // port closed: nothing written
    EXPECT_EQ(port.writes.size(), 1u);
}

} // namespace
} // namespace zeltra::testing
