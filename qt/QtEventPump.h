#pragma once

#include "cli/CliPlatform.h"

#include <memory>

class QSocketNotifier;

namespace zeltra {

// Runs the Qt event loop of the program. Sleeps while nothing is due, so that a command that
// mostly waits on the line costs next to no processor time (and a test or benchmark that waits
// on the simulator leaves it the processor).
class QtEventPump : public cli::EventPump {
public:
    QtEventPump();
    ~QtEventPump() override;
    QtEventPump(const QtEventPump&) = delete;
    QtEventPump& operator=(const QtEventPump&) = delete;

    bool runUntil(const std::function<bool()>& done, std::int64_t limitMs) override;
    // A socket notifier on the descriptor: its activation is one more event of the loop.
    void watch(std::intptr_t descriptor, std::function<void()> react) override;

private:
    std::unique_ptr<QSocketNotifier> watched_;
};

} // namespace zeltra
