/*
 * Forwards every port call to an inner port whose kind is chosen from the name in force at each
 * open(), so one object can switch between a network and a local port. A new inner port is made
 * only when the kind changes, and its notifications are passed on through this object's callbacks.
 * Line settings are kept across opens and applied to each new port. lastError() reports an error
 * this object raised itself until the next open() or applySettings(); otherwise it reports the
 * inner port's error.
 */
#include "qt/SystemSerialPort.h"

#include "qt/TcpSerialPort.h"
#include "toolkit/ComPortMap.h"
#include "toolkit/LineSettings.h"
#include "toolkit/NetworkPortName.h"

// The system's local serial port.
#ifdef _WIN32
#include "qt/WinSerialPort.h"
namespace zeltra {
using LocalSerialPort = WinSerialPort;
}
#else
#include "qt/QtSerialPort.h"
namespace zeltra {
using LocalSerialPort = QtSerialPort;
}
#endif

namespace zeltra {

SystemSerialPort::SystemSerialPort() = default;

// Clearing the callbacks first means a notification forwarded while the inner ports are being
// destroyed finds nothing to call.
SystemSerialPort::~SystemSerialPort()
{
    onReceive = nullptr;
    onError = nullptr;
}

std::string SystemSerialPort::deviceFor(int n) const { return ComPortMap::fromSystem().device(n); }

std::string SystemSerialPort::devicePath() const { return path_.empty() ? deviceFor(number_) : path_; }

SystemSerialPort::Kind SystemSerialPort::kindOf(const std::string& name)
{
    return NetworkPortName::isNetworkName(name) ? Kind::Network : Kind::Local;
}

void SystemSerialPort::use(Kind kind)
{
    // Moving into retired_ destroys the port retired by the previous switch, never the one just
    // replaced.
    retired_ = std::move(port_);
    if (kind == Kind::Network)
        port_ = std::make_unique<TcpSerialPort>();
    else
        port_ = std::make_unique<LocalSerialPort>();
    kind_ = kind;
    port_->onReceive = [this] {
        if (onReceive) onReceive();
    };
    port_->onError = [this](const PortError& error) {
        if (onError) onError(error);
    };
}

void SystemSerialPort::fail(PortError error)
{
    error_ = std::move(error);
    ownError_ = true;
}

bool SystemSerialPort::open()
{
    // From here on, lastError() falls through to the inner port unless fail() runs again.
    ownError_ = false;
    // An open port answers for itself ("already open").
    if (isOpen()) return port_->open();
    const Kind kind = kindOf(devicePath());
    if (!port_ || kind != kind_) use(kind);
    port_->setPortNumber(number_);
    port_->setDevicePath(path_);
    // A network port asks its server for the line as it connects; a local one takes the
    // settings once the device is open.
    if (settings_ && kind == Kind::Network && !port_->applySettings(*settings_)) return false;
    if (!port_->open()) return false;
    if (settings_ && kind == Kind::Local && !port_->applySettings(*settings_)) {
        // The error is copied before close() and stored through fail(), so it outlives whatever
        // the closed port reports afterwards.
        const PortError error = port_->lastError();
        port_->close();
        fail(error);
        return false;
    }
    return true;
}

void SystemSerialPort::close()
{
    if (port_) port_->close();
}

bool SystemSerialPort::isOpen() const { return port_ && port_->isOpen(); }

bool SystemSerialPort::applySettings(const PortSettings& settings)
{
    ownError_ = false;
    settings_ = settings;
    if (isOpen()) return port_->applySettings(settings);
    if (!LineSettings::parse(settings.settings)) {
        fail({PortErrorKind::Other, "unusable line settings \"" + settings.settings + "\"", devicePath()});
        return false;
    }
    return true;
}

void SystemSerialPort::clearInput()
{
    if (isOpen()) port_->clearInput();
}

void SystemSerialPort::clearOutput()
{
    if (isOpen()) port_->clearOutput();
}

bool SystemSerialPort::write(const Bytes& bytes) { return isOpen() && port_->write(bytes); }

Bytes SystemSerialPort::readAll() { return isOpen() ? port_->readAll() : Bytes{}; }

std::size_t SystemSerialPort::bytesWaiting() { return isOpen() ? port_->bytesWaiting() : 0; }

PortError SystemSerialPort::lastError() const
{
    // Before the first open there is no inner port, so error_ is the only error there is.
    if (ownError_ || !port_) return error_;
    return port_->lastError();
}

} // namespace zeltra
