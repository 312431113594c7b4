#include "form/Form1.h"

namespace zeltra {

namespace {
std::vector<std::string> portNames()
{
    std::vector<std::string> names;
    for (int n = 1; n <= 16; ++n) names.push_back("COM" + std::to_string(n));
    return names;
}
} // namespace

Form1::Form1(Platform platform)
    : scheduler(platform.scheduler), MSComm1(platform.port), dialogs(platform.dialogs),
      Timer1(scheduler, 20), Timer2(scheduler, 20), Timer3(scheduler, 20), Timer4(scheduler, 50),
      Combo1(portNames())
{
    splash.setVisible(false);
    Label9.setVisible(false);
    mnutuoji.setEnabled(false);
    Frame4.setVisible(false);
    Frame6.setVisible(false);
    Command21.setVisible(false);
    // The surround delay travels with the parameter set but is never shown.
    ctSlide3[3].setVisible(false);
    Text10[3].setVisible(false);
}

} // namespace zeltra
