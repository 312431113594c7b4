#pragma once

#include "toolkit/Scheduler.h"

#include <deque>
#include <vector>

namespace zeltra {

// Virtual time. Nothing happens until the test advances the clock; timers fire in order
// of their due time, and devices attached to the clock deliver their bytes as time passes
// (also during a blocking wait, as a real line would).
class ManualScheduler : public Scheduler {
public:
    using Device = std::function<void(std::int64_t now)>;
    using NextArrival = std::function<std::int64_t()>; // -1 when nothing is on the way

    std::int64_t nowMs() const override { return now_; }
    void wait(int ms) override;
    void processPendingEvents() override;
    void post(std::function<void()> event) override;

    // Moves virtual time forward by ms, running every timer and event due on the way.
    void advance(std::int64_t ms);
    // Advances until pred() holds or limitMs of virtual time have passed; returns pred().
    bool runUntil(const std::function<bool()>& pred, std::int64_t limitMs);

    void attachDevice(Device deliver, NextArrival next);

    std::int64_t totalWaitedMs() const { return waited_; }

private:
    void timerEnabled(Timer& timer) override;
    void timerDisabled(Timer& timer) override;
    void deliver();
    bool runOneEvent();
    bool fireOneDueTimer();
    std::int64_t nextTimeAfterNow() const;

    std::int64_t now_ = 0;
    std::int64_t waited_ = 0;
    std::uint64_t sequence_ = 0;
    std::vector<Timer*> timers_;
    std::deque<std::function<void()>> events_;
    struct AttachedDevice {
        Device deliver;
        NextArrival next;
    };
    std::vector<AttachedDevice> devices_;
};

} // namespace zeltra
