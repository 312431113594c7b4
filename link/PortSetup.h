#pragma once

#include "toolkit/SerialPort.h"

namespace zeltra {

class Form1;

// 38400 baud, no parity, 8 data bits, 1 stop bit, raw bytes, notify on every byte.
PortSettings linkPortSettings();

// The frame that tells the device the host is leaving, written as it is, without the poll
// (the window's exit; the command-line tool when it is stopped).
Bytes exitFrame();

// Tries COM8 down to COM1, keeps the first that opens and tells the user which; the port
// list shows the choice. Returns the port opened, 0 for none.
int scanPorts(Form1& form);

// The port list's choice: close, set, configure, open; a failure is reported.
void choosePort(Form1& form);

// Asks before the window closes; on OK says goodbye to the device if the port is open.
// Returns whether the window may close.
bool confirmExit(Form1& form);

} // namespace zeltra
