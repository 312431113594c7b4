#pragma once

#include <cstdint>
#include <string>

namespace zeltra::cli {

// Waits at most limitMs for the bytes written to the open serial device to leave the
// computer (the driver's output queue to run empty), so that a last frame is not cut off by
// the close that follows. Returns at once when the device is not open in this process.
void waitUntilSent(const std::string& device, std::int64_t limitMs);

} // namespace zeltra::cli
