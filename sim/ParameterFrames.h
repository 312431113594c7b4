#pragma once

#include "sim/DeviceState.h"
#include "toolkit/SerialPort.h"

namespace zeltra {

// The device's side of the parameter command frames: a frame that sets parameters is written
// into the data blocks at the bytes that carry those parameters, so that the next block read
// hands back what was sent. The frame is the host's whole frame: header, count, group, item and
// value bytes.
//
// - EQ band (count 7, item 01): Q, gain and FrequencyCode of the band the frame names; group 07
//   is the echo EQ (bands 0..2) and the reverb EQ (bands 3..6) in one. The FrequencyCode is
//   taken as it comes, 00 00 included: that is 20 Hz, which a subwoofer band really can be.
// - EQ reset: every gain of the equaliser back to 0 dB; frequencies and Q stay.
// - Single values (count 3, or 4 for a 16-bit value) and the panel lock (count 7, five flags):
//   the value bytes are already the bytes the blocks carry. A level outside its range is held
//   at the nearer end, an entry number that names no entry is ignored, a switch byte is kept
//   as it came.
//
// Returns false, changing nothing, for a frame that sets no parameter: an unknown group or
// item, a count that does not fit the item, a band the equaliser does not have.
bool applyParameterFrame(DeviceState& state, const Bytes& frame);

} // namespace zeltra
