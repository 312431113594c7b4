#include "widgets/EqCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace zeltra;

namespace {

struct Bands {
    std::vector<double> freq, gain, q;
    void add(double f, double g, double qq)
    {
        freq.push_back(f);
        gain.push_back(g);
        q.push_back(qq);
    }
    EqBands view() const { return {freq, gain, q}; }
};

// Row of column x on a curve polyline (point 0 is the pen's start).
double rowAt(const DisplayPolyline& line, int x) { return line.points.at(static_cast<std::size_t>(x) + 1).y; }

} // namespace

TEST(EqCurve, MappingsOnA900By130FullRangePlot)
{
    const EqCurve c(EqRange::Full, 900, 130);
    EXPECT_NEAR(c.FreqToX(20), 77.92, 0.005);
    EXPECT_NEAR(c.FreqToX(1000), 517.67, 0.005);
    EXPECT_NEAR(c.FreqToX(20000), 854.42, 0.005);
    EXPECT_NEAR(c.FreqToX(29500), 898.11, 0.005);
    EXPECT_NEAR(c.FreqToX(30000), 900, 1e-9);
    EXPECT_NEAR(c.XToFreq(0), 10, 1e-9);
    EXPECT_NEAR(c.XToFreq(c.FreqToX(1234.5)), 1234.5, 1e-9);
    // A frequency the logarithm cannot take is the left edge.
    EXPECT_EQ(c.FreqToX(0), 0);
    EXPECT_EQ(c.FreqToX(-100), 0);

    EXPECT_EQ(c.ZeroLineY(), 64); // nearest(64.5), halves to even
    EXPECT_EQ(c.GainToY(12), 0);
    EXPECT_EQ(c.GainToY(-12), 129);
    EXPECT_NEAR(c.YToGain(129), -11.815, 0.001); // YToGain uses H, not H - 1
    EXPECT_EQ(c.YToGain(130), -12);
}

TEST(EqCurve, LowRangeEndsNear600Hz)
{
    const EqCurve c(EqRange::Low, 500, 130);
    EXPECT_EQ(c.AxisDecades(), 1.77851);
    EXPECT_NEAR(c.XToFreq(500), 600.5, 0.05);
    EXPECT_NEAR(c.FreqToX(100), 500 / 1.77851, 1e-9);
}

TEST(EqCurve, OneBandBellRowsMatchTheWorkedExample)
{
    EqCurve c(EqRange::Full, 900, 130);
    Bands b;
    b.add(1000, 6, 10.4);
    DisplayList d;
    c.render(b.view(), -1, d);
    const DisplayPolyline& total = d.polylines.at(1);
    const std::pair<int, double> rows[] = {{518, 32}, {528, 41}, {538, 55}, {558, 64}, {478, 64}};
    for (auto [x, row] : rows) {
        EXPECT_EQ(rowAt(total, x), row) << "column " << x;
        EXPECT_EQ(c.totalAt(b.view(), x), row) << "column " << x;
    }
}

TEST(EqCurve, BandsAreRoundedOneByOne)
{
    EqCurve c(EqRange::Full, 900, 130);
    // A gain whose peak lifts the 0 dB row by 0.4 px: alone it rounds away...
    const double g04 = 12 - (64 - 0.4) * 24 / 129;
    Bands two;
    two.add(1000, g04, 5);
    two.add(1000, g04, 5);
    const double peak = std::round(c.FreqToX(1000));
    // ...and so does the second one, where a sum rounded once would reach row 63.
    EXPECT_EQ(c.totalAt(two.view(), peak), 64);

    // Two full boosts add up above the plot; nothing is clamped.
    Bands boosts;
    boosts.add(1000, 12, 10.4);
    boosts.add(1000, 12, 10.4);
    DisplayList d;
    c.render(boosts.view(), -1, d);
    double top = 1e9;
    for (const PlotPoint& p : d.polylines[1].points) top = std::min(top, p.y);
    EXPECT_EQ(top, -64);
}

TEST(EqCurve, BellWidthFollowsQAndFailsToNothing)
{
    const EqCurve c(EqRange::Full, 1000, 130);
    EXPECT_NEAR(c.bellWidth(0), 61.88, 0.01);
    EXPECT_NEAR(c.bellWidth(10.4), 20.4, 0.05);
    EXPECT_NEAR(c.bellWidth(15), 2.04, 0.01);
    EXPECT_GT(std::abs(c.bellWidth(20)), std::abs(c.bellWidth(15))); // past 15.51 it widens again

    // At Q = 150 / 9.67 the width is 0: that band adds nothing, its neighbours still count.
    EqCurve c900(EqRange::Full, 900, 130);
    Bands b;
    b.add(1000, 12, 150 / 9.67);
    b.add(100, 6, 10.4);
    DisplayList d;
    c900.render(b.view(), -1, d);
    EXPECT_EQ(rowAt(d.polylines[1], static_cast<int>(std::round(c900.FreqToX(1000)))), 64);
    EXPECT_EQ(rowAt(d.polylines[1], static_cast<int>(std::round(c900.FreqToX(100)))), 32);
}

TEST(EqCurve, NoBandsDrawAFlatLine)
{
    EqCurve c(EqRange::Full, 900, 130);
    DisplayList d;
    c.render(Bands{}.view(), -1, d);
    ASSERT_EQ(d.polylines.size(), 2u);
    EXPECT_TRUE(d.polylines[0].points.empty()); // no band selected
    ASSERT_EQ(d.polylines[1].points.size(), 902u); // the start and columns 0..900
    for (const PlotPoint& p : d.polylines[1].points) EXPECT_EQ(p.y, 64);
    EXPECT_EQ(d.polylines[1].points.back().x, 900);
}

