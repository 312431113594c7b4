/*
 * Drives ucSlider, a band control with a vertical gain fader, a gain box, a frequency box and a Q
 * box, through calls that stand for user actions. It checks the shown texts, the thumb's Top in
 * twips, the stored values and the three change events. Values set by code move the thumb and
 * raise nothing, while presses, drags, keys, Enter and focus loss raise events. The expected tops
 * follow a linear scale of 81.25 twips per dB around Top 1065 at 0 dB, so 12 dB sits at 90 and -12
 * dB at 2040. Gains from the user are rounded to tenths held in single precision.
 */
#include "widgets/ucSlider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zeltra {
namespace {

// Button and shift masks that the tests combine into the pointer states passed to presses and
// moves.
constexpr int Left = ucSlider::LeftButton;
constexpr int Right = ucSlider::RightButton;
constexpr int Alt = ucSlider::AltMask;

// A slider whose three events are recorded.
class BandSlider : public ::testing::Test {
protected:
    // Each event appends its value to its own vector, so a test can check how many events came and
    // in what order.
    BandSlider()
    {
        s.DBChanged = [this](double v) { dbEvents.push_back(v); };
        s.FChanged = [this](double v) { fEvents.push_back(v); };
        s.QChanged = [this](double v) { qEvents.push_back(v); };
    }

