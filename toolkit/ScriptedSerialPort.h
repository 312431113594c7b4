#pragma once

#include "toolkit/ManualScheduler.h"
#include "toolkit/SerialPort.h"

#include <deque>
#include <functional>
#include <map>
#include <set>

namespace zeltra {

// A serial port on virtual time. The test says which COM numbers open, sees every write
// with its time, and makes bytes arrive at chosen times; a peer can answer each write.
class ScriptedSerialPort : public SerialPort {
public:
    explicit ScriptedSerialPort(ManualScheduler& scheduler);

    // Test set-up.
    std::set<int> freePorts{1};
    // Why a port that is not free fails to open: its entry in failures, else openFailure. The
    // error names the device and gives the reason a Linux system gives for that kind.
    PortErrorKind openFailure = PortErrorKind::Busy;
    std::map<int, PortErrorKind> failures;
    std::function<void(const Bytes& written)> peer;
    void arrive(const Bytes& bytes, std::int64_t delayMs = 0);

    struct Write {
        std::int64_t atMs;
        Bytes bytes;
    };
    std::vector<Write> writes;
    std::vector<int> openAttempts;
    int applyCount = 0;
    PortSettings lastSettings;

    // SerialPort
    void setPortNumber(int n) override { port_ = n; }
    int portNumber() const override { return port_; }
    void setDevicePath(const std::string& path) override { path_ = path; }
    std::string deviceFor(int n) const override { return "virtual" + std::to_string(n); }
    bool open() override;
    void close() override;
    bool isOpen() const override { return open_; }
    bool applySettings(const PortSettings& settings) override;
    void clearInput() override { input_.clear(); }
    void clearOutput() override {}
    bool write(const Bytes& bytes) override;
    Bytes readAll() override;
    std::size_t bytesWaiting() override { return input_.size(); }
    PortError lastError() const override { return error_; }

private:
    void deliver(std::int64_t now);
    std::int64_t nextArrival() const;

    ManualScheduler& scheduler_;
    int port_ = 1;
    std::string path_;
    bool open_ = false;
    PortError error_;
    Bytes input_;
    struct Arrival {
        std::int64_t atMs;
        Bytes bytes;
    };
    std::deque<Arrival> arrivals_;
};

} // namespace zeltra
