/*
 * Turns failed port-open attempts into a user-facing message in Chinese. Each attempt gives one
 * line with the port's label, what went wrong and any reason reported by the system or the server.
 * Each distinct piece of advice then follows once, in the order it first appeared. A device name
 * that reads as a network address switches to network wording. Local ports with
 * connection-refused, host-not-found or timeout errors also fall back to the network texts.
 */
#include "link/PortErrorDetails.h"

#include "toolkit/NetworkPortName.h"

#include <algorithm>

namespace zeltra {

namespace {

bool overNetwork(const PortError& e) { return NetworkPortName::isNetworkName(e.device); }

// What went wrong with a port reached over the network (its name says host and port).
std::string networkWhat(const PortError& e)
{
    switch (e.kind) {
    case PortErrorKind::NoSuchDevice: return "网络端口的地址写法有误";
    case PortErrorKind::PermissionDenied: return "没有建立网络连接的权限";
    case PortErrorKind::Busy: return "串口服务器的端口正被其他连接占用";
    case PortErrorKind::IoError: return "网络连接出错";
    case PortErrorKind::HungUp: return "网络连接已断开：串口服务器关闭了连接或网络中断";
    case PortErrorKind::ConnectionRefused: return "连接被拒绝：该主机的这个端口上没有串口服务";
    case PortErrorKind::HostNotFound: return "找不到该主机";
    case PortErrorKind::TimedOut: return "连接超时：主机在 3 秒内没有应答";
    case PortErrorKind::None:
    case PortErrorKind::Other: break;
    }
    return "网络串口出错";
}

std::string networkAdvice(const PortError& e)
{
    switch (e.kind) {
    case PortErrorKind::NoSuchDevice: return "网络端口写作 tcp://主机:端口 或 rfc2217://主机:端口。";
    case PortErrorKind::Busy: return "请断开占用该端口的其他连接，或选择其他通信端口。";
    case PortErrorKind::ConnectionRefused: return "请检查主机地址和端口号，以及串口服务器是否在运行。";
    case PortErrorKind::HostNotFound: return "请检查主机名或 IP 地址，以及网络连接。";
    case PortErrorKind::IoError:
    case PortErrorKind::HungUp:
    case PortErrorKind::TimedOut: return "请检查网络连接、主机地址和端口号，以及串口服务器的电源。";
    case PortErrorKind::PermissionDenied:
    case PortErrorKind::None:
    case PortErrorKind::Other: break;
    }
    return {};
}

// What went wrong, in our words.
std::string what(const PortError& e)
{
    // The network check comes before the error kind, so a busy network port is described as a
    // server port in use, not by a process.
    if (overNetwork(e)) return networkWhat(e);
    switch (e.kind) {
    case PortErrorKind::NoSuchDevice: return e.device.empty() ? "没有对应的串口设备" : "串口设备不存在";
    case PortErrorKind::PermissionDenied: return "没有使用该串口的权限";
    case PortErrorKind::Busy:
        // A known holder pid is named, along with the process name when there is one; without a
        // name, a space follows the pid.
        if (e.holderPid > 0)
            return "串口正被进程 " + std::to_string(e.holderPid) +
                   (e.holderName.empty() ? " " : "（" + e.holderName + "）") + "占用";
        return "串口正被其他程序占用";
    case PortErrorKind::IoError: return "串口设备读写出错";
    case PortErrorKind::HungUp: return "连接已断开：设备被拔出或关闭";
    case PortErrorKind::ConnectionRefused:
    case PortErrorKind::HostNotFound:
    case PortErrorKind::TimedOut: return networkWhat(e);
    case PortErrorKind::None:
    case PortErrorKind::Other: break;
    }
    return "串口出错";
}

// What to do about it; "" where there is nothing to add.
std::string advice(const PortError& e)
{
    // Over the network, PermissionDenied and Other give no advice, unlike the dialout hint for a
    // local port.
    if (overNetwork(e)) return networkAdvice(e);
    switch (e.kind) {
    case PortErrorKind::NoSuchDevice:
        // An empty device means no device path was found for the COM number, so the advice points
        // to the environment variable.
        if (e.device.empty()) return "可用环境变量 ZELTRA_COM<编号>=<设备路径> 为通信端口指定设备。";
        return "请检查串口线或 USB 串口适配器是否接好。";
    case PortErrorKind::PermissionDenied:
        return "请将当前用户加入 dialout 组（sudo usermod -aG dialout $USER），然后注销并重新登录。";
    case PortErrorKind::Busy: return "请关闭占用串口的程序，或选择其他通信端口。";
    case PortErrorKind::IoError:
    case PortErrorKind::HungUp: return "请检查串口线和设备的电源。";
    case PortErrorKind::ConnectionRefused:
    case PortErrorKind::HostNotFound:
    case PortErrorKind::TimedOut: return networkAdvice(e);
    case PortErrorKind::None:
    case PortErrorKind::Other: break;
    }
    return {};
}

std::string line(const PortAttempt& a)
{
    const PortError& e = a.error;
    // The label is COM3 alone when the device is empty or is "COM3", COM3（/dev/ttyUSB0） when the
    // two differ, and the device alone when the number is 0 or less.
    const std::string com = a.number > 0 ? "COM" + std::to_string(a.number) : "";
    std::string port = com;
    if (!e.device.empty() && e.device != com) port = com.empty() ? e.device : com + "（" + e.device + "）";

    std::string text = port.empty() ? "" : port + "：";
    text += what(e);
    // A busy network port's reason is its server's own answer.
    const bool serverSaid = e.kind == PortErrorKind::Busy && overNetwork(e);
    // The reason is quoted and marked as coming from the server for a busy network port, and from
    // the system otherwise.
    if (!e.reason.empty()) text += (serverSaid ? "（服务器提示：“" : "（系统提示：“") + e.reason + "”）";
    return text;
}

} // namespace

std::string portErrorDetails(const std::vector<PortAttempt>& attempts)
{
    std::string text;
    std::vector<std::string> advised;
    for (const PortAttempt& a : attempts) {
        text += line(a) + "\n";
        const std::string more = advice(a.error);
        // Advice is compared by its text, so two busy local ports add the same hint only once.
        if (!more.empty() && std::find(advised.begin(), advised.end(), more) == advised.end()) advised.push_back(more);
    }
    for (const std::string& more : advised)
        text += more + "\n";
    // Drops the last newline; with no attempts the result is empty.
    if (!text.empty()) text.pop_back();
    return text;
}

std::string portErrorDetails(const PortError& error, int number)
{
    // Reports a single error as a one-attempt list, so both overloads share the same format.
    return portErrorDetails(std::vector<PortAttempt>{{number, error}});
}

} // namespace zeltra
