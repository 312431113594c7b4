#include "LinkFixture.h"

#include "link/FrameBuilder.h"

namespace zeltra::testing {
namespace {

const Bytes Poll{0xD7};
const Bytes Ready{0x5A, 0x79};
const Bytes ConnectFrame = hexBytes("A5673531313002017F");
const Bytes DisconnectFrame = hexBytes("A56735313130020100");

// A device that answers polls and acknowledges with group and item; blocks come back with
// their payload lengths. Enough to drive the link without the full simulator.
struct ScriptedDevice {
    ScriptedSerialPort& port;
    bool answerPolls = true;
    bool acknowledge = true;
    void operator()(const Bytes& w) const
    {
        if (w == Poll) {
            if (answerPolls) port.arrive(Ready, 1);
            return;
        }
        if (!acknowledge || w.size() < 9) return;
        if (w[6] == 5 && w[9] == 0x10) {
            const int block = w[10];
            Bytes reply{0x10, static_cast<std::uint8_t>(block)};
            reply.resize(block == 0x26 ? 13 : block == 0x27 ? 9 : 8, 0);
            port.arrive(reply, 1);
            return;
        }
        port.arrive({0x35, 0x82, w[7], w[8]}, 1);
    }
};

struct TransactionEngineTest : LinkFixture {
    void attachDevice(bool answerPolls = true, bool acknowledge = true)
    {
        port.peer = ScriptedDevice{port, answerPolls, acknowledge};
    }
    void start(int code)
    {
        form.PendingCommand = code;
        form.Timer1.setEnabled(true);
    }
};

TEST_F(TransactionEngineTest, LinkFramesCarryTheirArguments)
{
    form.CommandArg = 127;
    EXPECT_EQ(buildFrame(form, 1), ConnectFrame);
    form.CommandArg = 0;
    EXPECT_EQ(buildFrame(form, 1), DisconnectFrame);
    form.LoadBlock = 1;
    EXPECT_EQ(buildFrame(form, 11), hexBytes("A567353131300500001001 08"));
    form.RecallGroup = 0x11;
    form.RecallMode = 11;
    form.LoadBlock = 0x0B;
    EXPECT_EQ(buildFrame(form, 11), hexBytes("A567353131300511 0B100B08"));
    EXPECT_TRUE(buildFrame(form, 99).empty());
}

TEST_F(TransactionEngineTest, SilentDeviceWhileConnectingFailsAfter101PollsAndGoesOffline)
{
    form.mnulianji.userClick();
    EXPECT_EQ(form.Label8.caption(), "正在联机中.....");
    EXPECT_FALSE(form.XTab1.visible());
    EXPECT_TRUE(form.Label9.visible());
    EXPECT_EQ(form.Label9.caption(), "请稍后正在加载数据......");

    clock.advance(5000);
    EXPECT_EQ(countWrites(Poll), 101);
    EXPECT_EQ(port.writes.size(), 101u);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "连接设备失败，检查通信连接是否正常或者选择其他通信端口连接!");
    EXPECT_EQ(dialogs.messages[0].title, "系统提示");
    EXPECT_EQ(dialogs.messages[0].icon, MsgIcon::Critical);
    EXPECT_FALSE(form.Label9.visible());
    EXPECT_TRUE(form.XTab1.visible());
    EXPECT_EQ(form.Label8.caption(), "脱 机 状 态");
    EXPECT_EQ(form.Label8.color(), colors::Red);
    EXPECT_FALSE(form.Timer1.enabled());
    EXPECT_EQ(form.PollCount, 0);
}

TEST_F(TransactionEngineTest, SilentDeviceWhileOnlineReportsTheFailedOperation)
{
    beOnline();
    form.Label9.setCaption("kept");
    form.Label9.setVisible(true);
    form.XTab1.setVisible(false);
    start(52);
    clock.advance(5000);
    EXPECT_EQ(countWrites(Poll), 101);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "操  作  失  败!");
    EXPECT_EQ(dialogs.messages[0].title, "系统提示");
    EXPECT_TRUE(form.XTab1.visible());
    EXPECT_TRUE(form.Label9.visible());
    EXPECT_EQ(form.Label9.caption(), "kept");
    EXPECT_TRUE(form.online());
}

