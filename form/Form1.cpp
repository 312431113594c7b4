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

    // Each graph's size on the window (twips / 15): the plot widths the curves, the default
    // band frequencies and the drags depend on.
    ucEQLine2.resize(13935 / 15, 2175 / 15);
    ucEQLine1.resize(13815 / 15, 2055 / 15);
    ucEQLine3.resize(7695 / 15, 2175 / 15);
    ucEQLine6.resize(7695 / 15, 2175 / 15);
    ucEQLine6.setVisible(false);
    ucEQLine4.resize(7215 / 15, 2295 / 15);
    ucEQLine5.resize(6855 / 15, 2295 / 15);
    ucEQLine11.resize(7695 / 15, 2535 / 15);
}

} // namespace zeltra
