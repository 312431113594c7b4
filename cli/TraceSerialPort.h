#pragma once

#include "toolkit/Scheduler.h"
#include "toolkit/SerialPort.h"

#include <functional>
#include <ostream>

namespace zeltra::cli {

// Stands between the link and its port and writes down, with the time, every byte sent and
// received and every open, close and fault: what someone looking for a bad cable needs.
// Lines read "  1.234 tx D7", "  1.256 rx 5A 79", seconds since the tool started; each is
// flushed as it is written, so that the trace can be followed while the command runs.
class TraceSerialPort : public SerialPort {
public:
    // out: where the lines go; null for nowhere (the port still reports what it reads).
    TraceSerialPort(SerialPort& port, std::ostream* out, const Scheduler& clock);
    ~TraceSerialPort() override;
    TraceSerialPort(const TraceSerialPort&) = delete;
    TraceSerialPort& operator=(const TraceSerialPort&) = delete;

    // Told of every read that brought bytes, before the link sees them.
    std::function<void(const Bytes& bytes)> received;

    // A line of the command's own with the time ("  3.210 failed ...").
    void note(const std::string& what, const std::string& rest);
    // A line without a time, marked "#": the heading.
    void heading(const std::string& text);

    void setPortNumber(int n) override { port_.setPortNumber(n); }
    int portNumber() const override { return port_.portNumber(); }
    void setDevicePath(const std::string& path) override { port_.setDevicePath(path); }
    std::string deviceFor(int n) const override { return port_.deviceFor(n); }

    bool open() override;
    void close() override;
    bool isOpen() const override { return port_.isOpen(); }
    bool applySettings(const PortSettings& settings) override;
    void clearInput() override { port_.clearInput(); }
    void clearOutput() override { port_.clearOutput(); }
    bool write(const Bytes& bytes) override;
    Bytes readAll() override;
    std::size_t bytesWaiting() override { return port_.bytesWaiting(); }
    PortError lastError() const override { return port_.lastError(); }

private:
    void writeLine(const std::string& text);

    SerialPort& port_;
    std::ostream* out_;
    const Scheduler& clock_;
};

// Bytes as uppercase hexadecimal pairs separated by single spaces.
std::string hexPairs(const Bytes& bytes);

} // namespace zeltra::cli
