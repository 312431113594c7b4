#include "qt/QtEventPump.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace zeltra {

namespace {
// How long the loop may sleep before it looks at done() again, even with nothing due.
constexpr std::int64_t LongestSleepMs = 250;
} // namespace

QtEventPump::QtEventPump() = default;

QtEventPump::~QtEventPump() = default;

bool QtEventPump::runUntil(const std::function<bool()>& done, std::int64_t limitMs)
{
    QElapsedTimer clock;
    clock.start();
    // Its own timeout is an event too: the wait below ends at the limit at the latest.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    while (!done()) {
        const std::int64_t left = limitMs - clock.elapsed();
        if (left <= 0) return done();
        wake.start(static_cast<int>(std::min(left, LongestSleepMs)));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace zeltra
