#pragma once

namespace zeltra {

class Form1;

// Whether edits may start a transaction: the port is open and the link online.
bool canSend(const Form1& form);

// A connect load is polling or sending: the link is not online yet, but it is busy.
bool connectLoadRunning(const Form1& form);

// The offline branch of a handler: nothing is sent and polling stops. While a connect load
// runs, the handlers that stay usable (the top strip, slot save, mode recall) would stop it
// for good with the pages hidden; so then the link's timers are left alone.
void stopPollingUnlessConnecting(Form1& form);

// A handler's start of a transaction: online, the code is stored and polling starts;
// otherwise polling stops. Returns whether the transaction started.
bool startTransaction(Form1& form, int code);

} // namespace zeltra
