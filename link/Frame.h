#pragma once

#include "toolkit/SerialPort.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace zeltra {

// Every host-to-device command: header, count of the bytes after it, group, item, values.
inline constexpr std::array<std::uint8_t, 6> FrameHeader{0xA5, 0x67, 0x35, 0x31, 0x31, 0x30};

// A value byte: a number out of range is held at the nearer end, never wrapped.
inline std::uint8_t clampToByte(long long v) { return static_cast<std::uint8_t>(std::clamp(v, 0LL, 255LL)); }

// A frame of the given total length with header, count, group and item written and every
// value byte 0.
inline Bytes makeFrame(std::size_t length, std::uint8_t group, std::uint8_t item)
{
    Bytes frame(length, 0);
    for (std::size_t i = 0; i < FrameHeader.size() && i < length; ++i) frame[i] = FrameHeader[i];
    if (length > 6) frame[6] = static_cast<std::uint8_t>(length - 7);
    if (length > 7) frame[7] = group;
    if (length > 8) frame[8] = item;
    return frame;
}

} // namespace zeltra
