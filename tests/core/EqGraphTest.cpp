#include "widgets/ucEQLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace zeltra;

namespace {

struct ChangedCall {
    int Index;
    double F, db, Q;
};

// A graph whose plot is 900 x 130 px, with its Changed events recorded.
class EqGraph : public ::testing::Test {
protected:
    explicit EqGraph(EqRange range = EqRange::Full) : g(range)
    {
        g.resize(900 + 42, 130 + 26);
        g.Changed = [this](int Index, double F, double db, double Q) { events.push_back({Index, F, db, Q}); };
    }

    // Puts the pointer on the centre of a band's handle and presses the left button.
    void pressCentre(int band, int button = mouse::LeftButton) { g.handleMouseDown(band, button, 5, 5); }
    // Moves the pointer by (dx, dy) pixels from where the grabbed point is now.
    void moveBy(int band, double dx, double dy, int buttons = mouse::LeftButton)
    {
        g.handleMouseMove(band, buttons, g.GrabOffset().x + dx, g.GrabOffset().y + dy);
    }
    const EqHandle& handle(int band) const { return g.imgP().at(static_cast<std::size_t>(band)); }
    const EqLabel& number(int band) const { return g.lblP().at(static_cast<std::size_t>(band)); }

    ucEQLine g;
    std::vector<ChangedCall> events;
};

class LowRangeGraph : public EqGraph {
protected:
    LowRangeGraph() : EqGraph(EqRange::Low) {}
};

} // namespace

TEST_F(EqGraph, StartsEmptyAndTakesTheMouseThoughEnabledReadsFalse)
{
    EXPECT_EQ(g.PointCount(), 0);
    EXPECT_EQ(g.SelectedBand(), -1);
    EXPECT_FALSE(g.Enabled());
    EXPECT_TRUE(g.plotEnabled());
    EXPECT_FALSE(g.Label1().Visible);
    EXPECT_EQ(g.plotWidth(), 900);
    EXPECT_EQ(g.plotHeight(), 130);
    // A resize before InitEQ shows the grid and a flat curve, and raises nothing.
    EXPECT_EQ(g.picture().lines.size(), 44u);
    for (const PlotPoint& p : g.picture().polylines.at(1).points) EXPECT_EQ(p.y, 64);
    EXPECT_TRUE(events.empty());

    ASSERT_TRUE(g.InitEQ(1));
    g.setEnabled(false);
    pressCentre(0);
    EXPECT_EQ(g.SelectedBand(), -1);
    EXPECT_FALSE(g.crosshair());
    g.setEnabled(true);
    pressCentre(0);
    EXPECT_EQ(g.SelectedBand(), 0);
    EXPECT_TRUE(g.Enabled());
}

TEST_F(EqGraph, InitEQCountsHandlesAndNumbers)
{
    EXPECT_FALSE(g.InitEQ(0));
    EXPECT_FALSE(g.InitEQ(31));
    EXPECT_EQ(g.PointCount(), 0);

    ASSERT_TRUE(g.InitEQ(13));
    g.setVal(3, 1000, 6, 10.4);
    EXPECT_FALSE(g.InitEQ(31));
    EXPECT_EQ(g.PointCount(), 13);
    EXPECT_EQ(g.BandFreq()[3], 1000); // a refused count changes nothing

    ASSERT_TRUE(g.InitEQ(5));
    EXPECT_EQ(g.imgP().size(), 5u);
    EXPECT_EQ(g.lblP().size(), 5u);
    EXPECT_EQ(g.BandGain(), std::vector<double>(5, 0.0)); // all bands start at zero

    events.clear();
    ASSERT_TRUE(g.InitEQ(13));
    ASSERT_EQ(g.imgP().size(), 13u);
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(number(i).Caption, std::to_string(i + 1));
        EXPECT_TRUE(number(i).Visible);
        // Frequency 0 puts a handle on the left edge, gain 0 on the middle row.
        EXPECT_EQ(handle(i).Left, -5);
        EXPECT_EQ(handle(i).Top, 64.5 - 5);
    }
    EXPECT_EQ(g.BandFreq().size(), 13u);
    EXPECT_TRUE(events.empty()); // InitEQ raises nothing

    // Fewer bands while one beyond the new count is held: nothing refers to it any more,
    // and the release still ends the drag.
    pressCentre(10);
    ASSERT_TRUE(g.InitEQ(5));
    EXPECT_TRUE(g.picture().polylines.at(0).points.empty());
    moveBy(10, 0, -20);
    g.handleMouseUp(10, mouse::LeftButton, 5, 5);
    EXPECT_FALSE(g.crosshair());
    EXPECT_EQ(g.SelectedBand(), -1);
    EXPECT_TRUE(events.empty());
}

