#pragma once

namespace zeltra {

class Form1;
class Button;
class Slider;

// What each single-value control of the window does when the user changes it: it shows the new
// value beside the control, keeps the neighbouring controls in step, and, online, starts the
// transaction that carries the value. The frame is built later from the controls themselves.
// Every handler is bound to its control's user entry point by the constructor; values set by
// code run none of them.
class Handlers {
public:
    explicit Handlers(Form1& form);
    Handlers(const Handlers&) = delete;
    Handlers& operator=(const Handlers&) = delete;

private:
    // Standard start: online the code is stored and polling starts; offline polling stops.
    void sendStandard(int code);
    // The end of the handlers that store their code first, online or not (the feedback box
    // and the two type lists): polling starts online and stops offline.
    void pollIfOnline();

    // The switch value of a handler that stores it whether online or not. A running connect
    // load sends its connect frame from CommandArg, so then the value is left out: the switch
    // stays in its caption or tick, and the next change online stores it again.
    void storeArgUnlessConnecting(int value);

    // One theme each.
    void bindTopStrip();
    void bindMusic();
    void bindMicrophone();
    void bindEcho();
    void bindReverb();
    void bindCentreAndSurround();
    void bindSubwoofer();
    void bindVolumeSettings();

    // The 0/180 switches: the caption alternates, the new caption "180" sends 127.
    void bindPhase(Button& button, int code);

    void effectVolumeChange();
    void echoTypeClick();
    void echoSliderChange(int code);
    void reverbTypeClick();
    void reverbSliderChange(int code);
    void effectEqSwitchClick();
    void subwooferChange(int code);
    void micMaxVolumeChange();
    void micInitialVolumeChange();
    void musicMaxVolumeChange();
    void musicInitialVolumeChange();
    void effectMaxVolumeChange();

    Form1& f_;
};

} // namespace zeltra
