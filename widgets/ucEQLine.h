#pragma once

#include "toolkit/Observable.h"
#include "widgets/DisplayList.h"
#include "widgets/EqCurve.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace zeltra {

// Mouse button values as the pointer events carry them; a move carries the buttons held.
namespace mouse {
inline constexpr int LeftButton = 1;
inline constexpr int RightButton = 2;
inline constexpr int MiddleButton = 4;
} // namespace mouse

struct TextSize {
    double width = 0, height = 0;
};

enum class TextRole {
    BandNumber, // lblP: white number over a handle
    AxisLabel,  // lblF, lblDB: yellow axis texts
    Readout,    // Label1: red bold 9-point readout
};

// Measures a text as the view will draw it; labels size themselves to their text.
using TextMeasure = std::function<TextSize(const std::string& text, TextRole role)>;

// Without a real font: 7 px per character, 12 px high.
TextSize defaultTextMeasure(const std::string& text, TextRole role);

// A label sized to its text.
struct EqLabel {
    std::string Caption;
    double Left = 0, Top = 0, Width = 0, Height = 0;
    bool Visible = true;
};

// A band's handle, HandleSize px square; Left/Top are its corner on the plot.
struct EqHandle {
    double Left = 0, Top = 0;
};

struct GrabPoint {
    int x = 0, y = 0;
};

// The EQ graph control: one parametric equaliser as a plot with a draggable, numbered
// handle per band, axis labels and (full range only) a readout of the band being edited.
// The class serves both variants: EqRange::Full is ucEQLine, EqRange::Low is ucEQLine1.
//
// Sizes are pixels. The control's own coordinates hold the plot (at PlotLeft, PlotTop) and
// the axis labels; handles, number labels and the readout sit on the plot, in plot
// coordinates. Views subscribe to hear of every change to redraw.
class ucEQLine : public Observable {
public:
    static constexpr int PlotLeft = 40;
    static constexpr int PlotTop = 10;
    static constexpr int HandleSize = 10;
    static constexpr int MaxPointCount = 30;

    explicit ucEQLine(EqRange range = EqRange::Full, TextMeasure measure = defaultTextMeasure);
    ucEQLine(const ucEQLine&) = delete;
    ucEQLine& operator=(const ucEQLine&) = delete;

    EqRange range() const { return curve_.range(); }

    // Raised at the end of every redraw that runs with a band selected: each drag step
    // after the press and each setDB/setF/setQ/setVal with a valid index.
    std::function<void(int Index, double F, double db, double Q)> Changed;

    // Public members.
    bool InitEQ(int PointCount);
    void setDB(int Index, double db);
    void setF(int Index, double dblf);
    void setQ(int Index, double dblq);
    void setVal(int Index, double dblf, double db, double dblq);
    std::vector<double> getAverX() const;

    // The property reads false until first let, yet the plot takes the mouse until then.
    bool Enabled() const { return enabled_; }
    void setEnabled(bool New_Enabled);
    bool plotEnabled() const { return plotEnabled_; }

    // Whether the window shows the graph (the echo and reverb graphs share one place).
    bool visible() const { return visible_; }
    void setVisible(bool on)
    {
        if (visible_ == on) return;
        visible_ = on;
        notify();
    }

    // The control's size changed (pixels): lays out plot and axis labels, redraws.
    void resize(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    int plotWidth() const { return plotWidth_; }
    int plotHeight() const { return plotHeight_; }

    // A view with real fonts replaces the measure; the labels are laid out again.
    void setTextMeasure(TextMeasure measure);

    // Pointer input on handle Index; X, Y are the pointer's pixels relative to the handle.
    void handleMouseDown(int Index, int Button, double X, double Y);
    void handleMouseMove(int Index, int Button, double X, double Y);
    void handleMouseUp(int Index, int Button, double X, double Y);

    // State.
    int PointCount() const { return pointCount_; }
    const std::vector<double>& BandFreq() const { return freq_; }
    const std::vector<double>& BandGain() const { return gain_; }
    const std::vector<double>& BandQ() const { return q_; }
    int SelectedBand() const { return selected_; }
    bool RedrawBusy() const { return busy_; }
    GrabPoint GrabOffset() const { return grab_; }
    bool crosshair() const { return crosshair_; }
    unsigned redrawCount() const { return redraws_; }

    // What a view shows.
    const EqCurve& curve() const { return curve_; }
    // The curves are computed here, on the first read after a redraw, from the bands as that
    // redraw saw them: a preset load or start-up sets every band of a graph one by one, and
    // only the last of those pictures is ever looked at.
    const DisplayList& picture() const;
    const std::vector<EqHandle>& imgP() const { return handles_; }
    const std::vector<EqLabel>& lblP() const { return numbers_; }
    const std::array<EqLabel, 10>& lblF() const { return freqLabels_; }
    const std::array<EqLabel, 7>& lblDB() const { return gainLabels_; }
    const EqLabel& Label1() const { return readout_; }

private:
    void redraw();
    void memberCallRedraw(int Index);
    void dragStep(int Index, double X, double Y);
    void layout();
    void placeLabel(EqLabel& label, TextRole role, const std::string& caption);
    bool validIndex(int Index) const { return Index >= 0 && Index < pointCount_; }

    EqCurve curve_;
    TextMeasure measure_;
    mutable DisplayList picture_;
    bool gridStale_ = true;
    // The bands and selection of the last redraw, until picture() draws their curves.
    struct DrawnBands {
        std::vector<double> freq, gain, q;
        int selected = -1;
    };
    DrawnBands drawn_;
    mutable bool curvesStale_ = false;

    bool visible_ = true;
    int width_ = 0, height_ = 0;
    int plotWidth_ = 0, plotHeight_ = 0;

    int pointCount_ = 0;
    std::vector<double> freq_, gain_, q_;
    int selected_ = -1;
    bool busy_ = false;
    GrabPoint grab_;
    bool enabled_ = false;
    bool plotEnabled_ = true;
    bool crosshair_ = false;
    unsigned redraws_ = 0;

    std::vector<EqHandle> handles_;
    std::vector<EqLabel> numbers_;
    std::array<EqLabel, 10> freqLabels_;
    std::array<EqLabel, 7> gainLabels_;
    EqLabel readout_;
};

} // namespace zeltra
