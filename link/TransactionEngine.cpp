#include "link/TransactionEngine.h"

#include "form/Form1.h"
#include "link/FrameBuilder.h"
#include "link/PortErrorDetails.h"
#include "link/ReplyTable.h"
#include "link/LoadingView.h"
#include "params/BlockTable.h"
#include "params/Codecs.h"

namespace zeltra {

namespace {
const char* const ConnectFailed = "连接设备失败，检查通信连接是否正常或者选择其他通信端口连接!";

bool startsWith(const std::string& text, std::string_view prefix)
{
    return text.size() >= prefix.size() && std::string_view(text).substr(0, prefix.size()) == prefix;
}

// The text is one reply of this length, or several equal ones: the answers to a resent request
// that arrived together.
bool wholeCopies(const std::string& text, std::size_t length)
{
    if (length == 0 || text.empty() || text.size() % length != 0) return false;
    for (std::size_t at = length; at < text.size(); at += length)
        if (text.compare(at, length, text, 0, length) != 0) return false;
    return true;
}
} // namespace

TransactionEngine::TransactionEngine(Form1& form, LinkHooks hooks) : f_(form), hooks_(std::move(hooks))
{
    f_.Timer1.setTick([this] { pollTick(); });
    f_.Timer2.setTick([this] { senderTick(Sender::A); });
    f_.Timer3.setTick([this] { senderTick(Sender::B); });
    f_.Timer4.setTick([this] { bulkTick(); });
    f_.MSComm1.onReceive = [this] { receive(); };
    f_.MSComm1.onError = [this](const PortError& error) { lineLost(error); };
    f_.mnulianji.onClick = [this] { connectClick(); };
    f_.mnutuoji.onClick = [this] { disconnectClick(); };
}

Timer& TransactionEngine::timerOf(Sender which)
{
    switch (which) {
    case Sender::A: return f_.Timer2;
    case Sender::B: return f_.Timer3;
    default: return f_.Timer4;
    }
}

void TransactionEngine::stopTimers()
{
    f_.Timer1.setEnabled(false);
    f_.Timer2.setEnabled(false);
    f_.Timer3.setEnabled(false);
    f_.Timer4.setEnabled(false);
}

void TransactionEngine::pollTick()
{
    f_.MSComm1.write(f_.PollByte);
    if (++f_.PollCount <= TransmissionLimit) return;

    f_.RxHex.clear();
    f_.Timer1.setEnabled(false);
    f_.PollCount = 0;
    if (!f_.online())
        f_.dialogs.messageBox(ConnectFailed, MsgButtons::Ok, MsgIcon::Critical, "系统提示");
    else
        f_.dialogs.messageBox("操  作  失  败!", MsgButtons::Ok, MsgIcon::Critical, "系统提示");
    endFailedLoad();
}

void TransactionEngine::senderTick(Sender which)
{
    Timer& timer = timerOf(which);
    if (senderOf(f_.PendingCommand) != which) {
        timer.setEnabled(false);
        return;
    }
    f_.TxFrame = buildFrame(f_, f_.PendingCommand);
    if (f_.TxFrame.empty()) {
        // Its arguments name no control (a band index out of range): nothing can be sent.
        timer.setEnabled(false);
        return;
    }
    f_.MSComm1.write(f_.TxFrame);
    if (++f_.SendCount <= TransmissionLimit) return;

    // Stopped before the modal box, so that ticks while it is open cannot stack more boxes.
    timer.setEnabled(false);
    f_.PollCount = 0;
    f_.SendCount = 0;
    f_.dialogs.messageBox("通信发生异常!", MsgButtons::Ok, MsgIcon::Critical,
                          which == Sender::A ? "提示2" : "提示3");
    endFailedLoad();
}

void TransactionEngine::endFailedLoad()
{
    // A connect that failed leaves the link offline, a recall that failed leaves it online;
    // either way the pages come back, and EQ edits are not left silently unsent.
    if (!f_.online()) {
        f_.ConnectLoad = false;
        f_.Label8.setCaption("脱 机 状 态");
        f_.Label8.setColor(colors::Red);
    }
    if (!f_.XTab1.visible() || f_.Label9.visible()) leaveLoadingView(f_);
}

void TransactionEngine::lineLost(const PortError& error)
{
    // Once: the port is closed below, and a closed port reports nothing more; the calls on
    // the dead port in between may report the fault again.
    if (!f_.MSComm1.isOpen() || endingLink_) return;
    endingLink_ = true;
    f_.MSComm1.clearOutput();
    goOffline();
    endingLink_ = false;
    leaveLoadingView(f_);
    f_.dialogs.messageBox(ConnectFailed, MsgButtons::Ok, MsgIcon::Critical, "系统提示",
                          portErrorDetails(error, f_.MSComm1.portNumber()));
}

void TransactionEngine::goOffline()
{
    f_.RxHex.clear();
    f_.Label8.setCaption("脱 机 状 态");
    f_.Label8.setColor(colors::Red);
    f_.mnutuoji.setEnabled(false);
    f_.mnulianji.setEnabled(true);
    f_.ConnectLoad = false;
    if (f_.MSComm1.isOpen()) f_.MSComm1.close();
    stopTimers();
    f_.PollCount = f_.SendCount = 0;
    f_.CommandArg = f_.CommandIndex = f_.RecallGroup = f_.LoadBlock = f_.RecallMode = 0;
}

void TransactionEngine::bulkTick()
{
    if (f_.PendingCommand != 71 || !hooks_.bulkFrame) {
        f_.Timer4.setEnabled(false);
        if (hooks_.downloadEnded) hooks_.downloadEnded();
        return;
    }
    f_.TxFrame = hooks_.bulkFrame();
    f_.MSComm1.write(f_.TxFrame);
    if (++f_.SendCount <= TransmissionLimit) return;

    f_.Timer4.setEnabled(false);
    f_.PollCount = 0;
    f_.SendCount = 0;
    f_.dialogs.messageBox("下载数据失败", MsgButtons::Ok, MsgIcon::Critical, "提示4");
    if (hooks_.downloadEnded) hooks_.downloadEnded();
}

void TransactionEngine::receive()
{
    // A notification for bytes that an earlier read already took: nothing to do.
    if (f_.MSComm1.bytesWaiting() == 0) return;
    // Let the whole reply arrive before reading it.
    f_.scheduler.wait(20);
    const Bytes bytes = f_.MSComm1.readAll();
    if (bytes.empty()) return;
    f_.RxHex += hexText(bytes);
    matchReply();
    f_.MSComm1.clearInput();
}

bool TransactionEngine::matchReply()
{
    const std::string& rx = f_.RxHex;
    const int code = f_.PendingCommand;

    if (startsWith(rx, "5A79")) {
        f_.RxHex.clear();
        f_.Timer1.setEnabled(false);
        f_.Timer2.setEnabled(true);
        f_.Timer3.setEnabled(true);
        f_.Timer4.setEnabled(true);
        if (hooks_.ready) hooks_.ready();
        return true;
    }
    if (code == 1 && startsWith(rx, "3582017F")) {
        f_.RxHex.clear();
        f_.mnutuoji.setEnabled(true);
        f_.Timer2.setEnabled(false);
        f_.PollCount = 0;
        f_.SendCount = 0;
        f_.Timer1.setEnabled(true);
        f_.PendingCommand = 11;
        f_.LoadBlock = 1;
        return true;
    }
    if (code == 11 && rx.size() >= 4 && rx[0] == '1' && rx[1] == '0') {
        // The text holds only uppercase hex digits: it is built from the bytes above.
        const int block = hexValue(std::string_view(rx).substr(2, 2), 2);
        // A block that lost a byte on the line would show later fields shifted or as 0, and one
        // that was not asked for (bytes of a payload that lost their start, say) would skip the
        // blocks between: values the device does not hold. Both are noise; the request goes on.
        // So is a block with other bytes in the same read: a copy that lost a byte followed by
        // the next copy is as long as a whole block, and nothing tells where its own bytes end.
        const DataBlock* table = findDataBlock(block);
        if (table != nullptr && block == f_.LoadBlock && wholeCopies(rx, 2 * static_cast<std::size_t>(table->length))) {
            takeBlock(block);
            return true;
        }
    }
    if (code == 1 && startsWith(rx, "35820100")) {
        goOffline();
        return true;
    }
    for (const Acknowledgement& ack : acknowledgements()) {
        if (ack.code != code || !startsWith(rx, ack.reply)) continue;
        if (code == 71 && hooks_.downloadDone) {
            hooks_.downloadDone();
        } else {
            f_.RxHex.clear();
            timerOf(ack.sender).setEnabled(false);
            f_.PollCount = f_.SendCount = 0;
            if (code == 70 && hooks_.slotStored) hooks_.slotStored();
        }
        if (hooks_.acknowledged) hooks_.acknowledged(code);
        return true;
    }
    // Matches nothing awaited: noise of the line, a reply cut short or one that came late.
    // Dropped; the running poll or sender repeats its frame within its budget, which ends in
    // the failure message if the device never answers properly.
    f_.RxHex.clear();
    return false;
}

void TransactionEngine::takeBlock(int block)
{
    f_.Timer2.setEnabled(false);
    // Decode from a copy: a redraw during decoding processes pending events, and a receive
    // event in between would otherwise clear the text under the rows that follow.
    const std::string rx = f_.RxHex;
    if (hooks_.decodeBlock) hooks_.decodeBlock(block, rx);

    if (block == 0x27) {
        goOnline();
    } else if (block == 0x25 && (f_.RecallGroup != 0 || f_.RecallMode != 0)) {
        endRecall();
    } else {
        requestBlock(block + 1);
    }
}

void TransactionEngine::requestBlock(int block)
{
    f_.RxHex.clear();
    f_.Timer2.setEnabled(false);
    f_.PollCount = f_.SendCount = 0;
    f_.PendingCommand = 11;
    f_.LoadBlock = block;
    f_.Timer1.setEnabled(true);
}

void TransactionEngine::goOnline()
{
    f_.RxHex.clear();
    stopTimers();
    f_.PollCount = f_.SendCount = 0;
    f_.mnulianji.setEnabled(false);
    f_.mnutuoji.setEnabled(true);
    f_.ConnectLoad = false;
    f_.EqSendEnabled = true;
    f_.Label8.setCaption("联 机 状 态");
    f_.Label8.setColor(colors::Green);
    f_.Label9.setCaption("数据加载完成...");
    f_.scheduler.wait(1000);
    f_.Label9.setVisible(false);
    f_.XTab1.setVisible(true);
    f_.CommandArg = f_.CommandIndex = f_.RecallGroup = f_.RecallMode = 0;
}

void TransactionEngine::endRecall()
{
    f_.RxHex.clear();
    stopTimers();
    f_.EqSendEnabled = true;
    f_.Label9.setCaption("调 用 完 成");
    f_.scheduler.wait(1000);
    f_.Label9.setVisible(false);
    f_.XTab1.setVisible(true);
    f_.PollCount = f_.SendCount = 0;
}

void TransactionEngine::connectClick()
{
    if (!f_.MSComm1.isOpen() && !f_.MSComm1.open()) return;
    f_.Label8.setCaption("正在联机中.....");
    f_.XTab1.setVisible(false);
    f_.Label9.setCaption("请稍后正在加载数据......");
    f_.Label9.setVisible(true);
    f_.EqSendEnabled = false;
    f_.ConnectLoad = true;
    f_.PendingCommand = 1;
    f_.CommandArg = 127;
    f_.Timer1.setEnabled(true);
}

void TransactionEngine::disconnectClick()
{
    if (!f_.online()) return;
    f_.PendingCommand = 1;
    f_.CommandArg = 0;
    f_.Timer1.setEnabled(true);
}

} // namespace zeltra
