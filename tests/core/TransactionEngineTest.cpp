/*
 * Tests the form's serial transaction engine on the fixture's virtual clock against a scripted
 * port. Each test either puts the form online or starts a code by setting PendingCommand and
 * enabling Timer1, then advances the clock so the timers tick. Timer1 polls until a ready reply
 * hands the pending code to a sender: Timer2, Timer3 or Timer4. That sender repeats its frame
 * until an acknowledgement stops it. Results are read from the written frames, the timer states,
 * PollCount, SendCount and the recorded dialogs. ScriptedDevice plays the device as the port's
 * peer, and LineLostTest adds port errors that arrive partway through a load.
 */
#include "LinkFixture.h"

#include "link/FrameBuilder.h"

namespace zeltra::testing {
namespace {

// buildFrame gives ConnectFrame for code 1 with CommandArg 127 and DisconnectFrame for code 1 with
// CommandArg 0, as the first test checks.
const Bytes ConnectFrame = hexBytes("A5673531313002017F");
const Bytes DisconnectFrame = hexBytes("A56735313130020100");

// A device that answers polls and acknowledges with group and item; blocks come back with
// their payload lengths. Enough to drive the link without the full simulator.
struct ScriptedDevice {
    // The same port the form writes to, so each reply arrives on the line the form reads from.
    ScriptedSerialPort& port;
    bool answerPolls = true;
    bool acknowledge = true;
    // Runs for every frame the form writes; each reply lands 1 ms of virtual time later.
    void operator()(const Bytes& w) const
    {
        // A poll gets no acknowledgement of its own, so the return keeps it from reaching the
        // acknowledgement below.
        if (w == Poll) {
            if (answerPolls) port.arrive(Ready, 1);
            return;
        }
        // With acknowledge off, no frame is ever answered, so its sender repeats it until its
        // budget runs out.
        if (!acknowledge || w.size() < 9) return;
        // A block request has 5 at byte 6 and 0x10 at byte 9, and names its block at byte 10. The
        // reply echoes 0x10 and the block, zero-padded to 13 bytes for 0x26, 9 for 0x27 and 8 for
        // any other block.
        if (w[6] == 5 && w[9] == 0x10) {
            const int block = w[10];
            Bytes reply{0x10, static_cast<std::uint8_t>(block)};
            reply.resize(block == 0x26 ? 13 : block == 0x27 ? 9 : 8, 0);
            port.arrive(reply, 1);
            return;
        }
        // Echoes bytes 7 and 8 after 0x35 0x82. For ConnectFrame these are 01 7F, which gives
        // 3582017F, the reply the Connect row takes.
        port.arrive({0x35, 0x82, w[7], w[8]}, 1);
    }
};

struct TransactionEngineTest : LinkFixture {
    // Makes a ScriptedDevice the port's peer; with the defaults it answers polls and acknowledges
    // every frame.
    void attachDevice(bool answerPolls = true, bool acknowledge = true)
    {
        port.peer = ScriptedDevice{port, answerPolls, acknowledge};
    }
    // The code must be set before Timer1 runs, because the ready reply that Timer1's polls bring
    // hands on whatever PendingCommand holds at that point.
    void start(int code)
    {
        form.PendingCommand = code;
        form.Timer1.setEnabled(true);
    }
};

// Code 11 puts LoadBlock at byte 10, RecallGroup at byte 7 and RecallMode at byte 8: 0x11, 11 and
// 0x0B give 0511 0B10 0B08.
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
    // A code that no frame belongs to gives an empty frame.
    EXPECT_TRUE(buildFrame(form, 99).empty());
}

// With no peer attached, nothing answers, so every poll goes unanswered.
TEST_F(TransactionEngineTest, SilentDeviceWhileConnectingFailsAfter101PollsAndGoesOffline)
{
    form.SendCount = 7; // a poll failure leaves the frame count alone
    // The click opens the port and shows the loading view before any poll is sent.
    form.mnulianji.userClick();
    EXPECT_EQ(form.Label8.caption(), "正在联机中.....");
    EXPECT_FALSE(form.XTab1.visible());
    EXPECT_TRUE(form.Label9.visible());
    EXPECT_EQ(form.Label9.caption(), "请稍后正在加载数据......");

    // 5000 ms covers the whole poll budget. Polls are the only writes, and the failure dialog is
    // raised once.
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
    // A failed poll run resets PollCount to 0 but leaves SendCount as it was.
    EXPECT_EQ(form.PollCount, 0);
    EXPECT_EQ(form.SendCount, 7);
}

TEST_F(TransactionEngineTest, SilentDeviceWhileOnlineReportsTheFailedOperation)
{
    beOnline();
    // As a recall leaves it: the loading view up and EQ sending held back.
    form.Label9.setCaption("kept");
    form.Label9.setVisible(true);
    form.XTab1.setVisible(false);
    form.EqSendEnabled = false;
    // Code 11 fails while online with the message that applies online, not the connect-failure
    // one.
    start(11);
    clock.advance(5000);
    EXPECT_EQ(countWrites(Poll), 101);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "操  作  失  败!");
    EXPECT_EQ(dialogs.messages[0].title, "系统提示");
    // The recall is over: its view ends, and EQ edits are sent again.
    EXPECT_TRUE(form.XTab1.visible());
    EXPECT_FALSE(form.Label9.visible());
    EXPECT_TRUE(form.online());
    EXPECT_TRUE(form.EqSendEnabled);
}

