/*
 * Maps each stop signal to the exit status and the name a command reports when it ends on it.
 */
#include "cli/Signals.h"

#include "cli/CliPlatform.h"

namespace zeltra::cli {

int exitStatusAfter(StopSignal signal)
{
    switch (signal) {
    case StopSignal::Interrupt: return Interrupted;
    case StopSignal::Terminate: return Terminated;
    case StopSignal::HangUp: return HungUp;
    }
    // Reached only by a value outside the three enumerators, such as one cast from an integer.
    return Interrupted;
}

const char* signalName(StopSignal signal)
{
    switch (signal) {
    case StopSignal::Interrupt: return "SIGINT";
    case StopSignal::Terminate: return "SIGTERM";
    case StopSignal::HangUp: return "SIGHUP";
    }
    return "a signal";
}

} // namespace zeltra::cli
