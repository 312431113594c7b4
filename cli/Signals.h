#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

namespace zeltra::cli {

// The requests to stop a running command: Ctrl+C, a polite kill, the terminal gone.
enum class StopSignal { Interrupt, Terminate, HangUp };

// The exit status a stopped command ends with (129, 130, 143: the shell's 128 + the number).
int exitStatusAfter(StopSignal signal);
// As the shell names it ("SIGINT").
const char* signalName(StopSignal signal);

// Catches the stop signals while it lives, so that a command can end the link properly
// instead of dying with the device still connected. The handler only records the signal:
// descriptor() becomes readable, for the event loop to watch, and take() hands the signal
// to the thread that runs the link, between its events. A second signal ends the process at
// once with its own status. One at a time in a process; the handlers found at construction
// come back at destruction.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // False when the signals could not be caught (another instance is alive, no pipe):
    // they then keep their usual effect.
    bool catching() const { return catching_; }
    // Readable once a signal has been caught and not yet taken; -1 when not catching.
    std::intptr_t descriptor() const;
    // The signal caught, once; nothing when none has come or it was taken already.
    std::optional<StopSignal> take();

private:
    bool catching_ = false;
};

// A stop caught on one thread for the sessions of others: the rooms of a command each look at
// it between their events, as a session alone looks at its own signals.
class SharedStop {
public:
    void request(StopSignal signal) { requested_.store(static_cast<int>(signal) + 1); }
    std::optional<StopSignal> requested() const
    {
        const int value = requested_.load();
        return value == 0 ? std::nullopt : std::optional<StopSignal>(static_cast<StopSignal>(value - 1));
    }

private:
    std::atomic<int> requested_{0};
};

} // namespace zeltra::cli
