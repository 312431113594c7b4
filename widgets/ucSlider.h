#pragma once

#include "toolkit/Observable.h"

#include <functional>
#include <string>

namespace zeltra {

// The band slider: one band of a parametric equaliser. A vertical fader for the gain
// with the gain box above it, and the frequency and Q boxes below.
//
// Values set by code (the properties, setVal) raise no event. The user's actions, which
// arrive through the user* entry points, raise DBChanged, FChanged and QChanged with the
// slider's stored value; the EQ groups depend on that to keep the graph in step.
// Views follow the parts (box texts, enabled states, thumb position) through subscribe().
class ucSlider : public Observable {
public:
    // Pointer buttons and shift states as the pointer events report them.
    static constexpr int LeftButton = 1;
    static constexpr int RightButton = 2;
    static constexpr int MiddleButton = 4;
    static constexpr int ShiftMask = 1;
    static constexpr int CtrlMask = 2;
    static constexpr int AltMask = 4;
    // Key codes of the arrow keys that step the gain.
    static constexpr int KeyUp = 38;
    static constexpr int KeyDown = 40;

    // Gain range and the thumb's travel inside the track, in twips from the track's top.
    static constexpr double MaxDB = 12;
    static constexpr double MinDB = -12;
    static constexpr int TopAtMax = 90;
    static constexpr int TopAtMin = 2040;
    // What a typed frequency and Q must lie in.
    static constexpr double MinF = 20;
    static constexpr double MaxF = 20000;
    static constexpr double MinQ = 0;
    static constexpr double MaxQ = 15;

    // Where the thumb stands for a gain: +12 dB at 90, 0 dB at 1065, -12 dB at 2040.
    static double topFor(double db);

    ucSlider();

    double db() const { return db_; }
    // Stores the gain, shows it and moves the thumb. No event.
    void setDb(double value);
    double F() const { return f_; }
    // Stores the frequency and shows it. No event.
    void setF(double value);
    double Q() const { return q_; }
    // Stores the Q and shows it. No event.
    void setQ(double value);
    // All three at once, in the order the graph hands them over. No event.
    void setVal(double f, double d, double q);

    bool QEnabled() const { return qEnabledFlag_; }
    void setQEnabled(bool on);
    bool Enabled() const { return enabledFlag_; }
    // Switches every part, so enabling also frees a Q box that QEnabled had locked.
    void setEnabled(bool on);
    // The stored design-time settings: only the flags are taken, the parts stay as they are.
    void loadDesignSettings(bool qEnabled, bool enabled);

    // Each carries the new stored value.
    std::function<void(double)> DBChanged;
    std::function<void(double)> FChanged;
    std::function<void(double)> QChanged;

    // The parts, for views.
    const std::string& dbText() const { return dbText_; }
    const std::string& fText() const { return fText_; }
    const std::string& qText() const { return qText_; }
    bool dbBoxEnabled() const { return dbBoxEnabled_; }
    bool thumbEnabled() const { return thumbEnabled_; }
    bool fBoxEnabled() const { return fBoxEnabled_; }
    bool qBoxEnabled() const { return qBoxEnabled_; }
    // Thumb Top in twips, 0 at the track's top.
    double thumbTop() const { return thumbTop_; }
    // The track shows the vertical-resize pointer between a press and the release.
    bool resizePointer() const { return resizePointer_; }

    // The user's actions. Pointer positions are y inside the thumb, in twips.
    void userPressThumb(int button, double y);
    void userMoveThumb(int buttons, int shift, double y);
    void userReleaseThumb();
    void userKeyOnThumb(int keyCode);
    // Ordinary typing: only the text changes.
    void userTypeDB(const std::string& text);
    void userTypeF(const std::string& text);
    void userTypeQ(const std::string& text);
    void userEnterF();
    void userEnterQ();
    void userLeaveQ();
    // A press on a box hands its value to the owner again, unchanged.
    void userPressDBBox(int button);
    void userPressFBox(int button);
    void userPressQBox(int button);

private:
    void dragStep(double y);
    void applyQ();
    void raiseDB();

    double db_ = 0;
    double f_ = 0;
    double q_ = 0;
    bool qEnabledFlag_ = true;
    bool enabledFlag_ = true;
    int pressY_ = 0;

    // Until the owner sets a frequency the box shows the lowest one, though F is 0.
    std::string dbText_ = "0.0";
    std::string fText_ = "20";
    std::string qText_ = "0";
    bool dbBoxEnabled_ = true;
    bool thumbEnabled_ = true;
    bool fBoxEnabled_ = true;
    bool qBoxEnabled_ = true;
    double thumbTop_;
    bool resizePointer_ = false;
};

} // namespace zeltra