TEST_F(TransactionEngineTest, UnacknowledgedFrameIsSent101TimesThenFailsWithTheSendersTitle)
{
    // The failure dialog's title follows the code, so each code is checked in its own pass.
    for (auto [code, title] : {std::pair{1, "提示2"}, std::pair{70, "提示3"}}) {
        SCOPED_TRACE(code);
        port.writes.clear();
        dialogs.messages.clear();
        // The loop reuses one fixture, so the counters, writes and dialogs from the previous pass
        // are cleared first.
        form.SendCount = form.PollCount = 0;
        beOnline();
        form.SlotText = "3";
        // The device answers polls but never acknowledges, so the sender repeats the frame.
        attachDevice(true, false);
        bool senderStoppedBeforeBox = false;
        // Runs while the box is up. It records whether both senders had already stopped, then lets
        // 200 ms pass, so any frame sent under the box would push the count past 101.
        dialogs.whileShown = [&] {
            senderStoppedBeforeBox = !form.Timer2.enabled() && !form.Timer3.enabled();
            clock.advance(200); // a modal box lets time pass
        };
        start(code);
        clock.advance(4000);
        const Bytes frame = buildFrame(form, code);
        // The frame is written exactly 101 times.
        EXPECT_EQ(countWrites(frame), 101);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, "通信发生异常!");
        EXPECT_EQ(dialogs.messages[0].title, title);
        EXPECT_TRUE(senderStoppedBeforeBox);
        // SendCount is reset by the failure, but PendingCommand keeps the code that failed.
        EXPECT_EQ(form.SendCount, 0);
        EXPECT_EQ(form.PendingCommand, code);
        // Closed so that the next pass's beOnline opens the port again.
        port.close();
    }
}

TEST_F(TransactionEngineTest, RepliesThatMatchNothingAreNoiseAndThePollGoesOn)
{
    beOnline();
    // Each poll gets 0x33 0x44, which no row takes.
    port.peer = [&](const Bytes& w) {
        if (w == Poll) port.arrive({0x33, 0x44}, 1);
    };
    start(52);
    clock.advance(5000);
    // Because the reply is treated as noise, no poll stops Timer1, so all 101 polls are spent and
    // the operation fails.
    EXPECT_EQ(countWrites(Poll), 101) << "every poll within the budget";
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "操  作  失  败!");
    EXPECT_EQ(form.PendingCommand, 52);
    // The unmatched bytes are dropped from RxHex rather than kept for the next reply.
    EXPECT_TRUE(form.RxHex.empty());
}

