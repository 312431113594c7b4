#pragma once

// The serial port of the running program, one per system: the place where the variant is chosen.
#ifdef _WIN32
#include "qt/WinSerialPort.h"
namespace zeltra {
using SystemSerialPort = WinSerialPort;
}
#else
#include "qt/QtSerialPort.h"
namespace zeltra {
using SystemSerialPort = QtSerialPort;
}
#endif
