#include "QtBenchApp.h"
#include "qt/EqGraphView.h"
#include "widgets/ucEQLine.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

using namespace zeltra;

namespace {

using bench::ensureApplication;

// The microphone graph in the middle of a drag: 13 bands on a plot 880 px wide, one band
// selected, so both curves, every handle and number and the readout are painted.
struct DraggedGraph {
    ucEQLine model{EqRange::Full};
    EqGraphView* view;
    QImage image;

    DraggedGraph()
    {
        ensureApplication();
        model.resize(880 + 42, 137);
        view = new EqGraphView(model);
        model.InitEQ(13);
        const std::vector<double> freqs = model.getAverX();
        for (int i = 0; i < 13; ++i) model.setVal(i, freqs[static_cast<std::size_t>(i)], (i % 5) * 2.5 - 5, 10.4);
        model.handleMouseDown(6, mouse::LeftButton, 5, 5);
        model.handleMouseMove(6, mouse::LeftButton, 5, -10);
        image = QImage(view->size(), QImage::Format_ARGB32_Premultiplied);
        view->render(&image); // the grid is rendered once per size
    }
    ~DraggedGraph() { delete view; }
};

// One paint of the whole control.
void BM_EqGraphPaint(benchmark::State& state)
{
    DraggedGraph g;
    for (auto _ : state) {
        g.view->render(&g.image);
        benchmark::DoNotOptimize(g.image.constBits());
    }
}
BENCHMARK(BM_EqGraphPaint)->Unit(benchmark::kMicrosecond);

// One drag step as the user sees it: the model's step and redraw, then the paint.
void BM_EqGraphDragStepAndPaint(benchmark::State& state)
{
    DraggedGraph g;
    int dy = 6;
    for (auto _ : state) {
        g.model.handleMouseMove(6, mouse::LeftButton, 5, 5 + dy);
        dy = -dy;
        g.view->render(&g.image);
        benchmark::DoNotOptimize(g.image.constBits());
    }
}
BENCHMARK(BM_EqGraphDragStepAndPaint)->Unit(benchmark::kMicrosecond);

} // namespace