// A byte lost from a reply, or a reply later than a tick: the transaction still completes.
TEST_F(TransactionEngineTest, ALostByteOrALateDuplicateDoesNotEndTheTransaction)
{
    beOnline();
    int polls = 0;
    port.peer = [&](const Bytes& w) {
        if (w == Poll) {
            // The first ready reply loses a byte; later ones come 45 ms late, after more polls.
            ++polls;
            // The single 0x5A matches no row, so polling goes on. Each 45 ms ready reply comes
            // after more polls have been sent, so one poll's answer can arrive twice.
            port.arrive(polls == 1 ? Bytes{0x5A} : Ready, polls == 1 ? 1 : 45);
        } else if (w.size() >= 9) {
            // Acknowledgements are also 45 ms late, so the sender may repeat before its
            // acknowledgement arrives, and a duplicate acknowledgement can follow.
            port.arrive({0x35, 0x82, w[7], w[8]}, 45);
        }
    };
    // This slider edit starts code 52.
    form.HcSlide1[3].userSetValue(450);
    // Waits until the first edit is on the line before the second edit starts code 50.
    ASSERT_TRUE(clock.runUntil([&] { return countWrites(buildFrame(form, 52)) > 0; }, 2000));
    form.HcSlide1[1].userSetValue(10);
    clock.advance(2000);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_GE(countWrites(buildFrame(form, 52)), 1);
    EXPECT_GE(countWrites(buildFrame(form, 50)), 1) << "the second edit went out after a late duplicate";
    // Both edits ended with every timer stopped and no dialog, even though replies were late or
    // duplicated.
    EXPECT_FALSE(form.Timer1.enabled() || form.Timer2.enabled() || form.Timer3.enabled() ||
                 form.Timer4.enabled());
    EXPECT_EQ(form.SendCount, 0);
}

// Which row of the receive path acted on one reply, told by what it leaves behind.
enum class Row { ReadyReply, Connect, Block, Disconnect, AckA, AckB, AckBulk, Unmatched };

