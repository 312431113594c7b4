/*
 * Installs itself as the scripted port's peer and times each reply on the scheduler's virtual
 * clock. One free-time mark per line direction makes writes and replies queue behind earlier
 * bytes.
 */
#include "sim/InProcessDevice.h"

#include <algorithm>
#include <cmath>

namespace zeltra {

InProcessDevice::InProcessDevice(ManualScheduler& scheduler, ScriptedSerialPort& port, DeviceState working)
    : scheduler_(scheduler), port_(port), model_(std::move(working))
{
    port_.peer = [this](const Bytes& written) { onWrite(written); };
}

// The peer lambda captures this, so it is cleared before the object goes.
InProcessDevice::~InProcessDevice() { port_.peer = nullptr; }

void InProcessDevice::onWrite(const Bytes& written)
{
    const double nowUs = static_cast<double>(scheduler_.nowMs()) * 1000.0;
    // Ten bits per byte: at 38400 baud about 260.4 µs each.
    const double byteUs = wireTime ? 10.0 * 1e6 / baud : 0.0;

    if (frameGapMs > 0 && nowUs - hostLineFreeUs_ >= frameGapMs * 1000.0) model_.resync();
    // Writes queue on the line: the device has the bytes once the last of them is through.
    const double receivedUs = std::max(nowUs, hostLineFreeUs_) + static_cast<double>(written.size()) * byteUs;
    hostLineFreeUs_ = receivedUs;

    const Bytes reply = model_.feed(written);
    if (reply.empty()) return;
    const double readyUs = receivedUs + (latencyMs + model_.drawReplyDelayMs()) * 1000.0;
    const double arrivedUs = std::max(readyUs, deviceLineFreeUs_) + static_cast<double>(reply.size()) * byteUs;
    deviceLineFreeUs_ = arrivedUs;
    // Example: a five-byte write at 0 ms with 1 ms latency and a five-byte reply gives 3604 µs,
    // rounded up to 4 ms.
    port_.arrive(reply, static_cast<std::int64_t>(std::ceil((arrivedUs - nowUs) / 1000.0 - 1e-9)));
}

} // namespace zeltra
