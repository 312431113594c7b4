#include "ui/PanelLock.h"

#include "form/Form1.h"
#include "link/LinkState.h"
#include "params/Codecs.h"

#include <array>

namespace zeltra {

namespace {
constexpr int LockCode = 76;

template <class Bands> void enableBands(Bands& bands, bool on)
{
    for (auto& band : bands) band.setEnabled(on);
}
} // namespace

PanelLock::PanelLock(Form1& form) : f_(form)
{
    f_.Command25.onClick = [this] { okClick(); };
}

void PanelLock::showPanel()
{
    f_.Frame6.setVisible(true);
    f_.Frame6.bringToFront();
}

// The order matters: the echo and reverb EQ belong to both the EQ group and the effect group,
// and the effect group, applied last, decides for them.
void PanelLock::okClick()
{
    std::array<bool, 5> freed{};
    for (std::size_t g = 0; g < f_.Check2.size(); ++g) {
        const bool locked = f_.Check2[g].checked();
        f_.LockFlags[g] = encodeSwitch(locked);
        freed[g] = !locked;
    }

    // Microphone, music and effect volume.
    f_.M_VSlide1.setEnabled(freed[0]);
    f_.M_Vtxt.setEnabled(freed[0]);
    f_.Yvslide1.setEnabled(freed[1]);
    f_.Text2.setEnabled(freed[1]);
    f_.ctSlide1[0].setEnabled(freed[2]);
    f_.Text8[0].setEnabled(freed[2]);

    // Parametric EQ: every band slider and graph.
    const bool eq = freed[3];
    enableBands(f_.ucSlider2, eq);
    f_.ucEQLine2.setEnabled(eq);
    enableBands(f_.ucSlider1, eq);
    f_.ucEQLine1.setEnabled(eq);
    enableBands(f_.ucSlider3, eq);
    f_.ucEQLine3.setEnabled(eq);
    enableBands(f_.ucSlider7, eq);
    f_.ucEQLine6.setEnabled(eq);
    enableBands(f_.ucSlider4, eq);
    f_.ucEQLine4.setEnabled(eq);
    enableBands(f_.ucSlider5, eq);
    f_.ucEQLine5.setEnabled(eq);
    enableBands(f_.ucSlider6, eq);
    f_.ucEQLine11.setEnabled(eq);

    // Effect parameters, the echo and reverb EQ among them.
    const bool effect = freed[4];
    f_.List1.setEnabled(effect);
    f_.Command5.setEnabled(effect);
    f_.ctSlide1[1].setEnabled(effect);
    f_.List2.setEnabled(effect);
    f_.Command6.setEnabled(effect);
    enableBands(f_.ucSlider3, effect);
    f_.ucEQLine3.setEnabled(effect);
    enableBands(f_.ucSlider7, effect);
    f_.ucEQLine6.setEnabled(effect);
    enableBands(f_.HcSlide1, effect);
    enableBands(f_.ReSlide2, effect);

    f_.Frame6.setVisible(false);
    startTransaction(f_, LockCode);
}

} // namespace zeltra
