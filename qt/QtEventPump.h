#pragma once

#include "cli/CliPlatform.h"

namespace zeltra {

// Runs the Qt event loop of the program. Sleeps while nothing is due, so that a command that
// mostly waits on the line costs next to no processor time (and a test or benchmark that waits
// on the simulator leaves it the processor).
class QtEventPump : public cli::EventPump {
public:
    bool runUntil(const std::function<bool()>& done, std::int64_t limitMs) override;
};

} // namespace zeltra
