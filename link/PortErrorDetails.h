#pragma once

#include "toolkit/SerialPort.h"

#include <string>
#include <vector>

namespace zeltra {

// A port that would not open, or whose line failed: its COM number (0 when it was opened by
// its path) and why.
struct PortAttempt {
    int number = 0;
    PortError error;
};

// The details of the serial port messages, in Chinese like the messages themselves: one line
// per port, "COM6（/dev/ttyUSB1）：没有使用该串口的权限（系统提示：“Permission denied”）", then
// what to do about each kind of fault seen, once. The system's own words are quoted as it gave
// them: a stock system has no Chinese texts of its own, and they are what a search finds. A
// network port's line is said in terms of its connection, its name giving host and port; a busy
// server's own answer is quoted as the server's.
std::string portErrorDetails(const std::vector<PortAttempt>& attempts);
std::string portErrorDetails(const PortError& error, int number = 0);

} // namespace zeltra
