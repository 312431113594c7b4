// The subwoofer and volume-settings page: the maximum volumes limit the volume controls they
// govern, and the subwoofer volume limits the subwoofer volume while singing.

#include "form/Form1.h"
#include "params/Codecs.h"
#include "params/Numbers.h"
#include "ui/Handlers.h"

#include <string>

namespace zeltra {

namespace {
constexpr int SubwooferCodes[] = {20, 21, 78};
// The maximum volumes are shown, limited and sent as position + 50.
constexpr int MaxVolumeOffset = 50;
} // namespace

// ---- Subwoofer ------------------------------------------------------------------------------

void Handlers::bindSubwoofer()
{
    for (std::size_t i = 0; i < f_.ctSlide4.size(); ++i) {
        const int code = SubwooferCodes[i];
        f_.ctSlide4[i].onChange = [this, code] { subwooferChange(code); };
    }
    bindPhase(f_.Command2, 22);
}

// Each statement stands on its own: one that has nothing to do (a crossover above its table)
// leaves its box alone and the rest still run.
void Handlers::subwooferChange(int code)
{
    const auto s = [this](std::size_t n) { return f_.ctSlide4[n].value(); };
    f_.Text12[0].setText(std::to_string(s(0)));
    if (const auto crossover = crossoverText(s(1))) f_.Text12[1].setText(*crossover);
    f_.Text12[2].setText(subwooferLowCutText(s(2)));
    f_.ctSlide9.setMax(s(0));
    f_.Text17.setText(std::to_string(f_.ctSlide9.value()));
    sendStandard(code);
}

// ---- Volume settings ----------------------------------------------------------------------

void Handlers::bindVolumeSettings()
{
    f_.ctSlide5.onChange = [this] { micMaxVolumeChange(); };
    f_.ctSlide6.onChange = [this] { micInitialVolumeChange(); };
    f_.ctSlide7.onChange = [this] { musicMaxVolumeChange(); };
    f_.ctSlide8.onChange = [this] { musicInitialVolumeChange(); };
    f_.ctSlide9.onChange = [this] {
        f_.Text17.setText(std::to_string(f_.ctSlide9.value()));
        sendStandard(66);
    };
    f_.ctSlide11.onChange = [this] { effectMaxVolumeChange(); };
    f_.VScroll3.onChange = [this] {
        f_.Text18.setText(switchingTimeText(f_.VScroll3.value()));
        sendStandard(69);
    };
    f_.Command11.onClick = [this] {
        const bool automatic = f_.Command11.caption() != subwooferModeCaption(true);
        f_.Command11.setCaption(subwooferModeCaption(automatic));
        storeArgUnlessConnecting(encodeSwitch(automatic));
        sendStandard(67);
    };
    f_.Command12.onClick = [this] {
        const bool on = f_.Command12.caption() != initialisationCaption(true);
        f_.Command12.setCaption(initialisationCaption(on));
        storeArgUnlessConnecting(encodeSwitch(on));
        sendStandard(64);
    };
}

void Handlers::micMaxVolumeChange()
{
    const int limit = f_.ctSlide5.value() + MaxVolumeOffset;
    f_.Text13.setText(maxVolumeText(f_.ctSlide5.value()));
    f_.M_VSlide1.setMax(limit);
    f_.M_Vtxt.setText(std::to_string(f_.M_VSlide1.value()));
    f_.ctSlide6.setMax(limit);
    f_.Text14.setText(std::to_string(f_.ctSlide6.value()));
    sendStandard(59);
}

void Handlers::micInitialVolumeChange()
{
    f_.ctSlide6.setMax(f_.ctSlide5.value() + MaxVolumeOffset);
    f_.Text14.setText(std::to_string(f_.ctSlide6.value()));
    sendStandard(60);
}

void Handlers::musicMaxVolumeChange()
{
    f_.Text15.setText(maxVolumeText(f_.ctSlide7.value()));
    // The music volume's limit is read back from the box just written.
    f_.Yvslide1.setMax(static_cast<int>(nearest(Val(f_.Text15.text()))));
    f_.Text2.setText(std::to_string(f_.Yvslide1.value()));
    f_.ctSlide8.setMax(f_.ctSlide7.value() + MaxVolumeOffset);
    f_.Text16.setText(std::to_string(f_.ctSlide8.value()));
    sendStandard(61);
}

void Handlers::musicInitialVolumeChange()
{
    f_.ctSlide8.setMax(f_.ctSlide7.value() + MaxVolumeOffset);
    f_.Text16.setText(std::to_string(f_.ctSlide8.value()));
    sendStandard(62);
}

// An effect maximum of 0 silences the effect and locks its volume slider at 0.
void Handlers::effectMaxVolumeChange()
{
    const int v = f_.ctSlide11.value();
    f_.Text21.setText(std::to_string(v));
    Slider& effectVolume = f_.ctSlide1[0];
    if (v != 0) {
        effectVolume.setEnabled(true);
        effectVolume.setMax(v);
        f_.Text8[0].setText(std::to_string(effectVolume.value()));
    } else {
        effectVolume.setValue(0);
        f_.Text8[0].setText("0");
        effectVolume.setEnabled(false);
    }
    sendStandard(77);
}

} // namespace zeltra