    ucSlider s;
    std::vector<double> dbEvents, fEvents, qEvents;
};

// ---- values set by code ------------------------------------------------------------------------

TEST_F(BandSlider, CreationShowsTheDesignTextsWithTheThumbAtZero)
{
    EXPECT_EQ(s.db(), 0);
    EXPECT_EQ(s.F(), 0);
    EXPECT_EQ(s.Q(), 0);
    EXPECT_EQ(s.dbText(), "0.0");
    EXPECT_EQ(s.fText(), "20");
    EXPECT_EQ(s.qText(), "0");
    EXPECT_EQ(s.thumbTop(), 1065);
    EXPECT_TRUE(s.dbBoxEnabled() && s.thumbEnabled() && s.fBoxEnabled() && s.qBoxEnabled());
}

// The top column follows 1065 - 81.25 × gain: 3 dB gives 1065 - 243.75 = 821.25, and -0.04 dB
// gives 1068.25. Tops set by code keep their fractions, unlike a press or a drag. The frequency
// text rounds to whole Hz (125.4 to 125, 999.6 to 1000), and the gain and Q texts round to one
// decimal.
TEST_F(BandSlider, SetValShowsFormattedValuesMovesTheThumbAndRaisesNothing)
{
    struct Case {
        double f, d, q;
        const char *fText, *dbText, *qText;
        double top;
    };
    const std::vector<Case> cases = {
        {1000, 0, 10.4, "1000", "0.0", "10.4", 1065},
        {20000, 12, 15, "20000", "12.0", "15.0", 90},
        {20, -12, 0, "20", "-12.0", "0.0", 2040},
        {125.4, 3, 1.26, "125", "3.0", "1.3", 821.25},
        {999.6, -0.04, 0.06, "1000", "0.0", "0.1", 1068.25},
        // Code may go beyond the fader's ends; the thumb then leaves its travel.
        {20, 24, 0, "20", "24.0", "0.0", -885},
    };
    for (const auto& c : cases) {
        s.setVal(c.f, c.d, c.q);
        EXPECT_EQ(s.F(), c.f);
        EXPECT_EQ(s.db(), c.d);
        EXPECT_EQ(s.Q(), c.q);
        EXPECT_EQ(s.fText(), c.fText) << c.f;
        EXPECT_EQ(s.dbText(), c.dbText) << c.d;
        EXPECT_EQ(s.qText(), c.qText) << c.q;
        EXPECT_DOUBLE_EQ(s.thumbTop(), c.top) << c.d;
    }
    // 6 dB lands at 1065 - 487.5 = 577.5.
    s.setDb(6);
    EXPECT_EQ(s.dbText(), "6.0");
    EXPECT_DOUBLE_EQ(s.thumbTop(), 577.5);
    s.setF(440.5);
    s.setQ(7);
    EXPECT_EQ(s.fText(), "440");
    EXPECT_EQ(s.qText(), "7.0");
    EXPECT_DOUBLE_EQ(s.thumbTop(), 577.5) << "F and Q leave the thumb alone";
    EXPECT_TRUE(dbEvents.empty() && fEvents.empty() && qEvents.empty());
}

// setQEnabled switches only the Q box, while setEnabled switches all four parts. Switching back on
// ignores the stored Q flag, so a Q box that was locked before is live again.
TEST_F(BandSlider, EnabledSwitchesEveryPartAndFreesALockedQBox)
{
    s.setQEnabled(false);
    EXPECT_FALSE(s.qBoxEnabled());
    EXPECT_TRUE(s.fBoxEnabled() && s.dbBoxEnabled() && s.thumbEnabled());

    s.setEnabled(false);
    EXPECT_FALSE(s.Enabled());
    EXPECT_FALSE(s.qBoxEnabled() || s.fBoxEnabled() || s.dbBoxEnabled() || s.thumbEnabled());

    s.setEnabled(true);
    EXPECT_TRUE(s.qBoxEnabled() && s.fBoxEnabled() && s.dbBoxEnabled() && s.thumbEnabled());
    EXPECT_FALSE(s.QEnabled()) << "the stored flag is not touched";
}

// loadDesignSettings only stores both flags; the parts stay switched on until setEnabled or
// setQEnabled is called.
TEST_F(BandSlider, DesignSettingsAreStoredWithoutSwitchingParts)
{
    s.loadDesignSettings(false, false);
    EXPECT_FALSE(s.QEnabled());
    EXPECT_FALSE(s.Enabled());
    EXPECT_TRUE(s.qBoxEnabled() && s.fBoxEnabled() && s.dbBoxEnabled() && s.thumbEnabled());
}

// ---- thumb drag --------------------------------------------------------------------------------

TEST_F(BandSlider, DragStepsFollowThePointerAndPinAtTheEnds)
{
    // Each case presses at y = 100 inside the thumb standing at 0 dB (Top 1065), then moves
    // so that the thumb should land at Top 1065 + dy. The gain is the rounded tenth held in
    // single precision: 0.1 is kept as 0.100000001490116, not as the double 0.1.
    struct Case {
        double dy;
        double top;
        double db;
        const char* text;
    };
    // Each top is 1065 + dy, pinned to 90..2040, and the gain is (1065 - top) / 81.25 rounded to a
    // tenth. For example, dy = -974 gives top 91 and 974 / 81.25 = 11.988, shown as 12.0.
    const std::vector<Case> cases = {
        {0, 1065, 0, "0.0"},
        {-974, 91, 12, "12.0"},       // 11.988 rounds to 12.0
        {-244, 821, 3, "3.0"},        // 2.997
        {1, 1066, 0, "0.0"},          // -0.012: no "-0.0"
        {-8, 1057, double(0.1f), "0.1"},   // 0.098
        {8, 1073, double(-0.1f), "-0.1"},  // -0.098
        {-130, 935, double(1.6f), "1.6"},  // 1.6
        {974, 2039, -12, "-12.0"},    // -11.988
        {-975, 90, 12, "12.0"},       // the top end itself
        {-2000, 90, 12, "12.0"},      // beyond: pinned
        {975, 2040, -12, "-12.0"},
        {3000, 2040, -12, "-12.0"},
        {0.4, 1065, 0, "0.0"},        // sub-twip moves round to the nearest twip
        {-0.6, 1064, 0, "0.0"},
    };
    // A fresh slider for each case, since each press must start from 0 dB and exactly two events
    // are expected.
    for (const auto& c : cases) {
        ucSlider t;
        std::vector<double> events;
        t.DBChanged = [&](double v) { events.push_back(v); };
        t.userPressThumb(Left, 100);
        t.userMoveThumb(Left, 0, 100 + c.dy);
        EXPECT_DOUBLE_EQ(t.thumbTop(), c.top) << c.dy;
        EXPECT_EQ(t.db(), c.db) << c.dy;
        EXPECT_EQ(t.dbText(), c.text) << c.dy;
        ASSERT_EQ(events.size(), 2u) << "the press steps once, the move once";
        EXPECT_EQ(events.back(), c.db) << c.dy;
    }
}

TEST_F(BandSlider, PressSnapsTheThumbToAWholeTwipAndSetsTheResizePointer)
{
    // Gain 0.1 puts the thumb at 1065 - 8.125 = 1056.875. The press rounds it to 1057, which reads
    // back as 8 / 81.25 = 0.098 and is stored as the single-precision 0.1.
    s.setDb(0.1); // Top 1056.875
    s.userPressThumb(Left, 40.3);
    EXPECT_TRUE(s.resizePointer());
    EXPECT_EQ(s.thumbTop(), 1057);
    ASSERT_EQ(dbEvents.size(), 1u);
    EXPECT_EQ(dbEvents[0], double(0.1f));
    s.userReleaseThumb();
    EXPECT_FALSE(s.resizePointer());
}

TEST_F(BandSlider, MovesStepOnlyWithTheLeftButtonAloneOrWithAltAlone)
{
    s.userPressThumb(Right, 50); // no step without the left button, but the press point counts
    EXPECT_TRUE(dbEvents.empty());
    EXPECT_EQ(s.thumbTop(), 1065);

    struct Case {
        int buttons, shift;
        bool steps;
    };
    // A move steps when the buttons are exactly the left one, or when the shift state is exactly
    // Alt, whatever the buttons. Other shift bits beside the left button alone still step. The
    // step puts the thumb at 1065 + 81.25 = 1146.25, rounded to 1146, which reads as -81 / 81.25 =
    // -0.997 and is raised as -1.0.
    const std::vector<Case> cases = {
        {Left, 0, true},
        {0, Alt, true}, // Alt drags with no button held
        {Right, Alt, true},
        {Left, ucSlider::ShiftMask, true},
        {0, 0, false},
        {Right, 0, false},
        {Left | Right, 0, false},
        {0, Alt | ucSlider::ShiftMask, false},
    };
    for (const auto& c : cases) {
        // Returns to 0 dB without an event, so each case starts from Top 1065.
        s.setDb(0);
        dbEvents.clear();
        // Thumb-relative: the pointer 81 twips below the press point, one step of 1 dB down.
        s.userMoveThumb(c.buttons, c.shift, 50 + 81.25);
        if (c.steps) {
            ASSERT_EQ(dbEvents.size(), 1u) << c.buttons << "/" << c.shift;
            EXPECT_EQ(s.thumbTop(), 1146);
            EXPECT_DOUBLE_EQ(dbEvents[0], -1.0);
        } else {
            EXPECT_TRUE(dbEvents.empty()) << c.buttons << "/" << c.shift;
            EXPECT_EQ(s.thumbTop(), 1065);
        }
    }
}

TEST_F(BandSlider, SuccessiveMovesAreRelativeToTheMovingThumb)
{
    // The view reports y inside the thumb, which moves with each step: the pointer at a
    // fixed place on the track keeps the thumb where it is.
    s.userPressThumb(Left, 100);
    // 162.5 twips is two steps of 81.25; the thumb at 1228 reads as -163 / 81.25 = -2.006, rounded
    // to -2.0.
    s.userMoveThumb(Left, 0, 100 + 162.5); // Top 1227.5 -> 1228 (halves to even), -2.0 dB
    EXPECT_EQ(s.thumbTop(), 1228);
    EXPECT_DOUBLE_EQ(s.db(), -2.0);
    // The pointer is back at its press offset inside the thumb, so the thumb stays put. The move
    // still raises DBChanged, making three events with the press.
    s.userMoveThumb(Left, 0, 100);
    EXPECT_EQ(s.thumbTop(), 1228);
    ASSERT_EQ(dbEvents.size(), 3u);
    EXPECT_DOUBLE_EQ(dbEvents.back(), -2.0);
}

// ---- keys on the thumb -------------------------------------------------------------------------

TEST_F(BandSlider, KeysStepFromTheGainBoxAndAlwaysRaiseDBChanged)
{
    struct Case {
        const char* box;
        int key;
        const char* text;
        double db;
    };
    constexpr int Up = ucSlider::KeyUp, Down = ucSlider::KeyDown, A = 65, Space = 32;
    // A key steps the gain box's number by 0.1 up or down, clamps it to -12..12, formats it to one
    // decimal and raises DBChanged once. For example, 11.95 + 0.1 = 12.05 clamps to 12.0. Other
    // keys leave the box text as it reads unless clamping rewrites it.
    const std::vector<Case> cases = {
        {"0.0", Up, "0.1", 0.1},
        {"5", Up, "5.1", 5.1}, // a typed gain is the base of the step
        {"5", Down, "4.9", 4.9},
        {"12.0", Up, "12.0", 12},
        {"11.95", Up, "12.0", 12},
        {"-12.0", Down, "-12.0", -12},
        {"-11.9", Down, "-12.0", -12},
        {"0.1", Down, "0.0", 0},
        {"7.25", A, "7.25", 7.25},         // other keys re-apply the box as it reads
        {"-3", Space, "-3", -3},
        // Beyond the fader's ends the gain would not fit the band's gain byte: held at the end.
        {"50", A, "12.0", 12},
        {"50", Down, "12.0", 12},
        {"-40", Up, "-12.0", -12},
    };
    for (const auto& c : cases) {
        ucSlider t;
        std::vector<double> events;
        t.DBChanged = [&](double v) { events.push_back(v); };
        t.userTypeDB(c.box);
        t.userKeyOnThumb(c.key);
        EXPECT_EQ(t.dbText(), c.text) << c.box << " key " << c.key;
        EXPECT_DOUBLE_EQ(t.db(), c.db) << c.box << " key " << c.key;
        ASSERT_EQ(events.size(), 1u) << c.box << " key " << c.key;
        EXPECT_DOUBLE_EQ(events[0], c.db);
        EXPECT_EQ(t.thumbTop(), 1065) << "the thumb waits for the owner to write the value back";
    }
}

// With no number in the box, the stored gain is the base of the step, so A re-shows 3.0 and Up
// gives 3.1.
TEST_F(BandSlider, KeyWithNoNumberInTheGainBoxStepsFromTheStoredGain)
{
    s.setDb(3);
    s.userTypeDB("abc");
    s.userKeyOnThumb(65);
    EXPECT_EQ(s.dbText(), "3.0");
    EXPECT_DOUBLE_EQ(s.db(), 3);
    s.userTypeDB("");
    s.userKeyOnThumb(ucSlider::KeyUp);
    EXPECT_EQ(s.dbText(), "3.1");
    EXPECT_DOUBLE_EQ(s.db(), 3.1);
    EXPECT_EQ(dbEvents, (std::vector<double>{3, 3.1}));
}

// Unlike the key test above, where the thumb stays at 1065, the owner's setVal moves the thumb to
// where topFor puts 6.1 dB.
TEST_F(BandSlider, OwnerWritingBackFromTheEventMovesTheThumb)
{
    // The EQ group hands every change to the graph, whose Changed calls setVal.
    s.DBChanged = [this](double v) { s.setVal(s.F(), v, s.Q()); };
    s.userTypeDB("6");
    s.userKeyOnThumb(ucSlider::KeyUp);
    EXPECT_EQ(s.dbText(), "6.1");
    EXPECT_DOUBLE_EQ(s.thumbTop(), ucSlider::topFor(6.1));
}

// ---- typed frequency and Q ---------------------------------------------------------------------

TEST_F(BandSlider, TypedFrequencyTakesEffectOnEnterWithinRange)
{
    struct Case {
        const char* typed;
        bool accepted;
        double f;
        const char* text;
    };
    // Enter accepts a number from 20 to 20000 Hz, with surrounding spaces allowed, raises FChanged
    // once and leaves the box text as typed. Anything else, including trailing letters or an empty
    // box, restores the stored 1000 and raises nothing.
    const std::vector<Case> cases = {
        {"20", true, 20, "20"},
        {"20000", true, 20000, "20000"},
        {"999.5", true, 999.5, "999.5"}, // the typed text stays as typed
        {" 0440 ", true, 440, " 0440 "},
        {"19.5", false, 1000, "1000"},
        {"20001", false, 1000, "1000"},
        {"-100", false, 1000, "1000"},
        {"1000HZ", false, 1000, "1000"},
        {"", false, 1000, "1000"},
        {"abc", false, 1000, "1000"},
    };
    for (const auto& c : cases) {
        ucSlider t;
        std::vector<double> events;
        t.FChanged = [&](double v) { events.push_back(v); };
        // setF stores 1000 without an event, so each events vector holds only what Enter raised.
        t.setF(1000);
        t.userTypeF(c.typed);
        t.userEnterF();
        EXPECT_DOUBLE_EQ(t.F(), c.f) << c.typed;
        EXPECT_EQ(t.fText(), c.text) << c.typed;
        EXPECT_EQ(events, c.accepted ? std::vector<double>{c.f} : std::vector<double>{}) << c.typed;
    }
}

// With no value set the stored frequency is 0, so a refused entry shows 0 rather than the design
// text 20.
TEST_F(BandSlider, InvalidFrequencyBeforeAnyValueShowsTheStoredZero)
{
    s.userTypeF("5");
    s.userEnterF();
    EXPECT_EQ(s.fText(), "0");
    EXPECT_TRUE(fEvents.empty());
}

TEST_F(BandSlider, TypedQTakesEffectOnEnterOrFocusLossWithinRange)
{
    struct Case {
        const char* typed;
        bool accepted;
        double q;
        const char* text;
    };
    // A Q from 0 to 15 is accepted on Enter and on leaving the box alike; refused text restores
    // the stored 10.4.
    const std::vector<Case> cases = {
        {"15", true, 15, "15"},
        {"0", true, 0, "0"},
        {"2.35", true, 2.35, "2.35"},
        {"15.1", false, 10.4, "10.4"},
        {"-1", false, 10.4, "10.4"},
        {"Q5", false, 10.4, "10.4"},
    };
    // Both ways of committing run the same cases, each on a fresh slider.
    for (const bool byEnter : {true, false}) {
        for (const auto& c : cases) {
            ucSlider t;
            std::vector<double> events;
            t.QChanged = [&](double v) { events.push_back(v); };
            t.setQ(10.4);
            t.userTypeQ(c.typed);
            byEnter ? t.userEnterQ() : t.userLeaveQ();
            EXPECT_DOUBLE_EQ(t.Q(), c.q) << c.typed << (byEnter ? " enter" : " leave");
            EXPECT_EQ(t.qText(), c.text) << c.typed;
            EXPECT_EQ(events, c.accepted ? std::vector<double>{c.q} : std::vector<double>{})
                << c.typed;
        }
    }
}

// Leaving the box commits even an untouched Q, so every leave raises QChanged with the stored
// value.
TEST_F(BandSlider, LeavingTheQBoxRaisesQChangedEvenWhenUnchanged)
{
    s.setQ(10.4);
    s.userLeaveQ();
    s.userLeaveQ();
    EXPECT_EQ(qEvents, (std::vector<double>{10.4, 10.4}));
}

TEST_F(BandSlider, LeftPressOnABoxHandsItsValueOnUnchanged)
{
    // Presses with buttons other than the left one hand nothing on.
    s.setVal(1000, -3.5, 10.4);
    s.userPressDBBox(Right);
    s.userPressFBox(Right);
    s.userPressQBox(ucSlider::MiddleButton);
    EXPECT_TRUE(dbEvents.empty() && fEvents.empty() && qEvents.empty());

    s.userTypeF("500"); // typing is not a value until Enter
    s.userPressDBBox(Left);
    s.userPressFBox(Left);
    // Only the left button hands a box's value on, and the frequency event carries the stored
    // 1000, not the typed 500.
    s.userPressQBox(Left);
    EXPECT_EQ(dbEvents, (std::vector<double>{-3.5}));
    EXPECT_EQ(fEvents, (std::vector<double>{1000}));
    EXPECT_EQ(qEvents, (std::vector<double>{10.4}));
}

TEST_F(BandSlider, ViewsAreToldOfEveryVisibleChange)
{
    int notes = 0;
    s.subscribe([&] { ++notes; });
    int before = notes;
    // Reports whether any notice came since the last check, then moves the baseline forward, so
    // each check covers only the calls just before it.
    auto changed = [&] {
        const bool was = notes > before;
        before = notes;
        return was;
    };
    s.setVal(100, 1, 2);
    EXPECT_TRUE(changed());
    s.userTypeQ("3");
    EXPECT_TRUE(changed());
    s.userPressThumb(Left, 10);
    EXPECT_TRUE(changed());
    s.userReleaseThumb();
    EXPECT_TRUE(changed());
    s.userKeyOnThumb(ucSlider::KeyUp);
    EXPECT_TRUE(changed());
    s.userTypeF("1");
    s.userEnterF();
    EXPECT_TRUE(changed());
    // Switching parts on or off notifies views too, not only value changes.
    s.setEnabled(false);
    EXPECT_TRUE(changed());
    s.setQEnabled(true);
    EXPECT_TRUE(changed());
}

} // namespace
} // namespace zeltra
