/*
 * Fakes a serial port on ManualScheduler time. Registered as a device, it tells the scheduler its
 * next arrival and has due bytes moved into the input buffer, with an onReceive event posted, as
 * time passes. open() succeeds or fails from the set-up fields.
 */
#include "toolkit/ScriptedSerialPort.h"

#include <algorithm>

namespace zeltra {

ScriptedSerialPort::ScriptedSerialPort(ManualScheduler& scheduler) : scheduler_(scheduler)
{
    scheduler_.attachDevice([this](std::int64_t now) { deliver(now); },
                            [this] { return nextArrival(); });
}

namespace {

std::string systemReason(PortErrorKind kind)
{
    switch (kind) {
    case PortErrorKind::NoSuchDevice: return "No such file or directory";
    case PortErrorKind::PermissionDenied: return "Permission denied";
    case PortErrorKind::Busy: return "Device or resource busy";
    case PortErrorKind::IoError: return "Input/output error";
    // An empty reason for HungUp and TimedOut means nothing worth quoting; None and Other get the
    // generic text.
    case PortErrorKind::HungUp: return "";
    case PortErrorKind::ConnectionRefused: return "Connection refused";
    case PortErrorKind::HostNotFound: return "Host not found";
    case PortErrorKind::TimedOut: return "";
    case PortErrorKind::None:
    case PortErrorKind::Other: break;
    }
    return "scripted failure";
}

} // namespace

bool ScriptedSerialPort::open()
{
    // Every attempt is recorded, including failed ones and ones on an open port.
    openAttempts.push_back(port_);
    const std::string device = path_.empty() ? deviceFor(port_) : path_;
    if (open_) {
        error_ = {PortErrorKind::Busy, "already open", device, "already open"};
        return false;
    }
    // A device path always opens, whatever freePorts holds.
    if (!path_.empty() || freePorts.count(port_)) {
        open_ = true;
        error_ = {};
        return true;
    }
    const auto scripted = failures.find(port_);
    const PortErrorKind kind = scripted == failures.end() ? openFailure : scripted->second;
    error_ = {kind, "scripted failure", device, systemReason(kind)};
    return false;
}

void ScriptedSerialPort::close()
{
    open_ = false;
    // Closing drops unread bytes and those still on the way.
    input_.clear();
    arrivals_.clear();
}

bool ScriptedSerialPort::applySettings(const PortSettings& settings)
{
    ++applyCount;
    lastSettings = settings;
    return true;
}

bool ScriptedSerialPort::write(const Bytes& bytes)
{
    if (!open_) return false;
    writes.push_back({scheduler_.nowMs(), bytes});
    // The peer runs after the write is recorded; bytes it sends back with arrive() at no delay
    // come in at the scheduler's next delivery.
    if (peer) peer(bytes);
    return true;
}

Bytes ScriptedSerialPort::readAll()
{
    Bytes out;
    out.swap(input_);
    return out;
}

void ScriptedSerialPort::arrive(const Bytes& bytes, std::int64_t delayMs)
{
    const std::int64_t at = scheduler_.nowMs() + delayMs;
    // Keep arrivals in time order; equal times keep their order of sending.
    auto pos = std::upper_bound(arrivals_.begin(), arrivals_.end(), at,
                                [](std::int64_t t, const Arrival& a) { return t < a.atMs; });
    // With arrivals at 10 and 10 ms, a new one at 10 ms goes after both.
    arrivals_.insert(pos, {at, bytes});
}

std::int64_t ScriptedSerialPort::nextArrival() const
{
    return arrivals_.empty() ? -1 : arrivals_.front().atMs;
}

void ScriptedSerialPort::deliver(std::int64_t now)
{
    bool any = false;
    while (!arrivals_.empty() && arrivals_.front().atMs <= now) {
        // Bytes due while the port is closed are consumed and lost.
        if (open_) {
            input_.insert(input_.end(), arrivals_.front().bytes.begin(), arrivals_.front().bytes.end());
            any = true;
        }
        arrivals_.pop_front();
    }
    // One event for all bytes delivered in this call; onReceive is read when the event runs, not
    // when it is posted.
    if (any) scheduler_.post([this] {
        if (onReceive) onReceive();
    });
}

} // namespace zeltra
