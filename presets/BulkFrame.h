#pragma once

// The frame that pushes the whole parameter set to the processor after a preset file was read
// (code 71): every parameter at a fixed position of its own, rebuilt from the controls on every
// send so that an edit made during the download travels with the next copy.

#include "toolkit/SerialPort.h"

#include <cstddef>

namespace zeltra {

class Form1;

inline constexpr std::size_t BulkFrameSize = 217;

// The 217-byte frame of code 71, built from the controls as they are now.
Bytes buildBulkFrame(const Form1& form);

} // namespace zeltra
