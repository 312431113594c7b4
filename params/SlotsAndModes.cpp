#include "params/SlotsAndModes.h"

#include "form/Form1.h"
#include "link/LinkState.h"
#include "params/Numbers.h"

namespace zeltra {

namespace {
constexpr int RecallGroupOfModes = 0x11;
constexpr int SlotCode = 70;
constexpr int BlockRequestCode = 11;
} // namespace

bool validSlot(double n)
{
    // A negative answer, or one that rounds to 0 (0.4), would pass a test for 0 and above 8
    // only, and the slot byte of the frame must be 1..8: refuse them as well.
    return n <= 8 && nearest(n) >= 1;
}

SlotsAndModes::SlotsAndModes(Form1& form) : f_(form)
{
    f_.Command8.onClick = [this] { saveClick(); };
    f_.Command18.onClick = [this] { showModes(); };
    f_.Command19.onClick = [this] { hideModes(); };
    for (std::size_t i = 0; i < f_.mOption.size(); ++i)
        f_.mOption[i].onClick = [this, i] { modeClick(static_cast<int>(i)); };
}

void SlotsAndModes::saveClick()
{
    for (OptionButton& option : f_.mOption) option.setSelected(false);
    if (!canSend(f_)) {
        stopPollingUnlessConnecting(f_);
        f_.dialogs.messageBox("此功能在联机状态下才可使用!", MsgButtons::Ok, MsgIcon::Critical, "系统提示");
        return;
    }
    f_.SlotText = f_.dialogs.inputBox("请输入你要保存的位置1---8", "保存到设备", "0");
    if (!validSlot(Val(f_.SlotText))) {
        f_.dialogs.messageBox(std::string(InvalidSlotMessage), MsgButtons::Ok, MsgIcon::None, "提示");
        return;
    }
    startTransaction(f_, SlotCode);
}

void SlotsAndModes::slotStored()
{
    f_.dialogs.messageBox("当前数据已保存到模式" + shortest(Val(f_.SlotText)), MsgButtons::Ok, MsgIcon::None, "提示");
}

void SlotsAndModes::showModes()
{
    f_.Frame4.setVisible(true);
    f_.Frame4.bringToFront();
}

void SlotsAndModes::hideModes() { f_.Frame4.setVisible(false); }

void SlotsAndModes::modeClick(int index)
{
    // The sixteen buttons are one choice: the clicked one is the selected mode.
    for (std::size_t i = 0; i < f_.mOption.size(); ++i) f_.mOption[i].setSelected(static_cast<int>(i) == index);
    f_.Frame4.setVisible(false);
    if (!canSend(f_)) {
        stopPollingUnlessConnecting(f_);
        return;
    }
    f_.PendingCommand = BlockRequestCode;
    f_.LoadBlock = 1;
    f_.RecallGroup = RecallGroupOfModes;
    f_.XTab1.setVisible(false);
    f_.Label9.setCaption("请稍后......");
    f_.Label9.setVisible(true);
    f_.EqSendEnabled = false;
    f_.Timer1.setEnabled(true);
    f_.RecallMode = index + 1;
}

} // namespace zeltra
