// The effects page: echo and reverb types and sliders, their phase switches, and the switch
// between the echo EQ and reverb EQ graphs that share one place.

#include "form/Form1.h"
#include "link/LinkState.h"
#include "params/Codecs.h"
#include "ui/Handlers.h"

namespace zeltra {

namespace {
constexpr int EchoCodes[] = {49, 50, 51, 52, 54, 57};
constexpr int ReverbCodes[] = {40, 41, 42, 43};
constexpr const char* EchoEqCaption = "回声均衡";
constexpr const char* ReverbEqCaption = "混响均衡";
} // namespace

// ---- Echo ----------------------------------------------------------------------------------

void Handlers::bindEcho()
{
    f_.List1.onClick = [this] { echoTypeClick(); };
    bindPhase(f_.Command5, 47);
    for (std::size_t i = 0; i < f_.HcSlide1.size(); ++i) {
        const int code = EchoCodes[i];
        f_.HcSlide1[i].onChange = [this, code] { echoSliderChange(code); };
    }
    f_.Command17.onClick = [this] { effectEqSwitchClick(); };
}

void Handlers::echoTypeClick()
{
    f_.PendingCommand = 46;
    const int entry = f_.List1.selectedIndex();
    const bool online = canSend(f_);

    if (entry == 0) {
        // Echo off: the whole effect goes to the reverb.
        f_.ctSlide1[1].setValue(0);
        f_.Text8[1].setText(effectRatioText(f_.ctSlide1[1].value()));
        for (Slider& slider : f_.HcSlide1) slider.setEnabled(false);
        if (online) f_.CommandIndex = 0;
    } else {
        for (Slider& slider : f_.HcSlide1) slider.setEnabled(true);
        // Offline the L/R heads and the right-channel sliders keep their state: the device
        // has not taken the type yet.
        if (online) {
            f_.CommandIndex = entry;
            const bool twoChannels = entry == 1;
            for (Label& head : f_.Label12) head.setVisible(twoChannels);
            if (!twoChannels) {
                f_.HcSlide1[4].setEnabled(false);
                f_.HcSlide1[5].setEnabled(false);
            }
            for (std::size_t caption : {22U, 23U}) {
                f_.Label3[caption].setVisible(true);
                f_.Label3[caption].setEnabled(twoChannels);
            }
        }
    }
    pollIfOnline();
}

void Handlers::echoSliderChange(int code)
{
    const auto s = [this](std::size_t n) { return f_.HcSlide1[n].value(); };
    f_.Text7[0].setText(percentText(s(0)));
    f_.Text7[1].setText(echoTimeText(s(1)));
    f_.Text7[4].setText(percentText(s(4)));
    f_.Text7[5].setText(echoTimeText(s(5)));
    if (const auto cut = cutFrequencyText(s(2))) f_.Text7[2].setText(*cut);
    f_.Text7[3].setText(highCutText(s(3)));
    sendStandard(code);
}

// Both graphs stay in the EQ groups; only which one the page shows changes.
void Handlers::effectEqSwitchClick()
{
    const bool showReverb = f_.Command17.caption() == EchoEqCaption;
    f_.Command17.setCaption(showReverb ? ReverbEqCaption : EchoEqCaption);
    f_.ucEQLine6.setVisible(showReverb);
    f_.Command21.setVisible(showReverb);
    f_.ucEQLine3.setVisible(!showReverb);
    f_.Command20.setVisible(!showReverb);
}

// ---- Reverb --------------------------------------------------------------------------------

void Handlers::bindReverb()
{
    f_.List2.onClick = [this] { reverbTypeClick(); };
    bindPhase(f_.Command6, 38);
    for (std::size_t i = 0; i < f_.ReSlide2.size(); ++i) {
        const int code = ReverbCodes[i];
        f_.ReSlide2[i].onChange = [this, code] { reverbSliderChange(code); };
    }
}

void Handlers::reverbTypeClick()
{
    f_.PendingCommand = 37;
    const int entry = f_.List2.selectedIndex();
    if (entry == 0) {
        // Reverb off: the whole effect goes to the echo.
        f_.ctSlide1[1].setValue(100);
        f_.Text8[1].setText(effectRatioText(f_.ctSlide1[1].value()));
    }
    for (Slider& slider : f_.ReSlide2) slider.setEnabled(entry != 0);
    if (canSend(f_)) f_.CommandIndex = entry;
    pollIfOnline();
}

void Handlers::reverbSliderChange(int code)
{
    const auto s = [this](std::size_t n) { return f_.ReSlide2[n].value(); };
    f_.Text9[0].setText(reverbDelayText(s(0)));
    f_.Text9[1].setText(reverbTimeText(s(1)));
    if (const auto cut = cutFrequencyText(s(2))) f_.Text9[2].setText(*cut);
    f_.Text9[3].setText(highCutText(s(3)));
    sendStandard(code);
}

} // namespace zeltra
