/*
 * Opens, configures and releases the form's serial port for the device link. Both scanPorts and
 * choosePort finish in configure, which applies linkPortSettings and empties both buffers.
 * confirmExit writes exitFrame before it closes the port. Failures are shown in a message box, and
 * portErrorDetails supplies the details.
 */
#include "link/PortSetup.h"

#include "form/Form1.h"
#include "link/Frame.h"
#include "link/PortErrorDetails.h"

namespace zeltra {

PortSettings linkPortSettings()
{
    PortSettings s;
    s.settings = "38400,n,8,1";
    return s;
}

Bytes exitFrame() { return makeFrame(9, 0x01, 0x00); }

namespace {
bool configure(SerialPort& port)
{
    // The settings result is kept, but both buffers are emptied whether or not it succeeded, so
    // bytes left from before never reach the next exchange.
    const bool applied = port.applySettings(linkPortSettings());
    port.clearOutput();
    port.clearInput();
    return applied;
}
} // namespace

int scanPorts(Form1& form)
{
    SerialPort& port = form.MSComm1;
    std::vector<PortAttempt> refused;
    // Counting down, the first port that opens wins, so COM8 comes before COM3. If no port opens,
    // the loop leaves n at 0.
    int n = 8;
    for (; n >= 1; --n) {
        port.setPortNumber(n);
        if (port.open()) break;
        refused.push_back({n, port.lastError()});
    }
    if (n >= 1) {
        form.dialogs.messageBox("已选择COM" + std::to_string(n) + "为通信端口", MsgButtons::Ok, MsgIcon::None,
                                "通信端口选择");
        form.Combo1.setText("COM" + std::to_string(n));
    } else {
        // COM1, the last port tried, stays set: a later connect tries it again.
        form.dialogs.messageBox("当前没有空闲端口或端口被占用,请检查端口设置!", MsgButtons::Ok, MsgIcon::Critical,
                                "提示", portErrorDetails(refused));
        form.Combo1.setText("请选择其他通信端口");
    }
    // Runs after the outcome is shown, even when nothing opened, so the settings are in place for
    // a later open of the port left set.
    configure(port);
    return n >= 1 ? n : 0;
}

void choosePort(Form1& form)
{
    SerialPort& port = form.MSComm1;
    if (port.isOpen()) port.close();
    // List index 0 stands for COM1, so index 2 selects COM3.
    port.setPortNumber(form.Combo1.listIndex() + 1);
    const bool configured = configure(port);
    // Open is tried only when configuration succeeded and the port is still closed. The report
    // gives the port's last error and number.
    if (!configured || (!port.isOpen() && !port.open())) {
        form.dialogs.messageBox("打开串口失败！", MsgButtons::Ok, MsgIcon::Critical, Form1::Caption,
                                portErrorDetails(port.lastError(), port.portNumber()));
    }
}

bool confirmExit(Form1& form)
{
    const MsgAnswer answer = form.dialogs.messageBox("你确定要退出系统吗?", MsgButtons::OkCancel, MsgIcon::Question,
                                                     "系统提示");
    if (answer != MsgAnswer::Ok) return false;
    SerialPort& port = form.MSComm1;
    // The exit frame goes only to an open port; without one the window still closes.
    if (port.isOpen()) {
        port.write(exitFrame());
        port.close();
    }
    return true;
}

} // namespace zeltra
