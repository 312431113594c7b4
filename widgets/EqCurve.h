#pragma once

#include "widgets/DisplayList.h"

#include <span>
#include <string>
#include <vector>

namespace zeltra {

// The two plot ranges: Full is the class ucEQLine (10 Hz to 30 kHz), Low the class
// ucEQLine1 (10 Hz to about 600 Hz).
enum class EqRange { Full, Low };

namespace eqcolors {
inline constexpr Rgb GridBright{0, 128, 0};
inline constexpr Rgb GridDim{0, 64, 0};
inline constexpr Rgb BandCurve{0, 100, 0};
inline constexpr Rgb TotalCurve{50, 120, 255};
} // namespace eqcolors

// The bands of a graph as its three parallel arrays.
struct EqBands {
    std::span<const double> freq, gain, q;
    std::size_t size() const { return freq.size(); }
};

// The mathematics and drawing of an EQ plot of W x H pixels: the mappings between
// frequency/gain and pixels, the bell of one band, the summed curve, the grid and the
// default band spread. The curve is a picture, not a filter: bells in pixel space, added
// with rounding to whole pixels after each band.
class EqCurve {
public:
    static constexpr double FullRangeDecades = 3.47712125471966; // log10(30000) - 1
    static constexpr double LowRangeDecades = 1.77851;

    explicit EqCurve(EqRange range = EqRange::Full, double width = 0, double height = 0);

    EqRange range() const { return range_; }
    double AxisDecades() const { return decades_; }
    double width() const { return w_; }
    double height() const { return h_; }
    void setSize(double width, double height);

    // The highest frequency a handle can be dragged to and getAverX spreads to.
    double maxBandFreq() const { return range_ == EqRange::Full ? 20000.0 : 400.0; }

    double FreqToX(double f) const;
    double XToFreq(double x) const;
    double GainToY(double g) const;
    double YToGain(double y) const;
    int ZeroLineY() const { return zeroLineY_; }

    // The bell's 1/e half width for a Q; 0 makes the bell incomputable.
    double bellWidth(double q) const;
    // Pixels above the 0 dB row of a band with peak a (GainToY(gain) - ZeroLineY) centred
    // on column xc, at column x. A bell that cannot be computed contributes 0.
    double BandOffset(double a, double xc, double q, double x) const;

    // Single columns, for callers that need one value (the renderer does whole rows).
    double totalAt(const EqBands& bands, double x) const;
    double bandAt(double freq, double gain, double q, double x) const;

    // The default frequencies of count bands, evenly spread in whole pixels between 20 Hz
    // and maxBandFreq().
    std::vector<double> getAverX(int count) const;

    // "(G:-3.5,Q:10.4,F:1000)"
    static std::string readoutText(double freq, double gain, double q);

    // The grid into out.lines (and the size into out); depends on the size only.
    void renderGrid(DisplayList& out) const;
    // The curves into out.polylines, always two: [0] the selected band's own curve (empty
    // when selected is not a band), [1] the total. Reuses the polylines' storage.
    void renderCurves(const EqBands& bands, int selected, DisplayList& out) const;
    // The complete picture.
    void render(const EqBands& bands, int selected, DisplayList& out) const;

private:
    // A band's bell prepared once per picture; columns outside [first, last] cannot
    // move a whole-pixel row.
    struct Bell {
        double a = 0, xc = 0, w = 0;
        int first = 0, last = -1;
    };
    Bell prepare(double freq, double gain, double q, int lastColumn) const;

    EqRange range_;
    double decades_;
    double w_ = 0, h_ = 0;
    int zeroLineY_ = 0;
    // Scratch for renderCurves, kept so a redraw allocates nothing.
    mutable std::vector<Bell> bells_;
};

} // namespace zeltra
