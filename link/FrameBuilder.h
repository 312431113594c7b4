#pragma once

#include "toolkit/SerialPort.h"

namespace zeltra {

class Form1;

// The frame of a command code, built from the window's fields and controls as they are
// now. Empty for a code that has no frame.
Bytes buildFrame(const Form1& form, int code);

} // namespace zeltra
