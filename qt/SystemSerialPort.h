#pragma once

#include "toolkit/SerialPort.h"

#include <memory>
#include <optional>
#include <string>

namespace zeltra {

// The serial port of the running program: the one place where a port name's form picks the
// port behind it. The editor and the tool hold this one object, set a COM number or a path and
// open it; each open() looks at the name then in force (the path, else the COM number's device,
// which ZELTRA_COM<n> may set to a network port) and opens
//   - tcp://HOST:PORT or rfc2217://HOST:PORT (any NAME://...): a TcpSerialPort;
//   - anything else: the system's local serial port (QtSerialPort on Linux, WinSerialPort on
//     Windows), locked against a second user.
// Line settings given while the port is closed are kept for the next open.
class SystemSerialPort : public SerialPort {
public:
    enum class Kind { Local, Network };

    SystemSerialPort();
    ~SystemSerialPort() override;
    SystemSerialPort(const SystemSerialPort&) = delete;
    SystemSerialPort& operator=(const SystemSerialPort&) = delete;

    void setPortNumber(int n) override { number_ = n; }
    int portNumber() const override { return number_; }
    void setDevicePath(const std::string& path) override { path_ = path; }
    std::string deviceFor(int n) const override;

    bool open() override;
    void close() override;
    bool isOpen() const override;
    bool applySettings(const PortSettings& settings) override;
    void clearInput() override;
    void clearOutput() override;
    bool write(const Bytes& bytes) override;
    Bytes readAll() override;
    std::size_t bytesWaiting() override;
    PortError lastError() const override;

    // The name open() uses: the explicit path, else the COM number's device.
    std::string devicePath() const;
    static Kind kindOf(const std::string& name);
    // The kind of the port opened last; nullopt before the first open.
    std::optional<Kind> kind() const { return port_ ? std::optional<Kind>(kind_) : std::nullopt; }

private:
    void use(Kind kind);
    void fail(PortError error);

    int number_ = 1;
    std::string path_;
    std::unique_ptr<SerialPort> port_;
    // The port replaced by the last open, kept until the next: a replacement may come from
    // inside one of its own notifications.
    std::unique_ptr<SerialPort> retired_;
    Kind kind_ = Kind::Local;
    std::optional<PortSettings> settings_;
    PortError error_;
    bool ownError_ = false;
};

} // namespace zeltra
