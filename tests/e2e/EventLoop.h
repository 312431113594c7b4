#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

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

// Runs the event loop until done() holds or limitMs of real time have passed.
inline bool runUntil(const std::function<bool()>& done, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return done();
}

} // namespace zeltra::testing
