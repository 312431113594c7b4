// From a handler storing its code to the frame on the wire, over a pseudo-terminal against
// zeltra-sim under the Qt event loop. The floor is the three 20 ms steps of an edit: the poll
// timer's tick, the receive wait for the ready reply and the sender's tick; the goal is that
// plus 5 ms.
#include "../tests/e2e/EventLoop.h"
#include "../tests/e2e/SimProcess.h"
#include "QtBenchApp.h"

#include "qt/QtScheduler.h"
#include "qt/QtSerialPort.h"
#include "toolkit/RecordingDialogs.h"
#include "ui/Editor.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

using zeltra::testing::runUntil;

constexpr double GoalMs = 3 * 20 + 5;

// The editor's port, with the time of the first frame written after arm().
class StampingPort : public zeltra::SerialPort {
public:
    explicit StampingPort(zeltra::SerialPort& port) : port_(port)
    {
        port_.onReceive = [this] {
            if (onReceive) onReceive();
        };
        port_.onError = [this](const zeltra::PortError& e) {
            if (onError) onError(e);
        };
    }
    void arm()
    {
        clock_.start();
        stampMs = -1;
    }
    double stampMs = -1;

    void setPortNumber(int n) override { port_.setPortNumber(n); }
    int portNumber() const override { return port_.portNumber(); }
    void setDevicePath(const std::string& path) override { port_.setDevicePath(path); }
    std::string deviceFor(int n) const override { return port_.deviceFor(n); }
    bool open() override { return port_.open(); }
    void close() override { port_.close(); }
    bool isOpen() const override { return port_.isOpen(); }
    bool applySettings(const zeltra::PortSettings& s) override { return port_.applySettings(s); }
    void clearInput() override { port_.clearInput(); }
    void clearOutput() override { port_.clearOutput(); }
    bool write(const zeltra::Bytes& bytes) override
    {
        const bool ok = port_.write(bytes);
        if (bytes.size() > 1 && stampMs < 0 && clock_.isValid())
            stampMs = static_cast<double>(clock_.nsecsElapsed()) / 1e6;
        return ok;
    }
    zeltra::Bytes readAll() override { return port_.readAll(); }
    std::size_t bytesWaiting() override { return port_.bytesWaiting(); }
    zeltra::PortError lastError() const override { return port_.lastError(); }

private:
    zeltra::SerialPort& port_;
    QElapsedTimer clock_;
};

void BM_EditToWire(benchmark::State& state)
{
    zeltra::bench::ensureApplication();
    zeltra::testing::SimProcess sim;
    zeltra::QtScheduler scheduler;
    zeltra::QtSerialPort qtPort;
    StampingPort port(qtPort);
    zeltra::RecordingDialogs dialogs;
    zeltra::Editor editor({scheduler, port, dialogs});
    zeltra::Form1& form = editor.form;
    port.setDevicePath(sim.device());
    form.mnulianji.userClick();
    if (!runUntil([&] { return form.online() && !form.Label9.visible(); }, 20000)) {
        state.SkipWithError("connect did not finish");
        return;
    }

    double totalMs = 0, worstMs = 0;
    int position = 400;
    for (auto _ : state) {
        position = position == 1800 ? 400 : position + 10;
        port.arm();
        form.HcSlide1[3].userSetValue(position); // the handler stores code 52 and starts the poll
        if (!runUntil([&] { return port.stampMs >= 0; }, 5000)) {
            state.SkipWithError("no frame went out");
            return;
        }
        const double ms = port.stampMs;
        state.SetIterationTime(ms / 1000);
        totalMs += ms;
        worstMs = std::max(worstMs, ms);
        runUntil([&] { return !form.Timer2.enabled(); }, 5000); // acknowledged
    }
    state.counters["edit_to_wire_ms"] = totalMs / static_cast<double>(state.iterations());
    state.counters["worst_ms"] = worstMs;
    state.counters["goal_ms"] = GoalMs;
    state.counters["ratio_to_goal"] = totalMs / static_cast<double>(state.iterations()) / GoalMs;
}
BENCHMARK(BM_EditToWire)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

} // namespace