TEST_F(TransactionEngineTest, EachReplyIsTakenByItsRowOnlyUnderItsCode)
{
    // Each case gives the code pending, the reply in hex, and the row expected to act on it.
    const struct {
        int pending;
        std::string_view reply;
        Row row;
    } cases[] = {
        {0, "5A79", Row::ReadyReply},           // whatever is pending
        {1, "5A793582017F", Row::ReadyReply},   // the ReadyReply comes first
        {1, "3582017F", Row::Connect},
        {52, "3582017F", Row::Unmatched},
        {11, "1009000000000000", Row::Block},
        {11, "10090000000000", Row::Unmatched},   // a block that lost a byte
        {11, "1001000000000000", Row::Unmatched}, // a block that was not asked for
        {1, "1009000000000000", Row::Unmatched},  // a block only while a block is requested
        {11, "1028000000000000", Row::Unmatched}, // no block 0x28
        {11, "1000000000000000", Row::Unmatched},
        {1, "35820100", Row::Disconnect},
        {11, "35820100", Row::Unmatched},
        {52, "3582070F99", Row::AckA},          // bytes after the compared ones are ignored
        {17, "35820701", Row::AckA},
        {36, "35820701", Row::AckA},
        {37, "35820701", Row::Unmatched},
        {12, "358203FF", Row::AckA},            // six characters compared
        {25, "358205AB", Row::AckB},
        {13, "35820507", Row::AckB},
        {71, "358213", Row::AckBulk},
        {52, "358213", Row::Unmatched},
        {52, "3582", Row::Unmatched},
    };
    // Every case starts from the same seeded state, so a row can be identified by what it changed.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.pending << " " << c.reply);
        // The Disconnect row closes the port, so the case after it must reopen it.
        if (!port.isOpen()) beOnline();
        form.PendingCommand = c.pending;
        // The seeded values are LoadBlock 9, PollCount 5 and SendCount 7. A Block reply for block
        // 9 moves LoadBlock to 0x0A, and the counts tell a reset (0, 0) from a count left alone
        // (5, 7).
        form.LoadBlock = 9;
        form.PollCount = 5;
        form.SendCount = 7;
        // All four timers are switched on, so each timer the row stops shows up as off.
        for (Timer* t : {&form.Timer1, &form.Timer2, &form.Timer3, &form.Timer4}) t->setEnabled(true);
        port.arrive(hexBytes(c.reply));
        clock.wait(1);    // on the line, not yet taken
        port.onReceive(); // the notification, run here so that no timer ticks after it

        // Every row, whether or not it matched, leaves RxHex empty.
        EXPECT_TRUE(form.RxHex.empty());
        const bool counted = form.PollCount == 5 && form.SendCount == 7;
        const bool reset = form.PollCount == 0 && form.SendCount == 0;
        const bool t1 = form.Timer1.enabled(), t2 = form.Timer2.enabled(), t3 = form.Timer3.enabled(),
                   t4 = form.Timer4.enabled();
        switch (c.row) {
        case Row::ReadyReply:
            // A ready reply stops only the poller Timer1. It leaves the senders and both counts
            // alone.
            EXPECT_TRUE(!t1 && t2 && t3 && t4 && counted);
            EXPECT_EQ(form.PendingCommand, c.pending);
            break;
        case Row::Connect:
            // A connect acknowledgement starts the load: code 11 from block 1, with Timer1 polling
            // again and Timer2 stopped.
            EXPECT_TRUE(t1 && !t2 && reset && form.mnutuoji.enabled());
            EXPECT_EQ(form.PendingCommand, 11);
            EXPECT_EQ(form.LoadBlock, 1);
            break;
        case Row::Block:
            EXPECT_TRUE(t1 && !t2 && reset);
            EXPECT_EQ(form.PendingCommand, 11);
            EXPECT_EQ(form.LoadBlock, 0x0A);
            break;
        case Row::Disconnect:
            // A disconnect acknowledgement stops all four timers, closes the port and zeroes
            // LoadBlock.
            EXPECT_TRUE(!t1 && !t2 && !t3 && !t4 && reset && !port.isOpen());
            EXPECT_EQ(form.LoadBlock, 0);
            break;
        case Row::AckA:
        case Row::AckB:
        case Row::AckBulk:
            // Only the owning sender stops.
            EXPECT_TRUE(t1 && reset);
            // An AckA stops only Timer2, an AckB only Timer3 and an AckBulk only Timer4.
            EXPECT_EQ(t2, c.row != Row::AckA);
            EXPECT_EQ(t3, c.row != Row::AckB);
            EXPECT_EQ(t4, c.row != Row::AckBulk);
            EXPECT_EQ(form.PendingCommand, c.pending);
            break;
        case Row::Unmatched:
            // Noise: dropped, and whatever was running goes on.
            EXPECT_TRUE(t1 && t2 && t3 && t4 && counted);
            EXPECT_EQ(form.PendingCommand, c.pending);
            EXPECT_EQ(form.LoadBlock, 9);
            break;
        }
    }
    // No reply in the table raises a dialog.
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(TransactionEngineTest, DisconnectAcknowledgementClearsTheArgumentsButKeepsTheCode)
{
    beOnline();
    form.PendingCommand = 1;
    form.CommandArg = 0;
    form.CommandIndex = 4;
    form.RecallGroup = 0x11;
    form.RecallMode = 3;
    port.arrive(hexBytes("35820100"));
    // 30 ms is enough for the reply that is already on the line to be taken.
    clock.advance(30);
    EXPECT_EQ(form.CommandArg, 0);
    EXPECT_EQ(form.CommandIndex, 0);
    EXPECT_EQ(form.RecallGroup, 0);
    EXPECT_EQ(form.RecallMode, 0);
    // The arguments are cleared, but PendingCommand still holds 1.
    EXPECT_EQ(form.PendingCommand, 1);
    EXPECT_FALSE(form.mnutuoji.enabled());
    EXPECT_TRUE(form.mnulianji.enabled());
}

TEST_F(TransactionEngineTest, ReadyReplyWithTrailingBytesActsAsReadyAndDropsTheRest)
{
    beOnline();
    form.CommandArg = 0;
    port.peer = [&](const Bytes& w) {
        // A ready reply with a disconnect acknowledgement stuck to its end.
        if (w == Poll) port.arrive({0x5A, 0x79, 0x35, 0x82, 0x01, 0x00}, 1);
    };
    start(1);
    clock.advance(70);
    // The trailing 35820100 is dropped along with the ready reply, so the disconnect frame is sent
    // but never acknowledged, and the port stays open.
    EXPECT_EQ(countWrites(DisconnectFrame), 1); // sent, not taken as acknowledged
    EXPECT_TRUE(form.online());
    EXPECT_TRUE(form.RxHex.empty());
}