TEST_F(EqGraph, MemberCallsStoreRedrawAndRaiseChangedForTheirBand)
{
    ASSERT_TRUE(g.InitEQ(4));
    int selectedDuringEvent = -2;
    bool ownCurveDrawn = false;
    g.Changed = [&](int Index, double F, double db, double Q) {
        events.push_back({Index, F, db, Q});
        selectedDuringEvent = g.SelectedBand();
        ownCurveDrawn = !g.picture().polylines.at(0).points.empty();
    };

    g.setVal(2, 1000, -3.46, 10.4);
    g.setDB(2, 6);
    g.setF(2, 2000);
    g.setQ(2, 3);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].Index, 2);
    EXPECT_EQ(events[0].F, 1000);
    EXPECT_EQ(events[0].db, -3.46);
    EXPECT_EQ(events[0].Q, 10.4);
    EXPECT_EQ(events[3].F, 2000);
    EXPECT_EQ(events[3].db, 6);
    EXPECT_EQ(events[3].Q, 3);
    EXPECT_EQ(selectedDuringEvent, 2);
    EXPECT_TRUE(ownCurveDrawn);
    EXPECT_EQ(g.SelectedBand(), -1);
    // The redraw placed the handle on its point and wrote the readout, still hidden.
    EXPECT_EQ(handle(2).Left, g.curve().FreqToX(2000) - 5);
    EXPECT_EQ(handle(2).Top, g.curve().GainToY(6) - 5);
    EXPECT_EQ(g.Label1().Caption, "(G:6.0,Q:3,F:2000)");
    EXPECT_FALSE(g.Label1().Visible);

    // Indices outside the bands are ignored without a trace.
    const unsigned redraws = g.redrawCount();
    g.setDB(-1, 5);
    g.setF(4, 5);
    g.setQ(100, 5);
    g.setVal(4, 1, 2, 3);
    EXPECT_EQ(events.size(), 4u);
    EXPECT_EQ(g.redrawCount(), redraws);

    // Values beyond the axis are kept and drawn where they fall.
    g.setF(1, 25000);
    g.setDB(1, 20);
    EXPECT_EQ(g.BandFreq()[1], 25000);
    EXPECT_GT(handle(1).Left, g.curve().FreqToX(20000));
    EXPECT_LT(handle(1).Top, -5);

    const std::vector<double> averX = g.getAverX();
    EXPECT_EQ(averX, g.curve().getAverX(4));
    EXPECT_EQ(g.BandFreq()[1], 25000); // getAverX changes nothing
}

