/*
 * Enables or disables the controls of one lock group on the form, chosen by flag 0 to 4; any other
 * flag changes nothing. Groups 0 to 2 each switch a slider together with its text box. Group 3
 * switches the band sliders and graph of seven EQ groups, and group 4 switches the effect lists,
 * buttons and sliders together with two of those EQ groups.
 */
#include "params/LockGroups.h"

#include "form/Form1.h"

#include <span>

namespace zeltra {

namespace {
// A group's band sliders and its graph are always given the same state.
void enableBands(std::span<ucSlider> bands, ucEQLine& graph, bool on)
{
    for (ucSlider& b : bands) b.setEnabled(on);
    graph.setEnabled(on);
}
} // namespace

void setLockGroupEnabled(Form1& f, int flag, bool on)
{
    switch (flag) {
    case 0:
        f.M_Vtxt.setEnabled(on);
        f.M_VSlide1.setEnabled(on);
        break;
    case 1:
        f.Text2.setEnabled(on);
        f.Yvslide1.setEnabled(on);
        break;
    case 2:
        f.ctSlide1[0].setEnabled(on);
        f.Text8[0].setEnabled(on);
        break;
    case 3:
        enableBands(f.ucSlider2, f.ucEQLine2, on);
        enableBands(f.ucSlider1, f.ucEQLine1, on);
        enableBands(f.ucSlider3, f.ucEQLine3, on);
        enableBands(f.ucSlider7, f.ucEQLine6, on);
        enableBands(f.ucSlider4, f.ucEQLine4, on);
        enableBands(f.ucSlider5, f.ucEQLine5, on);
        enableBands(f.ucSlider6, f.ucEQLine11, on);
        break;
    case 4:
        f.List1.setEnabled(on);
        f.Command5.setEnabled(on);
        f.ctSlide1[1].setEnabled(on);
        f.List2.setEnabled(on);
        f.Command6.setEnabled(on);
        enableBands(f.ucSlider3, f.ucEQLine3, on);
        enableBands(f.ucSlider7, f.ucEQLine6, on);
        for (Slider& s : f.HcSlide1) s.setEnabled(on);
        for (Slider& s : f.ReSlide2) s.setEnabled(on);
        break;
    default:
        break;
    }
}

} // namespace zeltra
