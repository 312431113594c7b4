/*
 * Backs the scheduler with Qt: a monotonic clock started at construction, posted events queued on
 * a private context object, and a QTimer for each enabled Timer, reused from an idle pool when one
 * is free. Disabling stops the QTimer and returns it to the pool rather than deleting it.
 */
#include "qt/QtScheduler.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

namespace zeltra {

QtScheduler::QtScheduler() : context_(std::make_unique<QObject>())
{
    clock_.start();
}

QtScheduler::~QtScheduler() = default;

std::int64_t QtScheduler::nowMs() const { return clock_.elapsed(); }

void QtScheduler::wait(int ms)
{
    // A zero or negative wait returns at once, without running the repaint hook.
    if (ms <= 0) return;
    if (beforeBlockingWait_) beforeBlockingWait_();
    QThread::msleep(static_cast<unsigned long>(ms));
}

void QtScheduler::processPendingEvents() { QCoreApplication::processEvents(); }

void QtScheduler::post(std::function<void()> event)
{
    QMetaObject::invokeMethod(
        context_.get(), [event = std::move(event)] { event(); }, Qt::QueuedConnection);
}

void QtScheduler::timerEnabled(Timer& timer)
{
    QTimer* qtimer = nullptr;
    if (idle_.empty()) {
        qtimer = new QTimer(context_.get());
        qtimer->setTimerType(Qt::PreciseTimer);
    } else {
        qtimer = idle_.back();
        idle_.pop_back();
    }
    qtimer->setInterval(timer.interval());
    // fire() itself ignores a tick of a timer disabled meanwhile.
    QObject::connect(qtimer, &QTimer::timeout, qtimer, [&timer] { timer.fire(); });
    running_[&timer] = qtimer;
    qtimer->start();
}

void QtScheduler::timerDisabled(Timer& timer)
{
    auto it = running_.find(&timer);
    if (it == running_.end()) return;
    QTimer* qtimer = it->second;
    running_.erase(it);
    qtimer->stop();
    // Removing every connection keeps a pooled QTimer from firing the old Timer once it is reused.
    qtimer->disconnect();
    idle_.push_back(qtimer);
}

} // namespace zeltra
