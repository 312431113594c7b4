#pragma once

#include "form/Form2.h"
#include "toolkit/Controls.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Scheduler.h"
#include "toolkit/SerialPort.h"

#include <array>
#include <cstdint>
#include <string>

namespace zeltra {

// The platform facilities the window works through.
struct Platform {
    Scheduler& scheduler;
    SerialPort& port;
    Dialogs& dialogs;
};

// Every control of the main window and every field of the link, as plain state.
// Behaviour lives in the subsystems that act on it.
class Form1 {
public:
    explicit Form1(Platform platform);
    Form1(const Form1&) = delete;
    Form1& operator=(const Form1&) = delete;

    Scheduler& scheduler;
    SerialPort& MSComm1;
    Dialogs& dialogs;

    static constexpr const char* Caption = "ZELTRA";

    // Link fields. Flags are the system's 16-bit -1/0, kept here as bool.
    int PendingCommand = 0;
    int CommandArg = 0;
    int CommandIndex = 0;
    int LoadBlock = 0;
    int RecallGroup = 0;
    int RecallMode = 0;
    int PollCount = 0;
    int SendCount = 0;
    std::string RxHex;
    Bytes TxFrame;
    const Bytes PollByte{0xD7};
    bool EqSendEnabled = false;
    std::array<std::uint8_t, 5> LockFlags{};
    std::string SlotText;

    Timer Timer1; // poll
    Timer Timer2; // sender A
    Timer Timer3; // sender B
    Timer Timer4; // bulk sender

    // Window and link controls.
    Form2 splash;
    ComboBox Combo1;
    Label Label8{"脱 机 状 态", colors::Red};
    Label Label9;
    TabStrip XTab1{{"音乐参数调节", "麦克风参数调节", "效果参数调节", "中置及环绕参数", "超低音及音量设定"}};
    MenuItem mnuexit{"退出"};
    MenuItem mnulianji{"联机"};
    MenuItem mnutuoji{"脱机"};
    Button Command10{"退出"};

    // Online: the port is open and the connect item is disabled.
    bool online() const { return MSComm1.isOpen() && !mnulianji.enabled(); }
};

} // namespace zeltra