TEST_F(EqGraph, CallsFromInsideChangedStoreButDrawNothing)
{
    ASSERT_TRUE(g.InitEQ(3));
    g.setVal(0, 1000, 0, 10.4);
    g.setVal(1, 100, 0, 10.4);
    events.clear();
    bool nested = false;
    unsigned redrawsInHandler = 0;
    g.Changed = [&](int Index, double F, double db, double Q) {
        events.push_back({Index, F, db, Q});
        if (nested) return;
        nested = true;
        EXPECT_TRUE(g.RedrawBusy());
        redrawsInHandler = g.redrawCount();
        g.setDB(1, 9);
        g.handleMouseMove(Index, mouse::LeftButton, 50, 50); // pointer moves meanwhile are ignored
        EXPECT_EQ(g.redrawCount(), redrawsInHandler);
    };

    // The curve under band 1, read only after the calls: the picture is drawn when read.
    const double x = std::round(g.curve().FreqToX(100));
    const auto drawnTotal = [&] { return g.picture().polylines.at(1).points.at(static_cast<std::size_t>(x) + 1).y; };
    const auto totalOf = [&](std::vector<double> gain) {
        return g.curve().totalAt(EqBands{g.BandFreq(), gain, g.BandQ()}, x);
    };

    g.setDB(0, 3);
    ASSERT_EQ(events.size(), 1u); // the nested call raised nothing
    EXPECT_EQ(events[0].Index, 0);
    EXPECT_EQ(g.BandGain()[1], 9);
    EXPECT_EQ(handle(1).Top, g.curve().GainToY(0) - 5); // stored, not yet drawn
    EXPECT_EQ(drawnTotal(), totalOf({3, 0, 0}));
    EXPECT_FALSE(g.RedrawBusy());
    EXPECT_EQ(g.SelectedBand(), -1);

    g.setDB(2, 0);
    EXPECT_EQ(handle(1).Top, g.curve().GainToY(9) - 5); // the next redraw shows it
    EXPECT_EQ(drawnTotal(), totalOf({3, 9, 0}));
    EXPECT_LT(totalOf({3, 9, 0}), totalOf({3, 0, 0}));
}

// A call from a Changed handler during a drag leaves the dragged band selected, so the
// drag keeps reporting its steps.
TEST_F(EqGraph, ANestedCallDoesNotEndTheDrag)
{
    ASSERT_TRUE(g.InitEQ(2));
    g.setVal(0, 1000, 0, 10.4);
    g.Changed = [&](int Index, double F, double db, double Q) {
        events.push_back({Index, F, db, Q});
        g.setQ(1, 5);
    };
    events.clear();
    pressCentre(0);
    moveBy(0, 0, -10);
    moveBy(0, 0, -10);
    EXPECT_EQ(g.SelectedBand(), 0);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].Index, 0);
    EXPECT_EQ(g.BandQ()[1], 5);
}

