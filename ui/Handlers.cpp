/*
 * Binds every control on the form at construction and holds the shared sending rules. A typical
 * handler refreshes the text boxes beside its control, then starts a transaction with that
 * control's command code. Level arrays write their item byte and index into CommandArg and
 * CommandIndex only while canSend holds. Phase buttons flip their caption and store the encoded
 * switch state, unless a connect load is running.
 */
#include "ui/Handlers.h"

#include "form/Form1.h"
#include "link/LinkState.h"
#include "params/Codecs.h"

#include <string>

namespace zeltra {

Handlers::Handlers(Form1& form) : f_(form)
{
    bindTopStrip();
    bindMusic();
    bindMicrophone();
    bindEcho();
    bindReverb();
    bindCentreAndSurround();
    bindSubwoofer();
    bindVolumeSettings();
}

// ---- Sending rules ----------------------------------------------------------------------

void Handlers::sendStandard(int code) { startTransaction(f_, code); }

void Handlers::pollIfOnline()
{
    // Offline, stopPollingUnlessConnecting leaves a running connect load's timers alone.
    if (canSend(f_))
        f_.Timer1.setEnabled(true);
    else
        stopPollingUnlessConnecting(f_);
}

// While a connect load runs, a control change does not overwrite the argument already in
// CommandArg.
void Handlers::storeArgUnlessConnecting(int value)
{
    if (!connectLoadRunning(f_)) f_.CommandArg = value;
}

void Handlers::bindPhase(Button& button, int code)
{
    // The lambda holds the button by reference, so the button must outlive it. State is read back
    // from the caption: any caption other than the active one counts as inactive, so the first
    // click on a fresh button turns it active.
    button.onClick = [this, &button, code] {
        const bool active = button.caption() != phaseCaption(true);
        button.setCaption(phaseCaption(active));
        storeArgUnlessConnecting(encodeSwitch(active));
        sendStandard(code);
    };
}

// ---- Top strip ---------------------------------------------------------------------------

void Handlers::bindTopStrip()
{
    f_.M_VSlide1.onChange = [this] {
        f_.M_Vtxt.setText(std::to_string(f_.M_VSlide1.value()));
        sendStandard(8);
    };
    f_.Yvslide1.onChange = [this] {
        f_.Text2.setText(std::to_string(f_.Yvslide1.value()));
        sendStandard(10);
    };
    f_.ctSlide1[0].onChange = [this] {
        effectVolumeChange();
        sendStandard(44);
    };
    f_.ctSlide1[1].onChange = [this] {
        effectVolumeChange();
        sendStandard(45);
    };
    // Cycles the caption BGM to AUX to VCR and back to BGM, storing selectors 2, 3 and 1. Any
    // caption other than BGM or AUX, including VCR, leads to BGM with selector 1.
    f_.Command13.onClick = [this] {
        const std::string& input = f_.Command13.caption();
        const char* next = "BGM";
        int selector = 1;
        if (input == "BGM") {
            next = "AUX";
            selector = 2;
        } else if (input == "AUX") {
            next = "VCR";
            selector = 3;
        }
        f_.Command13.setCaption(next);
        storeArgUnlessConnecting(selector);
        sendStandard(63);
    };
}

// Effect volume and effect ratio share one handler.
void Handlers::effectVolumeChange()
{
    // The limit first, so that the box shows the value the limit leaves.
    f_.ctSlide1[0].setMax(f_.ctSlide11.value());
    f_.Text8[0].setText(std::to_string(f_.ctSlide1[0].value()));
    f_.Text8[1].setText(effectRatioText(f_.ctSlide1[1].value()));
}

// ---- Music -------------------------------------------------------------------------------

void Handlers::bindMusic()
{
    for (std::size_t i = 0; i < f_.ySlide1.size(); ++i) {
        f_.ySlide1[i].onChange = [this, i] {
            // Every box is refreshed from its own slider, not just the box of the slider that
            // moved.
            for (std::size_t n = 0; n < f_.ySlide1.size(); ++n)
                f_.Text3[n].setText(std::to_string(f_.ySlide1[n].value()));
            if (canSend(f_)) {
                // The item byte names the level: 3, 4, 5.
                f_.CommandArg = static_cast<int>(i) + 3;
                f_.CommandIndex = static_cast<int>(i);
            }
            sendStandard(12);
        };
    }
    f_.ctSlide10[0].onChange = [this] {
        f_.Text19[0].setText(lowCutText(f_.ctSlide10[0].value()));
        sendStandard(98);
    };
    f_.YpSlide1.onChange = [this] {
        f_.Text4.setText(balanceText(f_.YpSlide1.value()));
        sendStandard(55);
    };
    // Key 0, then -1..-6, then +1..+6.
    for (std::size_t i = 0; i < f_.Ybcnd.size(); ++i) {
        const int index = static_cast<int>(i);
        // For example, index 3 gives key -3, index 6 gives -6, index 7 gives +1, and index 12
        // gives +6.
        const int key = index == 0 ? 0 : index <= 6 ? -index : index - 6;
        f_.Ybcnd[i].onClick = [this, key] {
            f_.Text5.setText(musicKeyButtonText(key));
            sendStandard(72);
        };
    }
    bindPhase(f_.Command4, 56);
}

// ---- Microphone ----------------------------------------------------------------------------

void Handlers::bindMicrophone()
{
    bindPhase(f_.Command3, 53);
    // The check box sends nothing directly; it sets pending command 5 and leaves the sending to
    // polling, which starts only when online.
    f_.Check1.onClick = [this] {
        f_.PendingCommand = 5;
        storeArgUnlessConnecting(encodeSwitch(f_.Check1.checked()));
        pollIfOnline();
    };
    f_.MdSlide1[0].onChange = [this] {
        f_.MdTxt[0].setText(lowCutText(f_.MdSlide1[0].value()));
        sendStandard(3);
    };
}

// ---- Centre and surround -------------------------------------------------------------------

void Handlers::bindCentreAndSurround()
{
    // The item byte of each level: music, microphone, effect, (surround delay,) volume.
    static constexpr int CentreItems[] = {2, 3, 4, 6};
    // Each index i picks the item byte for the i-th slider, so these arrays need at least as many
    // entries as their slider arrays. Surround adds item 7 for its fifth level.
    static constexpr int SurroundItems[] = {2, 3, 4, 6, 7};

    for (std::size_t i = 0; i < f_.ctSlide2.size(); ++i) {
        f_.ctSlide2[i].onChange = [this, i] {
            for (std::size_t n = 0; n < f_.ctSlide2.size(); ++n)
                f_.Text11[n].setText(std::to_string(f_.ctSlide2[n].value()));
            if (canSend(f_)) {
                f_.CommandArg = CentreItems[i];
                f_.CommandIndex = static_cast<int>(i);
            }
            sendStandard(25);
        };
    }
    bindPhase(f_.Command14, 28);

    for (std::size_t i = 0; i < f_.ctSlide3.size(); ++i) {
        f_.ctSlide3[i].onChange = [this, i] {
            for (std::size_t n = 0; n < f_.ctSlide3.size(); ++n)
                f_.Text10[n].setText(std::to_string(f_.ctSlide3[n].value()));
            if (canSend(f_)) {
                f_.CommandArg = SurroundItems[i];
                f_.CommandIndex = static_cast<int>(i);
            }
            // Centre levels send command 25 and surround levels send 31; the stored item byte says
            // which level changed.
            sendStandard(31);
        };
    }
    bindPhase(f_.Command15, 34);
}

} // namespace zeltra