TEST_F(TransactionEngineTest, UnacknowledgedFrameIsSent101TimesThenFailsWithTheSendersTitle)
{
    for (auto [code, title] : {std::pair{1, "提示2"}, std::pair{70, "提示3"}}) {
        SCOPED_TRACE(code);
        port.writes.clear();
        dialogs.messages.clear();
        form.SendCount = form.PollCount = 0;
        beOnline();
        form.SlotText = "3";
        attachDevice(true, false);
        bool senderStoppedBeforeBox = false;
        dialogs.whileShown = [&] {
            senderStoppedBeforeBox = !form.Timer2.enabled() && !form.Timer3.enabled();
            clock.advance(200); // a modal box lets time pass
        };
        start(code);
        clock.advance(4000);
        const Bytes frame = buildFrame(form, code);
        EXPECT_EQ(countWrites(frame), 101);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, "通信发生异常!");
        EXPECT_EQ(dialogs.messages[0].title, title);
        EXPECT_TRUE(senderStoppedBeforeBox);
        EXPECT_EQ(form.SendCount, 0);
        EXPECT_EQ(form.PendingCommand, code);
        port.close();
    }
}

TEST_F(TransactionEngineTest, UnmatchedReplyStopsEveryTimerSilently)
{
    beOnline();
    port.peer = [&](const Bytes& w) {
        if (w == Poll) port.arrive({0x33, 0x44}, 1);
    };
    start(52);
    form.PollCount = 7;
    clock.advance(1000);
    EXPECT_EQ(countWrites(Poll), 1);
    EXPECT_FALSE(form.Timer1.enabled() || form.Timer2.enabled() || form.Timer3.enabled() ||
                 form.Timer4.enabled());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(form.PollCount, 8);
    EXPECT_EQ(form.PendingCommand, 52);
    EXPECT_TRUE(form.RxHex.empty());
}

TEST_F(TransactionEngineTest, ReadyReplyWithTrailingBytesActsAsReadyAndDropsTheRest)
{
    beOnline();
    form.CommandArg = 0;
    port.peer = [&](const Bytes& w) {
        if (w == Poll) port.arrive({0x5A, 0x79, 0x35, 0x82, 0x01, 0x00}, 1);
    };
    start(1);
    clock.advance(70);
    EXPECT_EQ(countWrites(DisconnectFrame), 1); // sent, not taken as acknowledged
    EXPECT_TRUE(form.online());
    EXPECT_TRUE(form.RxHex.empty());
}

TEST_F(TransactionEngineTest, NewCodeSupersedesTheRunningOneAndItsLateAckIsUnmatched)
{
    beOnline();
    form.CommandArg = 127;
    port.peer = [&](const Bytes& w) {
        if (w == Poll) port.arrive(Ready, 1);
        else port.arrive({0x35, 0x82, w[7], w[8]}, 15); // a slow acknowledgement
    };
    start(1);
    clock.advance(65); // the connect frame is on the line, its acknowledgement not yet back
    ASSERT_EQ(countWrites(ConnectFrame), 1);
    start(52);
    clock.advance(200);
    EXPECT_EQ(countWrites(ConnectFrame), 1);
    EXPECT_FALSE(form.Timer1.enabled() || form.Timer2.enabled() || form.Timer3.enabled());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(form.PendingCommand, 52);
}