TEST_F(EqGraph, DragFollowsThePointerAndClampsToTheAxes)
{
    ASSERT_TRUE(g.InitEQ(2));
    g.setVal(1, 1000, 0, 10.4);
    events.clear();

    g.handleMouseDown(1, mouse::LeftButton, 4.6, 5.5);
    EXPECT_EQ(g.GrabOffset().x, 5);
    EXPECT_EQ(g.GrabOffset().y, 6); // 5.5 rounds to even
    EXPECT_TRUE(events.empty());    // the press itself raises nothing
    EXPECT_EQ(g.SelectedBand(), 1);
    EXPECT_TRUE(g.crosshair());
    EXPECT_TRUE(g.Label1().Visible);

    // The grabbed point follows the pointer; the values come from the handle's centre.
    const EqHandle before = handle(1);
    g.handleMouseMove(1, mouse::LeftButton, 5 + 20.5, 6 - 13);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Index, 1);
    EXPECT_DOUBLE_EQ(g.BandFreq()[1], g.curve().XToFreq(before.Left + 20.5 + 5));
    EXPECT_DOUBLE_EQ(g.BandGain()[1], g.curve().YToGain(before.Top - 13 + 5));
    EXPECT_EQ(events[0].F, g.BandFreq()[1]);
    EXPECT_EQ(events[0].db, g.BandGain()[1]);
    EXPECT_EQ(events[0].Q, 10.4); // Q is not dragged
    EXPECT_NE(g.picture().polylines.at(0).points.size(), 0u);
    EXPECT_NE(g.Label1().Caption.find(",F:"), std::string::npos);

    struct Case {
        double dx, dy;
        double freq, gain;
    };
    const Case cases[] = {
        {0, -1000, -1, 12},     // top
        {0, 1000, -1, -12},     // bottom
        {1000, 0, 20000, -1},   // right end snaps to 20 kHz
        {-1000, 0, 20, -1},     // left end is 20 Hz
    };
    for (const Case& c : cases) {
        moveBy(1, c.dx, c.dy);
        if (c.gain != -1) {
            EXPECT_DOUBLE_EQ(g.BandGain()[1], c.gain);
        }
        if (c.freq != -1) {
            EXPECT_NEAR(g.BandFreq()[1], c.freq, 1e-9);
        }
    }
    EXPECT_EQ(events.size(), 5u);

    // Just below the top: anything above 19990 Hz becomes exactly 20000.
    const double target = g.curve().FreqToX(19995) - 5;
    moveBy(1, target - handle(1).Left, 0);
    EXPECT_EQ(g.BandFreq()[1], 20000);
    const double below = g.curve().FreqToX(19980) - 5;
    moveBy(1, below - handle(1).Left, 0);
    EXPECT_NEAR(g.BandFreq()[1], 19980, 1e-6);

    // Moves with another button held, or none, do nothing.
    const std::size_t count = events.size();
    moveBy(1, 0, -30, mouse::LeftButton | mouse::RightButton);
    moveBy(1, 0, -30, 0);
    EXPECT_EQ(events.size(), count);

    const std::string lastText = g.Label1().Caption;
    g.handleMouseUp(1, mouse::LeftButton, 5, 5);
    EXPECT_EQ(events.size(), count); // nor does the release raise anything
    EXPECT_EQ(g.SelectedBand(), -1);
    EXPECT_FALSE(g.crosshair());
    EXPECT_TRUE(g.picture().polylines.at(0).points.empty());
    EXPECT_TRUE(g.Label1().Visible);
    EXPECT_EQ(g.Label1().Caption, lastText);
}

TEST_F(EqGraph, PressAndReleaseWithoutMovingRederivesTheBand)
{
    ASSERT_TRUE(g.InitEQ(1));
    g.setVal(0, 1000, 0, 10.4);
    events.clear();
    pressCentre(0);
    g.handleMouseUp(0, mouse::LeftButton, 5, 5);
    EXPECT_TRUE(events.empty());
    // GainToY uses H - 1 and YToGain uses H: a 0 dB band comes back as 12/H dB.
    EXPECT_NEAR(g.BandGain()[0], 12.0 / 130, 1e-12);
    EXPECT_NEAR(g.BandFreq()[0], 1000, 1e-9);

    // A right-button press grabs without a drag step.
    g.setDB(0, 0);
    g.handleMouseDown(0, mouse::RightButton, 3, 3);
    EXPECT_EQ(g.BandGain()[0], 0);
    EXPECT_EQ(g.SelectedBand(), 0);
}

TEST_F(LowRangeGraph, DragStopsAt400HzAndHasNoReadout)
{
    ASSERT_TRUE(g.InitEQ(1));
    g.setVal(0, 100, 0, 10.4);
    pressCentre(0);
    moveBy(0, 1000, 0);
    EXPECT_NEAR(g.BandFreq()[0], 400, 1e-9);
    moveBy(0, g.curve().FreqToX(399) - 5 - handle(0).Left, 0);
    EXPECT_NEAR(g.BandFreq()[0], 399, 1e-6);
    EXPECT_FALSE(g.Label1().Visible);
    g.handleMouseUp(0, mouse::LeftButton, 5, 5);

    // A member call may still put a band beyond the plot.
    g.setF(0, 20000);
    EXPECT_EQ(g.BandFreq()[0], 20000);
    EXPECT_GT(handle(0).Left, g.plotWidth());

    // Near the top the number stays above its handle.
    g.setDB(0, 12);
    EXPECT_EQ(number(0).Top, handle(0).Top - number(0).Height);
    EXPECT_EQ(g.getAverX().size(), 1u);
    const double x20 = g.curve().FreqToX(20);
    const double half = std::nearbyint((g.curve().FreqToX(400) - x20) / 2);
    EXPECT_NEAR(g.getAverX()[0], g.curve().XToFreq(x20 + half), 1e-9);
}

