#pragma once

// The frame that pushes the whole parameter set to the processor after a preset file was read
// (code 71): every parameter at a fixed position of its own, rebuilt from the controls on every
// send so that an edit made during the download travels with the next copy.

#include "toolkit/SerialPort.h"

#include <cstddef>
#include <span>
#include <string>

namespace zeltra {

class Form1;

inline constexpr std::size_t BulkFrameSize = 217;

// The 217-byte frame of code 71, built from the controls as they are now.
Bytes buildBulkFrame(const Form1& form);

// One value the frame carries.
struct BulkField {
    std::size_t at = 0;   // its first position
    std::size_t size = 1; // 1, or 2 for a frequency, a high cut or a low cut
    std::string control;  // as the window and the preset lines name it: "HcSlide1(3)", "ucSlider1(4).F"
    // The preset file's line whose value the bytes are built from: the value box's line where
    // the text is sent and the file holds it, the control's own line otherwise.
    int presetLine = 0;
};

// Positions 7 to 216 as values, in position order; from the table the frame is built by.
std::span<const BulkField> bulkFrameFields();

} // namespace zeltra
