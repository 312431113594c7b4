/*
 * Wraps a SerialPort, forwarding every call to it and writing a timestamped line for opens,
 * closes, settings, writes, non-empty reads and port faults. The constructor takes over the
 * wrapped port's onReceive and onError and relays them to the wrapper's own, so callers attach to
 * the wrapper. The destructor clears them so the port cannot call into a destroyed wrapper.
 */
#include "cli/TraceSerialPort.h"

#include <cstdio>

namespace zeltra::cli {

std::string hexPairs(const Bytes& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // Three characters per byte less one: {0x5A, 0x79} becomes "5A 79".
    out.reserve(bytes.size() * 3);
    for (std::uint8_t b : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[b >> 4];
        out += digits[b & 0x0F];
    }
    return out;
}

TraceSerialPort::TraceSerialPort(SerialPort& port, std::ostream* out, const Scheduler& clock)
    : port_(port), out_(out), clock_(clock)
{
    port_.onReceive = [this] {
        if (onReceive) onReceive();
    };
    port_.onError = [this](const PortError& error) {
        note("fault", error.detail);
        if (onError) onError(error);
    };
}

TraceSerialPort::~TraceSerialPort()
{
    port_.onReceive = nullptr;
    port_.onError = nullptr;
}

void TraceSerialPort::writeLine(const std::string& text)
{
    if (!out_) return;
    *out_ << text << '\n';
    out_->flush();
}

void TraceSerialPort::note(const std::string& what, const std::string& rest)
{
    if (!out_) return;
    char stamp[32];
    // Milliseconds to seconds, eight wide with three decimals: 1234 ms prints as "   1.234".
    std::snprintf(stamp, sizeof stamp, "%8.3f", static_cast<double>(clock_.nowMs()) / 1000.0);
    writeLine(std::string(stamp) + ' ' + what + (rest.empty() ? "" : " " + rest));
}

void TraceSerialPort::heading(const std::string& text) { writeLine("# " + text); }

bool TraceSerialPort::open()
{
    const bool opened = port_.open();
    note(opened ? "open" : "open-failed", opened ? std::string() : port_.lastError().detail);
    return opened;
}

void TraceSerialPort::close()
{
    // Read before closing, so closing a port that was not open writes no line.
    const bool wasOpen = port_.isOpen();
    port_.close();
    if (wasOpen) note("close", {});
}

bool TraceSerialPort::applySettings(const PortSettings& settings)
{
    const bool applied = port_.applySettings(settings);
    note(applied ? "settings" : "settings-failed", settings.settings);
    return applied;
}

bool TraceSerialPort::write(const Bytes& bytes)
{
    const bool written = port_.write(bytes);
    if (out_) note(written ? "tx" : "tx-failed", hexPairs(bytes));
    return written;
}

Bytes TraceSerialPort::readAll()
{
    Bytes bytes = port_.readAll();
    // Empty reads are neither traced nor passed to received.
    if (bytes.empty()) return bytes;
    if (out_) note("rx", hexPairs(bytes));
    if (received) received(bytes);
    return bytes;
}

} // namespace zeltra::cli