TEST_F(EqGraph, NumbersAndReadoutArePlacedAroundTheHandle)
{
    // A measure that makes the sizes visible in the arithmetic.
    g.setTextMeasure([](const std::string& text, TextRole role) {
        return TextSize{(role == TextRole::Readout ? 8.0 : 6.0) * static_cast<double>(text.size()),
                        role == TextRole::Readout ? 15.0 : 11.0};
    });
    ASSERT_TRUE(g.InitEQ(11));
    g.setVal(10, 1000, 6, 10.4);
    const EqLabel& n = number(10);
    EXPECT_EQ(n.Width, 12); // "11"
    EXPECT_EQ(n.Left, handle(10).Left - (12 - 10) / 2.0);
    EXPECT_EQ(n.Top, handle(10).Top - 11);

    // A handle touching the top takes its number under it.
    g.setDB(10, 12);
    EXPECT_EQ(handle(10).Top, -5);
    EXPECT_EQ(number(10).Top, 5);
    g.setDB(10, 10);
    EXPECT_GE(handle(10).Top, 3);
    EXPECT_EQ(number(10).Top, handle(10).Top - 11);

    // The readout sits to the right of the number, or to its left near the right edge.
    g.setVal(10, 1000, 6, 10.4);
    EXPECT_EQ(g.Label1().Caption, "(G:6.0,Q:10.4,F:1000)");
    EXPECT_EQ(g.Label1().Top, number(10).Top);
    EXPECT_EQ(g.Label1().Left, number(10).Left + 10);
    EXPECT_EQ(g.Label1().Width, 8 * 21);
    g.setF(10, 15000); // number left within 100 px of the right edge
    ASSERT_GT(number(10).Left, 900 - 100);
    EXPECT_EQ(g.Label1().Left, number(10).Left - 8 * 21);
}

TEST_F(EqGraph, ResizeLaysOutThePlotAndTheAxisLabels)
{
    ASSERT_TRUE(g.InitEQ(3));
    g.setVal(0, 1000, 6, 10.4);
    events.clear();
    g.resize(921, 137); // the microphone graph
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(g.plotWidth(), 879);
    EXPECT_EQ(g.plotHeight(), 111);
    EXPECT_EQ(g.picture().width, 879);
    EXPECT_EQ(g.picture().lines.front().from.y, g.curve().GainToY(-12)); // grid redrawn at the new size
    EXPECT_EQ(handle(0).Left, g.curve().FreqToX(1000) - 5);

    const EqLabel& hz20 = g.lblF()[0];
    EXPECT_EQ(hz20.Caption, "20Hz");
    EXPECT_EQ(hz20.Left, 40 + g.curve().FreqToX(20) - 14);
    EXPECT_EQ(hz20.Top, 10 + 111 + 3);
    EXPECT_EQ(g.lblF()[5].Caption, "1kHz");
    EXPECT_EQ(g.lblF()[9].Caption, "20kHz");
    const EqLabel& db0 = g.lblDB()[3];
    EXPECT_EQ(db0.Caption, "0dB");
    EXPECT_EQ(db0.Left, 40 - 21 - 2);
    EXPECT_EQ(db0.Top, g.curve().GainToY(0) - 6 + 10);
    EXPECT_EQ(g.lblDB()[0].Caption, "+12dB");
    EXPECT_EQ(g.lblDB()[6].Caption, "-12dB");

    // Too small for a plot: that axis keeps its size, the rest is still laid out.
    g.resize(30, 200);
    EXPECT_EQ(g.plotWidth(), 879);
    EXPECT_EQ(g.plotHeight(), 174);
    EXPECT_EQ(g.lblF()[0].Top, 10 + 174 + 3);
}