TEST_F(TransactionEngineTest, NewCodeSupersedesTheRunningOneAndItsLateAckIsUnmatched)
{
    beOnline();
    form.CommandArg = 127;
    port.peer = [&](const Bytes& w) {
        // Polls are answered at once, but each acknowledgement takes 15 ms.
        if (w == Poll) port.arrive(Ready, 1);
        else port.arrive({0x35, 0x82, w[7], w[8]}, 15); // a slow acknowledgement
    };
    start(1);
    clock.advance(65); // the connect frame is on the line, its acknowledgement not yet back
    ASSERT_EQ(countWrites(ConnectFrame), 1);
    // Starting code 52 replaces code 1 while code 1's acknowledgement is still on its way.
    start(52);
    clock.advance(200);
    // Code 1 is not sent again, and its late 3582017F arrives under code 52, where the table shows
    // it matches nothing.
    EXPECT_EQ(countWrites(ConnectFrame), 1);
    // Code 52's own acknowledgement then stops the timers.
    EXPECT_FALSE(form.Timer1.enabled() || form.Timer2.enabled() || form.Timer3.enabled());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(form.PendingCommand, 52);
}

TEST_F(TransactionEngineTest, EveryRepetitionCarriesTheValueShownAtItsTick)
{
    beOnline();
    // Without acknowledgements the sender repeats, and SendCount counts each repetition.
    attachDevice(true, false);
    form.Text7[3].setText("4.5KHZ");
    start(52);
    ASSERT_TRUE(clock.runUntil([&] { return form.SendCount == 1; }, 200));
    // The text is changed between two repetitions, and the next frame takes the new value.
    form.Text7[3].setText("8.5KHZ");
    clock.advance(20);
    ASSERT_EQ(form.SendCount, 2);
    // The two frames differ only in their last two bytes, which each repetition builds from the
    // text shown when its tick runs.
    EXPECT_EQ(port.writes[port.writes.size() - 2].bytes, hexBytes("A5673531313004070F0032"));
    EXPECT_EQ(port.writes.back().bytes, hexBytes("A5673531313004070F01C2"));
}

TEST_F(TransactionEngineTest, PollBudgetIsNotResetByTheReadyReply)
{
    beOnline();
    // 99 polls are already spent, so the next poll counts to 100.
    form.PollCount = 99;
    port.peer = [&](const Bytes& w) {
        if (w == Poll) port.arrive(Ready, 1);
    };
    // The ready reply hands code 52 to its sender without resetting PollCount.
    start(52); // never acknowledged: the sender keeps going, polls stay counted
    clock.advance(45);
    EXPECT_EQ(form.PollCount, 100);
    // Stopping the sender and restarting Timer1 brings one more poll, the 101st, which exhausts
    // the budget.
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
    // The ready reply arrives without any poll having been sent.
    port.arrive(Ready, 5);
    clock.advance(100);
    // Code 1 with CommandArg 0 is sent again as the disconnect frame.
    EXPECT_GE(countWrites(DisconnectFrame), 1);
    EXPECT_TRUE(form.Timer2.enabled());
    EXPECT_FALSE(form.Timer3.enabled()); // the sender that does not own the code stops itself
    EXPECT_FALSE(form.Timer4.enabled());
}

// Code 99 builds an empty frame, so after the ready reply no sender writes anything.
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
    // Only port 3 can open, and port 3 is the one selected.
    port.freePorts = {3};
    port.setPortNumber(3);
    form.CommandIndex = 4; // left over from an edit made before
    form.mnulianji.userClick();
    EXPECT_TRUE(port.isOpen());
    // The connect, all 39 block loads and the switch to online fit within 10 s of virtual time.
    ASSERT_TRUE(clock.runUntil([&] { return form.online(); }, 10000));
    // Going online clears CommandArg and the CommandIndex that an earlier edit left behind.
    EXPECT_EQ(form.CommandArg, 0);
    EXPECT_EQ(form.CommandIndex, 0);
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
    // The disconnect frame goes out once, and its acknowledgement closes the port.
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
    // With no free ports, the open fails: nothing is written, no dialog is raised, and the form
    // stays offline.
    port.freePorts = {};
    form.mnulianji.userClick();
    clock.advance(100);
    EXPECT_TRUE(port.writes.empty());
    EXPECT_EQ(form.Label8.caption(), "脱 机 状 态");
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(TransactionEngineTest, DisconnectWhileNotOnlineDoesNothing)
{
    // The port is open but the form is not online, so the disconnect click must be ignored.
    ASSERT_TRUE(port.open());
    form.mnutuoji.setEnabled(true); // connect reply came; the load is still running
    form.PendingCommand = 11;
    form.mnutuoji.userClick();
    // PendingCommand stays at 11 and Timer1 is not started.
    EXPECT_EQ(form.PendingCommand, 11);
    EXPECT_FALSE(form.Timer1.enabled());
}

