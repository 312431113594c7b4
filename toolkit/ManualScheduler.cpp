/*
 * Keeps virtual time with a FIFO of posted events, the enabled timers and attached devices that
 * each report their next arrival. advance() and runUntil() jump the clock from one interesting
 * moment to the next and drain events and due timers at each. wait() moves the clock while only
 * devices deliver, so what they post waits for the next drain.
 */
#include "toolkit/ManualScheduler.h"

#include <algorithm>
#include <limits>

namespace zeltra {

void ManualScheduler::timerEnabled(Timer& timer)
{
    // The first tick is one interval after enabling; the fresh sequence number orders timers that
    // fall due at the same moment.
    timer.dueAt = now_ + timer.interval();
    timer.sequence = ++sequence_;
    timers_.push_back(&timer);
}

void ManualScheduler::timerDisabled(Timer& timer)
{
    timers_.erase(std::remove(timers_.begin(), timers_.end(), &timer), timers_.end());
}

void ManualScheduler::post(std::function<void()> event) { events_.push_back(std::move(event)); }

void ManualScheduler::attachDevice(Device deliver, NextArrival next)
{
    devices_.push_back({std::move(deliver), std::move(next)});
}

void ManualScheduler::deliver()
{
    for (auto& device : devices_) device.deliver(now_);
}

void ManualScheduler::wait(int ms)
{
    if (ms <= 0) return;
    // The thread sleeps: bytes keep arriving on the line, but nothing runs.
    const std::int64_t end = now_ + ms;
    // Each device is delivered at every arrival time up to end, so bytes land in time order while
    // their posted events stay queued.
    for (;;) {
        std::int64_t next = -1;
        for (auto& device : devices_) {
            const std::int64_t at = device.next();
            if (at > now_ && at <= end && (next < 0 || at < next)) next = at;
        }
        if (next < 0) break;
        now_ = next;
        deliver();
    }
    now_ = end;
    waited_ += ms;
    deliver();
}

bool ManualScheduler::runOneEvent()
{
    if (events_.empty()) return false;
    auto event = std::move(events_.front());
    events_.pop_front();
    event();
    return true;
}

bool ManualScheduler::fireOneDueTimer()
{
    Timer* due = nullptr;
    // The earliest due time wins; on a tie, the lower sequence, which is the timer enabled or last
    // fired earlier.
    for (Timer* timer : timers_) {
        if (timer->dueAt > now_) continue;
        if (!due || timer->dueAt < due->dueAt ||
            (timer->dueAt == due->dueAt && timer->sequence < due->sequence))
            due = timer;
    }
    if (!due) return false;
    // Example: interval 100, due at 100, clock at 350 after a wait: 200 is still behind, so the
    // next tick moves to 450.
    due->dueAt += due->interval();
    // A timer that fell far behind (the thread was blocked) fires once, like a real one.
    if (due->dueAt <= now_) due->dueAt = now_ + due->interval();
    due->sequence = ++sequence_;
    due->fire();
    return true;
}

void ManualScheduler::processPendingEvents()
{
    deliver();
    // Events first, in arrival order, then the timers that are due; repeated until quiet,
    // with a bound so that a handler that keeps posting cannot hang the caller.
    for (int guard = 0; guard < 100000; ++guard) {
        if (runOneEvent()) continue;
        if (fireOneDueTimer()) continue;
        break;
    }
}

std::int64_t ManualScheduler::nextTimeAfterNow() const
{
    std::int64_t next = std::numeric_limits<std::int64_t>::max();
    // Clamped to now_+1 so the clock always moves forward; with no timers and no arrivals the
    // result is the int64 maximum, which ends the loops of advance() and runUntil().
    for (const Timer* timer : timers_) next = std::min(next, std::max(timer->dueAt, now_ + 1));
    for (const auto& device : devices_) {
        const std::int64_t at = device.next();
        if (at >= 0) next = std::min(next, std::max(at, now_ + 1));
    }
    return next;
}

void ManualScheduler::advance(std::int64_t ms)
{
    const std::int64_t end = now_ + ms;
    processPendingEvents();
    for (;;) {
        const std::int64_t next = nextTimeAfterNow();
        if (next > end) break;
        now_ = next;
        processPendingEvents();
    }
    now_ = std::max(now_, end);
    processPendingEvents();
}

bool ManualScheduler::runUntil(const std::function<bool()>& pred, std::int64_t limitMs)
{
    const std::int64_t end = now_ + limitMs;
    processPendingEvents();
    while (!pred()) {
        const std::int64_t next = nextTimeAfterNow();
        // On timeout the clock still lands on end and events there run once more, so pred() is
        // asked one last time.
        if (next > end) {
            now_ = end;
            processPendingEvents();
            return pred();
        }
        now_ = next;
        processPendingEvents();
    }
    return true;
}

} // namespace zeltra
