#include "widgets/ucEQLine.h"

#include <benchmark/benchmark.h>

using namespace zeltra;

namespace {

// The microphone graph: 13 bands on a plot 880 px wide, bands spread as at start-up.
void setUpMicrophoneGraph(ucEQLine& g)
{
    g.resize(880 + 42, 137);
    g.InitEQ(13);
    const std::vector<double> freqs = g.getAverX();
    for (int i = 0; i < 13; ++i) g.setVal(i, freqs[static_cast<std::size_t>(i)], (i % 5) * 2.5 - 5, 10.4);
}

// One member call: a complete redraw with a selected band (both curves, handles,
// labels, readout) and the Changed event.
void BM_EqGraphRedraw13Bands(benchmark::State& state)
{
    ucEQLine g(EqRange::Full);
    setUpMicrophoneGraph(g);
    double sink = 0;
    g.Changed = [&](int, double, double db, double) { sink += db; };
    double db = -6;
    for (auto _ : state) {
        g.setDB(6, db);
        db = db > 6 ? -6 : db + 0.37;
        benchmark::DoNotOptimize(g.picture().polylines[1].points.data());
    }
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_EqGraphRedraw13Bands);

// One pointer move while dragging a handle: the drag step and its redraw.
void BM_EqGraphDragStep13Bands(benchmark::State& state)
{
    ucEQLine g(EqRange::Full);
    setUpMicrophoneGraph(g);
    g.handleMouseDown(6, mouse::LeftButton, 5, 5);
    int dy = 7;
    for (auto _ : state) {
        g.handleMouseMove(6, mouse::LeftButton, 5, 5 + dy);
        dy = -dy;
        benchmark::DoNotOptimize(g.picture().polylines[1].points.data());
    }
}
BENCHMARK(BM_EqGraphDragStep13Bands);

// The curve and picture alone, grid included, as the first redraw after a resize does.
void BM_EqCurveRenderWithGrid13Bands(benchmark::State& state)
{
    ucEQLine g(EqRange::Full);
    setUpMicrophoneGraph(g);
    EqCurve curve(EqRange::Full, 880, 111);
    DisplayList picture;
    const EqBands bands{g.BandFreq(), g.BandGain(), g.BandQ()};
    for (auto _ : state) {
        curve.render(bands, 6, picture);
        benchmark::DoNotOptimize(picture.polylines[1].points.data());
    }
}
BENCHMARK(BM_EqCurveRenderWithGrid13Bands);

} // namespace
