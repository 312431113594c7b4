#pragma once

#include <cstdint>
#include <functional>

namespace zeltra {

class Timer;

// The single thread's clock and event queue. Implementations: ManualScheduler (virtual
// time, tests and headless runs) and the Qt event loop.
class Scheduler {
public:
    virtual ~Scheduler() = default;

    // Milliseconds since the scheduler started.
    virtual std::int64_t nowMs() const = 0;
    // Blocks the thread: no timer fires and no event is delivered meanwhile.
    virtual void wait(int ms) = 0;
    // Runs the timers that are due and the events that are queued, without moving the clock.
    virtual void processPendingEvents() = 0;
    // Queues an event (a receive notification, say) for the thread to run.
    virtual void post(std::function<void()> event) = 0;

protected:
    friend class Timer;
    virtual void timerEnabled(Timer& timer) = 0;
    virtual void timerDisabled(Timer& timer) = 0;
};

// A periodic timer. Enabling an enabled timer keeps its phase.
class Timer {
public:
    Timer(Scheduler& scheduler, int intervalMs, std::function<void()> tick = {})
        : scheduler_(scheduler), interval_(intervalMs), tick_(std::move(tick)) {}
    ~Timer()
    {
        if (enabled_) scheduler_.timerDisabled(*this);
    }
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    int interval() const { return interval_; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool on)
    {
        if (on == enabled_) return;
        enabled_ = on;
        if (on)
            scheduler_.timerEnabled(*this);
        else
            scheduler_.timerDisabled(*this);
    }
    void setTick(std::function<void()> tick) { tick_ = std::move(tick); }

    // Called by the scheduler when the interval has elapsed. A tick that processes pending
    // events does not run itself again from inside.
    void fire()
    {
        if (!enabled_ || running_ || !tick_) return;
        running_ = true;
        tick_();
        running_ = false;
    }

    // Bookkeeping for schedulers that keep their own due times.
    std::int64_t dueAt = 0;
    std::uint64_t sequence = 0;

private:
    Scheduler& scheduler_;
    int interval_;
    std::function<void()> tick_;
    bool enabled_ = false;
    bool running_ = false;
};

} // namespace zeltra
