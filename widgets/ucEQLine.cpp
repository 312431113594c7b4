/*
 * A graph control that keeps per-band frequency, gain and Q arrays, lays out a handle and a number
 * per band plus axis labels and a readout, and leaves the drawing to EqCurve. Each setter stores
 * its value and redraws with that band selected, so Changed reports it, and a drag runs as a
 * press, one dragStep per move, then a release. redraw snapshots the arrays into drawn_ and marks
 * the curves stale, and picture() renders them only when asked; busy_ stops redraws nested inside
 * a running one.
 */
#include "widgets/ucEQLine.h"

#include "params/Numbers.h"

#include <utility>

namespace zeltra {

namespace {
struct AxisLabel {
    double value;
    const char* text;
};
constexpr AxisLabel FreqLabels[10] = {{20, "20Hz"},    {50, "50Hz"},   {100, "100Hz"}, {200, "200Hz"},
                                      {500, "500Hz"},  {1000, "1kHz"}, {2000, "2kHz"}, {5000, "5kHz"},
                                      {10000, "10kHz"}, {20000, "20kHz"}};
constexpr AxisLabel GainLabels[7] = {{12, "+12dB"}, {8, "+8dB"},  {4, "+4dB"},   {0, "0dB"},
                                     {-4, "-4dB"},  {-8, "-8dB"}, {-12, "-12dB"}};

constexpr double HalfHandle = ucEQLine::HandleSize / 2.0;

// Clears the busy flag however the redraw ends, a throwing Changed handler included.
class BusyScope {
public:
    explicit BusyScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~BusyScope() { flag_ = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& flag_;
};
} // namespace

// Seven pixels per character and 12 high, whatever the role: "20kHz" measures 35 by 12.
TextSize defaultTextMeasure(const std::string& text, TextRole)
{
    return {7.0 * static_cast<double>(text.size()), 12.0};
}

ucEQLine::ucEQLine(EqRange range, TextMeasure measure)
    : curve_(range), measure_(measure ? std::move(measure) : TextMeasure(defaultTextMeasure))
{
    readout_.Visible = false;
    placeLabel(readout_, TextRole::Readout, "");
    layout();
}

// A count outside 1..MaxPointCount is refused with false and nothing changes. Every band restarts
// at 0 Hz, 0 dB and Q 0, so all handles sit at the left edge until setVal, and the numbers are
// relabelled 1..n.
bool ucEQLine::InitEQ(int PointCount)
{
    if (PointCount < 1 || PointCount > MaxPointCount) return false;
    pointCount_ = PointCount;
    const auto n = static_cast<std::size_t>(PointCount);
    freq_.assign(n, 0.0);
    gain_.assign(n, 0.0);
    q_.assign(n, 0.0);
    // New handles and numbers start as copies of the first ones.
    handles_.resize(n, handles_.empty() ? EqHandle{} : handles_.front());
    numbers_.resize(n, numbers_.empty() ? EqLabel{} : numbers_.front());
    for (std::size_t i = 0; i < n; ++i) {
        placeLabel(numbers_[i], TextRole::BandNumber, std::to_string(i + 1));
        numbers_[i].Visible = true;
    }
    redraw();
    return true;
}

void ucEQLine::setDB(int Index, double db)
{
    if (!validIndex(Index)) return;
    gain_[static_cast<std::size_t>(Index)] = db;
    memberCallRedraw(Index);
}

void ucEQLine::setF(int Index, double dblf)
{
    if (!validIndex(Index)) return;
    freq_[static_cast<std::size_t>(Index)] = dblf;
    memberCallRedraw(Index);
}

void ucEQLine::setQ(int Index, double dblq)
{
    if (!validIndex(Index)) return;
    q_[static_cast<std::size_t>(Index)] = dblq;
    memberCallRedraw(Index);
}

// All three values are stored before a single redraw, so Changed fires once with the complete
// band.
void ucEQLine::setVal(int Index, double dblf, double db, double dblq)
{
    if (!validIndex(Index)) return;
    const auto i = static_cast<std::size_t>(Index);
    gain_[i] = db;
    freq_[i] = dblf;
    q_[i] = dblq;
    memberCallRedraw(Index);
}

// Curves are rendered on demand from the drawn_ snapshot, so several redraws between two paints
// cost one rendering.
const DisplayList& ucEQLine::picture() const
{
    if (curvesStale_) {
        curve_.renderCurves(EqBands{drawn_.freq, drawn_.gain, drawn_.q}, drawn_.selected, picture_);
        curvesStale_ = false;
    }
    return picture_;
}

std::vector<double> ucEQLine::getAverX() const { return curve_.getAverX(pointCount_); }

void ucEQLine::setEnabled(bool New_Enabled)
{
    enabled_ = New_Enabled;
    plotEnabled_ = New_Enabled;
    notify();
}

void ucEQLine::memberCallRedraw(int Index)
{
    // From inside a Changed handler the value is stored and nothing is drawn; the band
    // being dragged stays selected, so the drag goes on reporting its steps.
    if (busy_) return;
    selected_ = Index;
    redraw();
    // Afterwards no band is selected, so a later plain redraw reports nothing through Changed.
    selected_ = -1;
}

void ucEQLine::redraw()
{
    if (busy_) return;
    // The scope keeps busy_ set through the Changed call below, so setters called from the handler
    // only store their values.
    BusyScope scope(busy_);
    ++redraws_;

    const int sel = validIndex(selected_) ? selected_ : -1;
    if (gridStale_) {
        curve_.renderGrid(picture_);
        gridStale_ = false;
    }
    drawn_.freq = freq_;
    drawn_.gain = gain_;
    drawn_.q = q_;
    drawn_.selected = sel;
    curvesStale_ = true;

    const bool full = range() == EqRange::Full;
    for (std::size_t i = 0; i < handles_.size(); ++i) {
        EqHandle& h = handles_[i];
        h.Top = curve_.GainToY(gain_[i]) - HalfHandle;
        h.Left = curve_.FreqToX(freq_[i]) - HalfHandle;
        EqLabel& number = numbers_[i];
        // The number is centred over its handle and sits above it; on the full range, a handle
        // within 3 pixels of the top puts the number below.
        number.Left = h.Left - (number.Width - HandleSize) / 2;
        number.Top = h.Top - number.Height;
        if (full && h.Top < 3) number.Top = h.Top + HandleSize;
    }

    if (full && sel >= 0) {
        const auto s = static_cast<std::size_t>(sel);
        const EqLabel& number = numbers_[s];
        readout_.Top = number.Top;
        // Placed by the width of the text it still shows, then given the new text.
        if (number.Left <= plotWidth_ - 100)
            readout_.Left = number.Left + 10;
        else
            readout_.Left = number.Left - readout_.Width;
        placeLabel(readout_, TextRole::Readout, EqCurve::readoutText(freq_[s], gain_[s], q_[s]));
    }
    notify();

    if (sel >= 0 && Changed) {
        const auto s = static_cast<std::size_t>(sel);
        Changed(sel, freq_[s], gain_[s], q_[s]);
    }
}

// Moves the handle by the pointer's offset from the grab point, clamps its centre to the plot,
// then reads gain and frequency back from that centre.
void ucEQLine::dragStep(int Index, double X, double Y)
{
    const auto i = static_cast<std::size_t>(Index);
    EqHandle& h = handles_[i];
    double left = X + h.Left - grab_.x;
    double top = Y + h.Top - grab_.y;
    // The handle's centre stays on the plot's rows and between 20 Hz and the range's top.
    if (top < -HalfHandle) top = -HalfHandle;
    if (top > plotHeight_ - HalfHandle) top = plotHeight_ - HalfHandle;
    const double minLeft = curve_.FreqToX(20) - HalfHandle;
    const double maxLeft = curve_.FreqToX(curve_.maxBandFreq()) - HalfHandle;
    if (left < minLeft) left = minLeft;
    if (left > maxLeft) left = maxLeft;
    h.Left = left;
    h.Top = top;

    gain_[i] = curve_.YToGain(top + HalfHandle);
    double f = curve_.XToFreq(left + HalfHandle);
    if (range() == EqRange::Full) {
        // Whole pixels seldom land on 20000 exactly, so anything above 19990 Hz snaps to it.
        if (f > 19990) f = 20000;
    } else {
        if (f > 400) f = 400;
    }
    freq_[i] = f;
    redraw();
}

void ucEQLine::handleMouseDown(int Index, int Button, double X, double Y)
{
    if (!plotEnabled_ || !validIndex(Index)) return;
    crosshair_ = true;
    grab_ = {static_cast<int>(nearest(X)), static_cast<int>(nearest(Y))};
    // Only the left button moves the band; the other buttons just select it.
    if (Button == mouse::LeftButton) dragStep(Index, X, Y);
    selected_ = Index;
    if (range() == EqRange::Full) readout_.Visible = true;
    notify();
}

void ucEQLine::handleMouseMove(int Index, int Button, double X, double Y)
{
    // A move that arrives while a redraw is running, for example one pumped from inside a Changed
    // handler, is dropped.
    if (!plotEnabled_ || busy_ || Button != mouse::LeftButton || !validIndex(Index)) return;
    dragStep(Index, X, Y);
}

void ucEQLine::handleMouseUp(int, int, double, double)
{
    // A release always ends the drag, even when the plot was disabled or the band removed
    // meanwhile.
    crosshair_ = false;
    selected_ = -1;
    redraw();
    notify();
}

void ucEQLine::resize(int width, int height)
{
    width_ = width;
    height_ = height;
    // A control too small for the plot keeps the plot's previous size on that axis.
    if (width - PlotLeft - 2 >= 0) plotWidth_ = width - PlotLeft - 2;
    if (height - 26 >= 0) plotHeight_ = height - 26;
    curve_.setSize(plotWidth_, plotHeight_);
    // The grid depends on the size only, so it is re-rendered at the next redraw.
    gridStale_ = true;
    layout();
    redraw();
}

void ucEQLine::setTextMeasure(TextMeasure measure)
{
    measure_ = measure ? std::move(measure) : TextMeasure(defaultTextMeasure);
    for (EqLabel& number : numbers_) placeLabel(number, TextRole::BandNumber, number.Caption);
    placeLabel(readout_, TextRole::Readout, readout_.Caption);
    layout();
    redraw();
}

void ucEQLine::layout()
{
    for (std::size_t i = 0; i < freqLabels_.size(); ++i) {
        EqLabel& label = freqLabels_[i];
        placeLabel(label, TextRole::AxisLabel, FreqLabels[i].text);
        // Each frequency label is centred under its frequency, 3 pixels below the plot.
        label.Left = PlotLeft + curve_.FreqToX(FreqLabels[i].value) - label.Width / 2;
        label.Top = PlotTop + plotHeight_ + 3;
    }
    for (std::size_t i = 0; i < gainLabels_.size(); ++i) {
        EqLabel& label = gainLabels_[i];
        placeLabel(label, TextRole::AxisLabel, GainLabels[i].text);
        // Each gain label ends 2 pixels left of the plot, centred on its row.
        label.Left = PlotLeft - label.Width - 2;
        label.Top = curve_.GainToY(GainLabels[i].value) - label.Height / 2 + PlotTop;
    }
}

void ucEQLine::placeLabel(EqLabel& label, TextRole role, const std::string& caption)
{
    const TextSize size = measure_(caption, role);
    label.Caption = caption;
    label.Width = size.width;
    label.Height = size.height;
}

} // namespace zeltra
