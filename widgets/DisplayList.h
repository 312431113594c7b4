#pragma once

#include "toolkit/Controls.h"

#include <vector>

namespace zeltra {

// A position on a plot, in pixels: x to the right, y downwards.
struct PlotPoint {
    double x = 0, y = 0;
    friend bool operator==(const PlotPoint&, const PlotPoint&) = default;
};

// A straight line with its pen.
struct DisplayLine {
    PlotPoint from, to;
    Rgb color;
    int width = 1;
};

// A pen path: the pen is put down on the first point and draws one segment to each
// following point in turn. Fewer than two points draw nothing.
struct DisplayPolyline {
    std::vector<PlotPoint> points;
    Rgb color;
    int width = 1;
};

// The picture of one plot, replayed in this order: clear to the background, the lines,
// then the polylines. The lines are the part that depends only on the plot's size, so a
// painter may keep them rendered between pictures of the same size.
struct DisplayList {
    Rgb background = colors::Black;
    double width = 0, height = 0;
    std::vector<DisplayLine> lines;
    std::vector<DisplayPolyline> polylines;
};

} // namespace zeltra