// The renderer skips columns a bell cannot move by half a pixel; column by column it must
// still agree with the plain definition, for any mix of bands.
TEST(EqCurve, RendererAgreesWithTheDefinitionEverywhere)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> logf(1, 4.6), gain(-20, 20), q(0, 20);
    for (EqRange range : {EqRange::Full, EqRange::Low}) {
        for (int round = 0; round < 20; ++round) {
            EqCurve c(range, 879, 111);
            Bands b;
            for (int i = 0; i < 13; ++i) b.add(std::pow(10.0, logf(rng)), gain(rng), q(rng));
            b.add(0, 3, 10.4); // a band not yet set sits on the left edge
            DisplayList d;
            const int selected = round % 14;
            c.render(b.view(), selected, d);
            const auto s = static_cast<std::size_t>(selected);
            for (int x = 0; x <= 879; ++x) {
                ASSERT_EQ(rowAt(d.polylines[1], x), c.totalAt(b.view(), x)) << "column " << x;
                ASSERT_EQ(rowAt(d.polylines[0], x), c.bandAt(b.freq[s], b.gain[s], b.q[s], x)) << "column " << x;
            }
        }
    }
}

TEST(EqCurve, CurvesStartWhereEachRangeSays)
{
    Bands b;
    b.add(12, 12, 0); // wide and at the left: lifts column 0
    for (EqRange range : {EqRange::Full, EqRange::Low}) {
        EqCurve c(range, 900, 130);
        DisplayList d;
        c.render(b.view(), 0, d);
        const DisplayPolyline& own = d.polylines[0];
        const DisplayPolyline& total = d.polylines[1];
        if (range == EqRange::Full) {
            const double a = c.GainToY(12) - 64;
            EXPECT_EQ(own.points[0].y, 64 - c.BandOffset(a, c.FreqToX(12), 0, 0)); // unrounded
            EXPECT_NE(own.points[0].y, std::round(own.points[0].y));
            EXPECT_EQ(total.points[0], total.points[1]);
        } else {
            EXPECT_EQ(own.points[0], (PlotPoint{0, 64.5}));
            EXPECT_EQ(total.points[0], (PlotPoint{0, 64.5}));
        }
        EXPECT_LT(total.points[1].y, 64);
        EXPECT_EQ(own.color, eqcolors::BandCurve);
        EXPECT_EQ(own.width, 1);
        EXPECT_EQ(total.color, eqcolors::TotalCurve);
        EXPECT_EQ(total.width, 2);
    }
}

TEST(EqCurve, GridLinesPerRange)
{
    for (EqRange range : {EqRange::Full, EqRange::Low}) {
        const EqCurve c(range, 900, 130);
        DisplayList d;
        c.renderGrid(d);
        const bool full = range == EqRange::Full;
        ASSERT_EQ(d.lines.size(), 13u + (full ? 5u : 4u) + 26u);
        for (int i = 0; i < 13; ++i) {
            const DisplayLine& l = d.lines[static_cast<std::size_t>(i)];
            const int g = -12 + 2 * i;
            EXPECT_EQ(l.from, (PlotPoint{0, c.GainToY(g)}));
            EXPECT_EQ(l.to, (PlotPoint{900, c.GainToY(g)}));
            EXPECT_EQ(l.color, (g % 12 == 0 ? eqcolors::GridBright : eqcolors::GridDim)) << g;
            EXPECT_EQ(l.width, 1);
        }
        const DisplayLine& first = d.lines[13];
        EXPECT_EQ(first.from, (PlotPoint{0, 0}));
        EXPECT_EQ(first.to, (PlotPoint{0, 130}));
        std::size_t bright = 0;
        for (std::size_t i = 13; i < d.lines.size(); ++i) {
            EXPECT_EQ(d.lines[i].from.x, d.lines[i].to.x);
            if (d.lines[i].color == eqcolors::GridBright) {
                EXPECT_EQ(bright, i - 13) << "bright lines come first";
                ++bright;
            }
        }
        EXPECT_EQ(bright, full ? 5u : 4u);
        if (full) {
            EXPECT_NEAR(d.lines[17].from.x, 898.11, 0.005); // 29500 Hz
        }
        EXPECT_EQ(d.lines.back().from.x, c.FreqToX(30000));
    }
}

TEST(EqCurve, ReadoutText)
{
    EXPECT_EQ(EqCurve::readoutText(1000.7, -3.46, 10.4), "(G:-3.5,Q:10.4,F:1000)");
    EXPECT_EQ(EqCurve::readoutText(19999.99, 12, 3), "(G:12.0,Q:3,F:19999)");
    EXPECT_EQ(EqCurve::readoutText(20, 0.25, 0.5), "(G:0.2,Q:0.5,F:20)");
}

TEST(EqCurve, DefaultBandSpread)
{
    const EqCurve full(EqRange::Full, 879, 111);
    const std::vector<double> expected = {20,     35.5,   63.0,   111.9,  198.6,   352.4,  625.6,
                                          1110.5, 1971.2, 3499.1, 6211.0, 11025.0, 19570.0};
    const std::vector<double> got = full.getAverX(13);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 0.06) << i;

    // One band sits half way, in whole pixels; none gives nothing.
    const double x20 = full.FreqToX(20);
    EXPECT_NEAR(full.getAverX(1).at(0), full.XToFreq(x20 + 379), 1e-9);
    EXPECT_TRUE(full.getAverX(0).empty());

    // The low range spreads up to about 400 Hz.
    const EqCurve low(EqRange::Low, 471, 143);
    const std::vector<double> five = low.getAverX(5);
    ASSERT_EQ(five.size(), 5u);
    EXPECT_NEAR(five.front(), 20, 1e-9);
    EXPECT_NEAR(five.back(), 400, 5);
}
