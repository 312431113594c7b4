#pragma once

#include "toolkit/Scheduler.h"

#include <QElapsedTimer>
#include <QObject>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class QTimer;

namespace zeltra {

// The scheduler of the running program: timers are QTimers on the Qt event loop, the clock
// is monotonic, and a blocking wait really blocks the thread. Needs Qt Core only, so that
// the command-line tool can use it too.
class QtScheduler : public Scheduler {
public:
    QtScheduler();
    ~QtScheduler() override;
    QtScheduler(const QtScheduler&) = delete;
    QtScheduler& operator=(const QtScheduler&) = delete;

    std::int64_t nowMs() const override;
    void wait(int ms) override;
    void processPendingEvents() override;
    void post(std::function<void()> event) override;

    // Runs just before the thread blocks in wait(): the window repaints what changed there,
    // so that a text set just before a long wait is on the screen during it.
    void setBeforeBlockingWait(std::function<void()> hook) { beforeBlockingWait_ = std::move(hook); }

private:
    void timerEnabled(Timer& timer) override;
    void timerDisabled(Timer& timer) override;

    QElapsedTimer clock_;
    // Owns the QTimers and receives posted events; nothing queued runs after we are gone.
    std::unique_ptr<QObject> context_;
    std::unordered_map<Timer*, QTimer*> running_;
    // Stopped QTimers kept for the next enable: a timer is often disabled from inside its
    // own timeout, where deleting it is not allowed.
    std::vector<QTimer*> idle_;
    std::function<void()> beforeBlockingWait_;
};

} // namespace zeltra
