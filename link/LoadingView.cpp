/*
 * Switches the form into and out of the loading view; leaveLoadingView undoes enterLoadingView's
 * four steps in reverse order.
 */
#include "link/LoadingView.h"

#include "form/Form1.h"

namespace zeltra {

void enterLoadingView(Form1& form, const std::string& caption)
{
    form.EqSendEnabled = false;
    form.XTab1.setVisible(false);
    form.Label9.setCaption(caption);
    form.Label9.setVisible(true);
}

void leaveLoadingView(Form1& form)
{
    form.Label9.setCaption("");
    form.Label9.setVisible(false);
    form.XTab1.setVisible(true);
    form.EqSendEnabled = true;
}

} // namespace zeltra
