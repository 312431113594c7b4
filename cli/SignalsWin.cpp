#include "cli/Signals.h"

#include <atomic>

#include <windows.h>

namespace zeltra::cli {

namespace {

// What the console's handler thread may touch: an event and the first request.
HANDLE caughtEvent = nullptr;
std::atomic<int> firstRequest{-1};
std::atomic<bool> instanceAlive{false};

// Ctrl+C, Ctrl+Break and a closed console all end a command as Ctrl+C does (status 130).
BOOL WINAPI onConsoleControl(DWORD type)
{
    bool closing = false;
    switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        break;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        closing = true;
        break;
    default:
        return FALSE;
    }
    const auto signal = StopSignal::Interrupt;
    int expected = -1;
    // The second request: the user will not wait for the first one's goodbye.
    if (!firstRequest.compare_exchange_strong(expected, static_cast<int>(signal)))
        ExitProcess(static_cast<UINT>(exitStatusAfter(signal)));
    SetEvent(caughtEvent);
    if (closing) {
        // Windows ends the process when this handler returns from a closed console: give the
        // main thread its goodbye first (it ends the process itself when done).
        Sleep(4000);
    }
    return TRUE;
}

} // namespace

StopSignals::StopSignals()
{
    bool expected = false;
    if (!instanceAlive.compare_exchange_strong(expected, true)) return;
    caughtEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!caughtEvent || !SetConsoleCtrlHandler(onConsoleControl, TRUE)) {
        if (caughtEvent) CloseHandle(caughtEvent);
        caughtEvent = nullptr;
        instanceAlive = false;
        return;
    }
    firstRequest = -1;
    catching_ = true;
}

StopSignals::~StopSignals()
{
    if (!catching_) return;
    SetConsoleCtrlHandler(onConsoleControl, FALSE);
    CloseHandle(caughtEvent);
    caughtEvent = nullptr;
    instanceAlive = false;
}

std::intptr_t StopSignals::descriptor() const
{
    return catching_ ? reinterpret_cast<std::intptr_t>(caughtEvent) : -1;
}

std::optional<StopSignal> StopSignals::take()
{
    if (!catching_ || WaitForSingleObject(caughtEvent, 0) != WAIT_OBJECT_0) return std::nullopt;
    ResetEvent(caughtEvent);
    const int request = firstRequest.load();
    if (request < 0) return std::nullopt;
    return static_cast<StopSignal>(request);
}

} // namespace zeltra::cli
