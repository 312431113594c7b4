/*
 * Turns band settings into pixels and pictures of an EQ plot. Frequency maps to x on a log scale
 * that starts at 10 Hz and spans decades_ decades over the width, and gain maps linearly to y,
 * with +12 dB on row 0 and -12 dB on row h - 1. Each band is a Gaussian bell whose height a is its
 * gain row's distance from the cached 0 dB row, so setSize must run before any mapping. bells_ is
 * scratch that every renderCurves call reuses.
 */
#include "widgets/EqCurve.h"

#include "params/Numbers.h"

#include <algorithm>
#include <cmath>

namespace zeltra {

namespace {
// Dim lines at the in-between steps of each decade; 100 Hz, 1 kHz and 10 kHz are drawn bright
// separately.
constexpr double DimLineFreqs[] = {20,   30,   40,   50,   60,   70,   80,    90,    200,
                                   300,  400,  500,  600,  700,  800,  900,   2000,  3000,
                                   4000, 5000, 6000, 7000, 8000, 9000, 20000, 30000};

// The rightmost column is the rounded width, so 300.4 gives 300 and 301 columns; a negative width
// gives 0.
int lastColumnOf(double width)
{
    const long long n = nearest(width);
    return n < 0 ? 0 : static_cast<int>(n);
}
} // namespace

EqCurve::EqCurve(EqRange range, double width, double height)
    : range_(range), decades_(range == EqRange::Full ? FullRangeDecades : LowRangeDecades)
{
    setSize(width, height);
}

void EqCurve::setSize(double width, double height)
{
    w_ = width;
    h_ = height;
    // Kept as a whole row: h = 241 gives 240 * 12 / 24 = 120.
    zeroLineY_ = static_cast<int>(nearest(GainToY(0)));
}

// On the full range 10 Hz gives 0, and 30000 Hz gives log10(30000) - 1 = 3.477 decades, which is
// the whole width.
double EqCurve::FreqToX(double f) const
{
    if (!(f > 0)) return 0; // the logarithm fails: the left edge
    return (std::log(f) / std::log(10.0) - 1) / decades_ * w_;
}

double EqCurve::XToFreq(double x) const
{
    if (w_ == 0) return 10; // a plot without width has only its left edge
    return std::pow(10.0, x * decades_ / w_ + 1);
}

double EqCurve::GainToY(double g) const { return (h_ - 1) * (12 - g) / 24; }

double EqCurve::YToGain(double y) const
{
    if (h_ == 0) return 12;
    return 12 - 24 * y / h_;
}

double EqCurve::bellWidth(double q) const { return (150 - 9.67 * q) * w_ / 2424; }

double EqCurve::BandOffset(double a, double xc, double q, double x) const
{
    const double w = bellWidth(q);
    if (w == 0) return 0;
    const double d = (x - xc) / w;
    const double e = std::exp(d * d);
    if (std::isinf(e)) return 0;
    return -a / e;
}

double EqCurve::totalAt(const EqBands& bands, double x) const
{
    double y = zeroLineY_;
    for (std::size_t i = 0; i < bands.size(); ++i) {
        const double a = GainToY(bands.gain[i]) - zeroLineY_;
        y = static_cast<double>(nearest(y - BandOffset(a, FreqToX(bands.freq[i]), bands.q[i], x)));
    }
    return y;
}

double EqCurve::bandAt(double freq, double gain, double q, double x) const
{
    const double a = GainToY(gain) - zeroLineY_;
    return static_cast<double>(nearest(zeroLineY_ - BandOffset(a, FreqToX(freq), q, x)));
}

// Spreads in pixels, so the frequencies grow geometrically: with x20 = 30, xmax = 330 and count 4
// the step is 100, and columns 30, 130, 230 and 330 are turned into Hz.
std::vector<double> EqCurve::getAverX(int count) const
{
    std::vector<double> out;
    if (count <= 0) return out;
    const double x20 = FreqToX(20);
    const double xmax = FreqToX(maxBandFreq());
    out.reserve(static_cast<std::size_t>(count));
    if (count == 1) {
        out.push_back(XToFreq(x20 + static_cast<double>(nearest((xmax - x20) / 2))));
        return out;
    }
    const double step = static_cast<double>(nearest((xmax - x20) / (count - 1)));
    for (int i = 0; i < count; ++i) out.push_back(XToFreq(x20 + step * i));
    return out;
}

std::string EqCurve::readoutText(double freq, double gain, double q)
{
    return "(G:" + fixed(gain, 1) + ",Q:" + shortest(q) + ",F:" + std::to_string(trunc(freq)) + ")";
}

// Thirteen horizontal lines, one every 2 dB from -12 to +12, bright at -12, 0 and +12; the 29500
// Hz line is drawn on the full range only.
void EqCurve::renderGrid(DisplayList& out) const
{
    out.background = colors::Black;
    out.width = w_;
    out.height = h_;
    out.lines.clear();
    for (int g = -12; g <= 12; g += 2) {
        const double y = GainToY(g);
        const bool bright = g == -12 || g == 0 || g == 12;
        out.lines.push_back({{0, y}, {w_, y}, bright ? eqcolors::GridBright : eqcolors::GridDim, 1});
    }
    auto vertical = [&](double x, Rgb color) { out.lines.push_back({{x, 0}, {x, h_}, color, 1}); };
    vertical(0, eqcolors::GridBright);
    for (double f : {100.0, 1000.0, 10000.0}) vertical(FreqToX(f), eqcolors::GridBright);
    if (range_ == EqRange::Full) vertical(FreqToX(29500), eqcolors::GridBright);
    for (double f : DimLineFreqs) vertical(FreqToX(f), eqcolors::GridDim);
}

EqCurve::Bell EqCurve::prepare(double freq, double gain, double q, int lastColumn) const
{
    Bell b;
    b.a = GainToY(gain) - zeroLineY_;
    b.xc = FreqToX(freq);
    b.w = bellWidth(q);
    if (b.w == 0 || b.a == 0 || !std::isfinite(b.a) || !std::isfinite(b.xc) || !std::isfinite(b.w))
        return b; // adds nothing anywhere
    // Every row is a whole pixel before a band is added, so a band only matters where its
    // offset reaches half a pixel. Beyond d^2 = ln(2|a|) + 1 it stays below 1/(2e).
    const double reach = std::abs(b.w) * std::sqrt(std::max(0.0, std::log(2 * std::abs(b.a))) + 1);
    // Example: a = 40 gives a reach of sqrt(ln 80 + 1) = 2.32 widths; below |a| = 0.5 the
    // logarithm turns negative and the reach is one width. One extra column on each side absorbs
    // the rounding of the bounds.
    const double first = std::ceil(b.xc - reach) - 1;
    const double last = std::floor(b.xc + reach) + 1;
    if (last < 0 || first > lastColumn) return b;
    b.first = first < 0 ? 0 : static_cast<int>(first);
    b.last = last > lastColumn ? lastColumn : static_cast<int>(last);
    return b;
}

// Each prepared bell is added only over its own columns, with a rounding after each band; outside
// them a bell moves no whole-pixel row, so each column ends as totalAt would give it.
void EqCurve::renderCurves(const EqBands& bands, int selected, DisplayList& out) const
{
    out.polylines.resize(2);
    DisplayPolyline& own = out.polylines[0];
    DisplayPolyline& total = out.polylines[1];
    own.color = eqcolors::BandCurve;
    own.width = 1;
    total.color = eqcolors::TotalCurve;
    total.width = 2;

    const int n = lastColumnOf(w_);
    const auto columns = static_cast<std::size_t>(n) + 1;
    const double zero = zeroLineY_;

    // Point 0 is where the pen starts; point x + 1 is column x.
    total.points.resize(columns + 1);
    for (int x = 0; x <= n; ++x) total.points[static_cast<std::size_t>(x) + 1] = {double(x), zero};
    bells_.clear();
    for (std::size_t i = 0; i < bands.size(); ++i)
        bells_.push_back(prepare(bands.freq[i], bands.gain[i], bands.q[i], n));
    for (const Bell& b : bells_) {
        for (int x = b.first; x <= b.last; ++x) {
            const double d = (x - b.xc) / b.w;
            double& y = total.points[static_cast<std::size_t>(x) + 1].y;
            y = static_cast<double>(nearest(y + b.a / std::exp(d * d)));
        }
    }
    // The pen start: on the full range a copy of column 0, so there is no extra segment; on the
    // low range the exact 0 dB row at x 0, which a first segment joins to column 0.
    total.points[0] = range_ == EqRange::Full ? total.points[1] : PlotPoint{0, GainToY(0)};

    if (selected < 0 || static_cast<std::size_t>(selected) >= bands.size()) {
        own.points.clear();
        return;
    }
    const auto s = static_cast<std::size_t>(selected);
    own.points.resize(columns + 1);
    for (int x = 0; x <= n; ++x) own.points[static_cast<std::size_t>(x) + 1] = {double(x), zero};
    const Bell b = prepare(bands.freq[s], bands.gain[s], bands.q[s], n);
    for (int x = b.first; x <= b.last; ++x) {
        const double d = (x - b.xc) / b.w;
        own.points[static_cast<std::size_t>(x) + 1].y = static_cast<double>(nearest(zero + b.a / std::exp(d * d)));
    }
    if (range_ == EqRange::Full)
        own.points[0] = {0, zero - BandOffset(b.a, b.xc, bands.q[s], 0)};
    else
        own.points[0] = {0, GainToY(0)};
}

void EqCurve::render(const EqBands& bands, int selected, DisplayList& out) const
{
    renderGrid(out);
    renderCurves(bands, selected, out);
}

} // namespace zeltra
