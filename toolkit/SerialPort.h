#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zeltra {

using Bytes = std::vector<std::uint8_t>;

// The line settings and buffer sizes the link applies to its port.
struct PortSettings {
    std::string settings;  // "baud,parity,data,stop"
    int outBufferCount = 0;
    int inBufferCount = 0;
    int inputMode = 1;     // raw bytes
    int rThreshold = 1;    // notify as soon as one byte waits
    int sThreshold = 0;    // no transmit notifications
    int outBufferSize = 512;
    int inBufferSize = 1024;
    int inputLen = 0;      // a read takes every waiting byte
};

// ConnectionRefused, HostNotFound and TimedOut are a network port's: the connection to its
// server could not be made.
enum class PortErrorKind {
    None,
    NoSuchDevice,
    PermissionDenied,
    Busy,
    IoError,
    HungUp,
    ConnectionRefused,
    HostNotFound,
    TimedOut,
    Other
};

struct PortError {
    PortError() = default;
    PortError(PortErrorKind what, std::string english, std::string tried = {}, std::string said = {})
        : kind(what), detail(std::move(english)), device(std::move(tried)), reason(std::move(said))
    {
    }

    PortErrorKind kind = PortErrorKind::None;
    // In English, for the command-line tool and logs: the device, what the operating system
    // said, and how to put it right where that is known.
    std::string detail;
    // The device tried, as the system was asked for it; "" when the COM number has none.
    std::string device;
    // What the system (or Qt) said, in its own words; "" when it said nothing worth quoting. For a
    // network port that is busy: what its server said.
    std::string reason;
    // Who holds a busy port, where the system tells: its process id (0: not known) and name.
    long holderPid = 0;
    std::string holderName;
};

// The one serial port. Opened by COM number (resolved by the implementation) or by path; a
// path may also name a network port (toolkit/NetworkPortName.h).
class SerialPort {
public:
    virtual ~SerialPort() = default;

    virtual void setPortNumber(int n) = 0;
    virtual int portNumber() const = 0;
    // A device path to use instead of the COM number's device; empty to go back to numbers.
    virtual void setDevicePath(const std::string& path) = 0;
    // The device behind a COM number, for display ("" when there is none).
    virtual std::string deviceFor(int n) const = 0;

    virtual bool open() = 0; // false: lastError() says why
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual bool applySettings(const PortSettings& settings) = 0;
    virtual void clearInput() = 0;
    virtual void clearOutput() = 0;
    virtual bool write(const Bytes& bytes) = 0;
    virtual Bytes readAll() = 0;
    // How many bytes could be read now (what the operating system holds included).
    virtual std::size_t bytesWaiting() = 0;
    virtual PortError lastError() const = 0;

    // Raised when bytes are waiting (the receive notification).
    std::function<void()> onReceive;
    // Raised when the line reports a fault (the cable pulled, say).
    std::function<void(const PortError&)> onError;
};

} // namespace zeltra