TEST_F(TransactionEngineTest, ReceiveNotificationWithoutBytesIsIgnored)
{
    beOnline();
    form.RxHex = "";
    // With nothing buffered, the receive handler returns without waiting on the clock, unlike the
    // 1 ms wait a real reply gets.
    port.onReceive();
    EXPECT_EQ(clock.totalWaitedMs(), 0);
    EXPECT_TRUE(form.RxHex.empty());
}

} // namespace
} // namespace zeltra::testing

namespace zeltra::testing {
namespace {

struct LineLostTest : TransactionEngineTest {
    // Runs a connect until LoadBlock reaches the given block, so that an error lands partway
    // through the load.
    void connectAndLoadUntilBlock(int block)
    {
        attachDevice();
        form.mnulianji.userClick();
        ASSERT_TRUE(clock.runUntil([&] { return form.LoadBlock >= block; }, 20000));
    }
};

// A pulled cable: the port's error notification ends the link once, in the offline state a
// disconnect leaves, with the pages back; the next connect loads from the first block.
TEST_F(LineLostTest, ALineErrorEndsTheLinkOnceAndTheNextConnectLoadsAgain)
{
    connectAndLoadUntilBlock(5);
    form.MSComm1.onError(
        PortError{PortErrorKind::IoError, "/dev/ttyUSB0: Input/output error", "/dev/ttyUSB0", "Input/output error"});
    // A second error after the link has ended raises no second dialog.
    form.MSComm1.onError(PortError{PortErrorKind::HungUp, "/dev/ttyUSB0: the line hung up", "/dev/ttyUSB0"});
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "连接设备失败，检查通信连接是否正常或者选择其他通信端口连接!");
    EXPECT_EQ(dialogs.messages[0].title, "系统提示");
    EXPECT_EQ(dialogs.messages[0].icon, MsgIcon::Critical);
    // The detail is built from the first error's path and reason.
    EXPECT_EQ(dialogs.messages[0].detail, "COM1（/dev/ttyUSB0）：串口设备读写出错（系统提示：“Input/output error”）\n"
                                          "请检查串口线和设备的电源。");
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(form.Timer1.enabled() || form.Timer2.enabled() || form.Timer3.enabled() ||
                 form.Timer4.enabled());
    EXPECT_TRUE(form.mnulianji.enabled());
    EXPECT_FALSE(form.mnutuoji.enabled());
    EXPECT_EQ(form.Label8.caption(), "脱 机 状 态");
    EXPECT_EQ(form.Label8.color(), colors::Red);
    EXPECT_FALSE(form.Label9.visible());
    EXPECT_TRUE(form.XTab1.visible());
    EXPECT_TRUE(form.EqSendEnabled);
    // All timers are stopped, so no write follows the loss.
    const std::size_t writesAtLoss = port.writes.size();
    clock.advance(2000);
    EXPECT_EQ(port.writes.size(), writesAtLoss) << "nothing is written to a port that is gone";

    form.mnulianji.userClick();
    ASSERT_TRUE(clock.runUntil([&] { return form.online(); }, 20000));
    ASSERT_GT(port.writes.size(), writesAtLoss + 1);
    // The write that follows the new session's first one is the connect frame, so the load starts
    // again from the connect rather than from the block where it stopped.
    EXPECT_EQ(port.writes[writesAtLoss + 1].bytes, ConnectFrame);
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

TEST_F(LineLostTest, AConnectWhoseFramesAreNeverAcknowledgedEndsOffline)
{
    // Polls are answered, but no frame is acknowledged, so the connect frame's sender fails while
    // the form is still connecting.
    attachDevice(true, false);
    form.mnulianji.userClick();
    clock.advance(5000);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "通信发生异常!");
    EXPECT_EQ(form.Label8.caption(), "脱 机 状 态");
    EXPECT_TRUE(form.mnulianji.enabled());
    EXPECT_FALSE(form.Label9.visible());
    EXPECT_TRUE(form.XTab1.visible());
    // The failure also clears ConnectLoad, as well as showing the offline state and bringing the
    // pages back.
    EXPECT_FALSE(form.ConnectLoad);
}

} // namespace
} // namespace zeltra::testing
