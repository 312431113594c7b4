// Wall time of a full connect (the connect frame, 39 data blocks, the 1 s end wait) against
// zeltra-sim over a pseudo-terminal, under the Qt event loop, compared with the protocol's
// floor: per transaction one poll tick, one 20 ms receive wait, one sender tick and one more
// 20 ms wait (80 ms), so 40 x 80 ms + 1000 ms = 4200 ms.
#include "../tests/e2e/EventLoop.h"
#include "../tests/e2e/SimProcess.h"
#include "QtBenchApp.h"

#include "qt/QtScheduler.h"
#include "qt/QtSerialPort.h"
#include "toolkit/RecordingDialogs.h"
#include "ui/Editor.h"

#include <QElapsedTimer>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

constexpr double FloorMs = 40 * 80 + 1000;

// The connect's timed waits alone, with no line and no editor: per transaction two 20 ms timer
// ticks in the event loop and two blocking 20 ms receive waits, then the 1 s end wait. What the
// machine's timers give at best; a virtual machine's scheduler can add a millisecond to each.
double connectWaitsAloneMs(zeltra::QtScheduler& scheduler)
{
    QElapsedTimer clock;
    clock.start();
    for (int wait = 0; wait < 40 * 2; ++wait) {
        bool ticked = false;
        QTimer::singleShot(20, Qt::PreciseTimer, [&ticked] { ticked = true; });
        zeltra::testing::runUntil([&ticked] { return ticked; }, 1000);
        scheduler.wait(20);
    }
    scheduler.wait(1000);
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// Argument: the simulator's byte loss in per mille (device to host).
void BM_ConnectOverPty(benchmark::State& state)
{
    zeltra::bench::ensureApplication();
    QStringList args;
    if (state.range(0) > 0)
        args << QStringLiteral("--drop-rate") << QString::number(static_cast<double>(state.range(0)) / 1000);

    double totalMs = 0, waitsMs = 0;
    for (auto _ : state) {
        zeltra::testing::SimProcess sim(args);
        zeltra::QtScheduler scheduler;
        // Right before each clean connect, so that both meet the same load on the machine.
        if (state.range(0) == 0) waitsMs += connectWaitsAloneMs(scheduler);
        zeltra::QtSerialPort port;
        zeltra::RecordingDialogs dialogs;
        zeltra::Editor editor({scheduler, port, dialogs});
        port.setDevicePath(sim.device());

        QElapsedTimer clock;
        clock.start();
        editor.form.mnulianji.userClick();
        zeltra::testing::runUntil([&] { return editor.form.online() && !editor.form.Label9.visible(); }, 20000);
        const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        if (!editor.form.online() || !dialogs.messages.empty()) state.SkipWithError("connect did not finish");
        totalMs += ms;
        state.SetIterationTime(ms / 1000);
    }
    const double meanMs = totalMs / static_cast<double>(state.iterations());
    state.counters["connect_ms"] = meanMs;
    state.counters["floor_ms"] = FloorMs;
    state.counters["ratio_to_floor"] = meanMs / FloorMs;
    if (waitsMs > 0) {
        state.counters["waits_alone_ms"] = waitsMs / static_cast<double>(state.iterations());
        state.counters["ratio_to_waits_alone"] = totalMs / waitsMs;
    }
}
BENCHMARK(BM_ConnectOverPty)->Arg(0)->Arg(50)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
