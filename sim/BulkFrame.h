#pragma once

#include "sim/DeviceState.h"
#include "toolkit/SerialPort.h"

#include <cstddef>
#include <cstdint>

namespace zeltra {

constexpr std::size_t kBulkFrameSize = 217;
constexpr std::uint8_t kBulkFrameCount = 0xD2; // the bytes after the count, 7..216

// The device's side of the bulk download: the host pushes its whole parameter set in one frame
// with an order of its own, and every position of it is written into the block bytes that carry
// the same parameter, so that the next load reads back what was pushed. Positions carry the
// blocks' own values (the high cuts as position - 400, the effect ratio as 100 - position, the
// echo times as slider positions), so nothing is converted on the way.
//
// Values are stored as a parameter frame's are: a level or band value outside its range is held
// at the nearer end, an entry number that names no entry is ignored, a switch byte is kept as it
// came. Parameters the frame does not carry (volume settings, input, panel lock, the main
// volumes, the music key, feedback suppression) keep their values.
//
// Returns false, changing nothing, for anything but a whole bulk frame: 217 bytes, the frame
// header and the count 0xD2.
bool applyBulkFrame(DeviceState& state, const Bytes& frame);

} // namespace zeltra
