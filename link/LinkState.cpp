/*
 * Gates sending on the form being online and drives the polling timer Timer1; startTransaction
 * stores the pending code, then enables Timer1.
 */
#include "link/LinkState.h"

#include "form/Form1.h"

namespace zeltra {

bool canSend(const Form1& form) { return form.online(); }

bool connectLoadRunning(const Form1& form)
{
    return form.ConnectLoad && !form.online() && (form.Timer1.enabled() || form.Timer2.enabled());
}

void stopPollingUnlessConnecting(Form1& form)
{
    if (!connectLoadRunning(form)) form.Timer1.setEnabled(false);
}

bool startTransaction(Form1& form, int code)
{
    if (!canSend(form)) {
        // Offline: Timer1 is turned off unless a connect load is running, in which case both
        // timers keep their state.
        stopPollingUnlessConnecting(form);
        return false;
    }
    form.PendingCommand = code;
    form.Timer1.setEnabled(true);
    return true;
}

} // namespace zeltra
