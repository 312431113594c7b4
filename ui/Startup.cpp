/*
 * Shows the splash only while the EQ groups are filled, then scans the ports, applies the optional
 * skin, and leaves the status caption red with all four timers stopped.
 */
#include "ui/Startup.h"

#include "form/Form1.h"
#include "link/PortSetup.h"

namespace zeltra {

void startUp(Form1& form, const StartupSteps& steps)
{
    form.splash.setVisible(true);
    if (steps.initEqGroups) steps.initEqGroups();
    form.splash.setVisible(false);

    scanPorts(form);
    if (steps.applySkin) steps.applySkin();

    form.Label8.setCaption("脱 机 状 态");
    form.Label8.setColor(colors::Red);
    form.Timer1.setEnabled(false);
    form.Timer2.setEnabled(false);
    form.Timer3.setEnabled(false);
    form.Timer4.setEnabled(false);
}

} // namespace zeltra
