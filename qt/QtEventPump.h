#pragma once

#include "toolkit/EventPump.h"

#include <memory>

class QObject;

namespace zeltra {

// Runs the Qt event loop of the program. Sleeps while nothing is due, so that a command that
// mostly waits on the line costs next to no processor time (and a test or benchmark that waits
// on the simulator leaves it the processor).
class QtEventPump : public EventPump {
public:
    QtEventPump();
    ~QtEventPump() override;
    QtEventPump(const QtEventPump&) = delete;
    QtEventPump& operator=(const QtEventPump&) = delete;

    bool runUntil(const std::function<bool()>& done, std::int64_t limitMs) override;
    // A notifier on the descriptor (a socket notifier on Linux, an event handle's notifier on
    // Windows): its activation is one more event of the loop.
    void watch(std::intptr_t descriptor, std::function<void()> react) override;

private:
    std::unique_ptr<QObject> watched_;
};

} // namespace zeltra
