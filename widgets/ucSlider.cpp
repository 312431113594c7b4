#include "widgets/ucSlider.h"

#include "params/Numbers.h"

namespace zeltra {

namespace {
constexpr double Travel = ucSlider::TopAtMin - ucSlider::TopAtMax; // 1950 twips for 24 dB
constexpr double Span = ucSlider::MaxDB - ucSlider::MinDB;
} // namespace

double ucSlider::topFor(double db) { return (MaxDB - db) / Span * Travel + TopAtMax; }

ucSlider::ucSlider() : thumbTop_(topFor(0)) {}

void ucSlider::setDb(double value)
{
    db_ = value;
    dbText_ = fixed(value, 1);
    thumbTop_ = topFor(value);
    notify();
}

void ucSlider::setF(double value)
{
    f_ = value;
    fText_ = fixed(value, 0);
    notify();
}

void ucSlider::setQ(double value)
{
    q_ = value;
    qText_ = fixed(value, 1);
    notify();
}

void ucSlider::setVal(double f, double d, double q)
{
    db_ = d;
    dbText_ = fixed(d, 1);
    thumbTop_ = topFor(d);
    f_ = f;
    fText_ = fixed(f, 0);
    q_ = q;
    qText_ = fixed(q, 1);
    notify();
}

void ucSlider::setQEnabled(bool on)
{
    qEnabledFlag_ = on;
    qBoxEnabled_ = on;
    notify();
}

void ucSlider::setEnabled(bool on)
{
    enabledFlag_ = on;
    qBoxEnabled_ = on;
    fBoxEnabled_ = on;
    dbBoxEnabled_ = on;
    thumbEnabled_ = on;
    notify();
}

void ucSlider::loadDesignSettings(bool qEnabled, bool enabled)
{
    qEnabledFlag_ = qEnabled;
    enabledFlag_ = enabled;
    notify();
}

void ucSlider::raiseDB()
{
    // The handler may write the value back (the graph does), so pass a copy.
    if (DBChanged) DBChanged(db_);
}

void ucSlider::userPressThumb(int button, double y)
{
    resizePointer_ = true;
    pressY_ = static_cast<int>(nearest(y));
    notify();
    if (button == LeftButton) dragStep(y);
}

void ucSlider::userMoveThumb(int buttons, int shift, double y)
{
    if (buttons == LeftButton || shift == AltMask) dragStep(y);
}

void ucSlider::userReleaseThumb()
{
    resizePointer_ = false;
    notify();
}

void ucSlider::dragStep(double y)
{
    const long long t = nearest(thumbTop_ + y - pressY_);
    if (t < TopAtMax) {
        thumbTop_ = TopAtMax;
        db_ = MaxDB;
    } else if (t > TopAtMin) {
        thumbTop_ = TopAtMin;
        db_ = MinDB;
    } else {
        thumbTop_ = static_cast<double>(t);
        // Single precision, as the gain has always been computed from the thumb: the
        // rounded tenth is kept as its single-precision value (0.1 is held as
        // 0.100000001490116), which the preset file writes out digit for digit.
        const float gain = static_cast<float>(MaxDB) -
                           static_cast<float>(t - TopAtMax) / static_cast<float>(Travel) *
                               static_cast<float>(Span);
        const double tenths = static_cast<double>(nearest(static_cast<double>(gain) * 10.0));
        db_ = static_cast<double>(static_cast<float>(tenths / 10.0));
    }
    dbText_ = fixed(db_, 1);
    notify();
    raiseDB();
}

void ucSlider::userKeyOnThumb(int keyCode)
{
    // The step starts from what the gain box shows, so a typed gain becomes its base.
    // Text that is no number leaves the stored gain as the base.
    const bool numeric = isNumeric(dbText_);
    double value = numeric ? Val(dbText_) : db_;
    bool rewrite = !numeric;
    if (keyCode == KeyUp || keyCode == KeyDown) {
        value += keyCode == KeyUp ? 0.1 : -0.1;
        rewrite = true;
    }
    // A typed gain beyond the fader's ends would not fit the band's gain byte.
    if (value > MaxDB) {
        value = MaxDB;
        rewrite = true;
    } else if (value < MinDB) {
        value = MinDB;
        rewrite = true;
    }
    if (rewrite) dbText_ = fixed(value, 1);
    // The gain is what the box now reads; the thumb follows when the owner writes it back.
    db_ = Val(dbText_);
    notify();
    raiseDB();
}

void ucSlider::userTypeDB(const std::string& text)
{
    dbText_ = text;
    notify();
}

void ucSlider::userTypeF(const std::string& text)
{
    fText_ = text;
    notify();
}

void ucSlider::userTypeQ(const std::string& text)
{
    qText_ = text;
    notify();
}

void ucSlider::userEnterF()
{
    if (isNumeric(fText_)) {
        const double value = Val(fText_);
        if (value >= MinF && value <= MaxF) {
            f_ = value;
            notify();
            if (FChanged) FChanged(f_);
            return;
        }
    }
    fText_ = fixed(f_, 0);
    notify();
}

void ucSlider::applyQ()
{
    if (isNumeric(qText_)) {
        const double value = Val(qText_);
        if (value >= MinQ && value <= MaxQ) {
            q_ = value;
            notify();
            if (QChanged) QChanged(q_);
            return;
        }
    }
    qText_ = fixed(q_, 1);
    notify();
}

void ucSlider::userEnterQ() { applyQ(); }

void ucSlider::userLeaveQ() { applyQ(); }

void ucSlider::userPressDBBox(int button)
{
    if (button == LeftButton) raiseDB();
}

void ucSlider::userPressFBox(int button)
{
    if (button == LeftButton && FChanged) FChanged(f_);
}

void ucSlider::userPressQBox(int button)
{
    if (button == LeftButton && QChanged) QChanged(q_);
}

} // namespace zeltra