TEST_F(TransactionEngineTest, PollBudgetIsNotResetByTheReadyReply)
{
    beOnline();
    form.PollCount = 99;
    port.peer = [&](const Bytes& w) {
        if (w == Poll) port.arrive(Ready, 1);
    };
    start(52); // never acknowledged: the sender keeps going, polls stay counted
    clock.advance(45);
    EXPECT_EQ(form.PollCount, 100);
    form.Timer2.setEnabled(false);
    form.Timer1.setEnabled(true);
    clock.advance(20);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "操  作  失  败!");
}

TEST_F(TransactionEngineTest, SpontaneousReadyReplyResendsTheLastCode)
{
    beOnline();
    form.PendingCommand = 1;
    form.CommandArg = 0;
    port.arrive(Ready, 5);
    clock.advance(100);
    EXPECT_GE(countWrites(DisconnectFrame), 1);
    EXPECT_TRUE(form.Timer2.enabled());
    EXPECT_FALSE(form.Timer3.enabled()); // the sender that does not own the code stops itself
    EXPECT_FALSE(form.Timer4.enabled());
}

TEST_F(TransactionEngineTest, CodeOwnedByNoSenderSendsNothing)
{
    beOnline();
    attachDevice();
    start(99);
    clock.advance(100);
    EXPECT_EQ(port.writes.size(), 1u); // the poll only
    EXPECT_FALSE(form.Timer2.enabled() || form.Timer3.enabled() || form.Timer4.enabled());
}

TEST_F(TransactionEngineTest, ConnectLoadsEveryBlockGoesOnlineThenDisconnectClosesThePort)
{
    attachDevice();
    port.freePorts = {3};
    port.setPortNumber(3);
    form.mnulianji.userClick();
    EXPECT_TRUE(port.isOpen());
    ASSERT_TRUE(clock.runUntil([&] { return form.online(); }, 10000));
    EXPECT_EQ(form.Label8.caption(), "联 机 状 态");
    EXPECT_EQ(form.Label8.color(), colors::Green);
    EXPECT_FALSE(form.Label9.visible());
    EXPECT_TRUE(form.XTab1.visible());
    EXPECT_TRUE(form.EqSendEnabled);
    EXPECT_TRUE(form.mnutuoji.enabled());
    // Every block requested once, in order.
    std::vector<int> requested;
    for (const auto& w : written())
        if (w.size() == 12) requested.push_back(w[10]);
    ASSERT_EQ(requested.size(), 39u);
    for (int i = 0; i < 39; ++i) EXPECT_EQ(requested[static_cast<std::size_t>(i)], i + 1);
    EXPECT_TRUE(dialogs.messages.empty());

    form.mnutuoji.userClick();
    clock.advance(200);
    EXPECT_EQ(countWrites(DisconnectFrame), 1);
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(form.Label8.caption(), "脱 机 状 态");
    EXPECT_EQ(form.Label8.color(), colors::Red);
    EXPECT_TRUE(form.mnulianji.enabled());
    EXPECT_FALSE(form.mnutuoji.enabled());
}

TEST_F(TransactionEngineTest, ConnectOnAPortThatCannotOpenStartsNothing)
{
    port.freePorts = {};
    form.mnulianji.userClick();
    clock.advance(100);
    EXPECT_TRUE(port.writes.empty());
    EXPECT_EQ(form.Label8.caption(), "脱 机 状 态");
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(TransactionEngineTest, DisconnectWhileNotOnlineDoesNothing)
{
    ASSERT_TRUE(port.open());
    form.mnutuoji.setEnabled(true); // connect reply came; the load is still running
    form.PendingCommand = 11;
    form.mnutuoji.userClick();
    EXPECT_EQ(form.PendingCommand, 11);
    EXPECT_FALSE(form.Timer1.enabled());
}

TEST_F(TransactionEngineTest, ReceiveNotificationWithoutBytesIsIgnored)
{
    beOnline();
    form.RxHex = "";
    port.onReceive();
    EXPECT_EQ(clock.totalWaitedMs(), 0);
    EXPECT_TRUE(form.RxHex.empty());
}

} // namespace
} // namespace zeltra::testing
