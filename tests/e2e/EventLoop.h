#pragma once

#include "qt/QtEventPump.h"

#include <QCoreApplication>

#include <cstdint>
#include <functional>

namespace zeltra::testing {

// One application object for the whole test program.
inline QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "zeltra_e2e_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Runs the event loop until done() holds or limitMs of real time have passed, asleep between
// events as the programs are: a loop that spins takes a core from the simulator it talks to.
inline bool runUntil(const std::function<bool()>& done, std::int64_t limitMs)
{
    return QtEventPump().runUntil(done, limitMs);
}

} // namespace zeltra::testing
