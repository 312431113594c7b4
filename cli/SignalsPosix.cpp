/*
 * Catches SIGINT, SIGTERM and SIGHUP with a handler whose only work is writing the signal's number
 * as one byte into a non-blocking pipe; the event loop watches the read end. The constructor
 * claims the single-instance flag, makes the pipe, then installs the handler over each signal not
 * already ignored, remembering the previous action. The destructor puts those actions back and
 * closes the pipe. take() reads one byte and turns it back into a StopSignal.
 */
#include "cli/Signals.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace zeltra::cli {

namespace {

constexpr std::array<int, 3> Caught{SIGINT, SIGTERM, SIGHUP};

// What the handler may touch: a pipe and a flag.
int pipeEnds[2] = {-1, -1};
// Stays nonzero after take() reads the byte, so every later signal ends the process.
volatile std::sig_atomic_t firstSignal = 0;

std::array<struct sigaction, Caught.size()> previous{};
std::array<bool, Caught.size()> replaced{};
std::atomic<bool> instanceAlive{false};

extern "C" void onStopSignal(int number)
{
    // The second signal: the user will not wait for the first one's goodbye.
    if (firstSignal != 0) ::_exit(128 + number);
    firstSignal = number;
    // The interrupted code may be reading errno, and write can change it.
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const auto written = ::write(pipeEnds[1], &byte, 1);
    errno = saved;
}

bool nonBlockingPipe()
{
    if (::pipe(pipeEnds) != 0) return false;
    for (const int end : pipeEnds) {
        const int flags = ::fcntl(end, F_GETFL);
        // FD_CLOEXEC keeps both ends out of programs started through exec.
        if (flags < 0 || ::fcntl(end, F_SETFL, flags | O_NONBLOCK) != 0 || ::fcntl(end, F_SETFD, FD_CLOEXEC) != 0) {
            ::close(pipeEnds[0]);
            ::close(pipeEnds[1]);
            pipeEnds[0] = pipeEnds[1] = -1;
            return false;
        }
    }
    return true;
}

} // namespace

StopSignals::StopSignals()
{
    bool expected = false;
    if (!instanceAlive.compare_exchange_strong(expected, true)) return;
    if (!nonBlockingPipe()) {
        instanceAlive = false;
        return;
    }
    // A signal caught by an earlier instance must not make this one's first signal exit at once.
    firstSignal = 0;
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // All three are blocked while the handler runs, so a second signal cannot land between its
    // check and its store.
    for (const int number : Caught) sigaddset(&action.sa_mask, number);
    // Calls interrupted by the signal resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < Caught.size(); ++i) {
        replaced[i] = false;
        if (::sigaction(Caught[i], nullptr, &previous[i]) != 0) continue;
        // A signal the tool was started to ignore (nohup, a background job) stays ignored.
        if (previous[i].sa_handler == SIG_IGN) continue;
        replaced[i] = ::sigaction(Caught[i], &action, nullptr) == 0;
    }
    catching_ = true;
}

StopSignals::~StopSignals()
{
    if (!catching_) return;
    for (std::size_t i = 0; i < Caught.size(); ++i)
        if (replaced[i]) ::sigaction(Caught[i], &previous[i], nullptr);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
    instanceAlive = false;
}

std::intptr_t StopSignals::descriptor() const { return catching_ ? pipeEnds[0] : -1; }

std::optional<StopSignal> StopSignals::take()
{
    if (!catching_) return std::nullopt;
    unsigned char number = 0;
    if (::read(pipeEnds[0], &number, 1) != 1) return std::nullopt;
    switch (number) {
    case SIGINT: return StopSignal::Interrupt;
    case SIGTERM: return StopSignal::Terminate;
    case SIGHUP: return StopSignal::HangUp;
    default: return std::nullopt;
    }
}

} // namespace zeltra::cli
