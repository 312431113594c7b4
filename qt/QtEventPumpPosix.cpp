/*
 * Lets the event loop call react whenever the descriptor turns readable.
 */
#include "qt/QtEventPump.h"

#include <QSocketNotifier>

namespace zeltra {

void QtEventPump::watch(std::intptr_t descriptor, std::function<void()> react)
{
    // Dropping the earlier notifier first means a negative descriptor or empty react just ends
    // watching.
    watched_.reset();
    if (!react || descriptor < 0) return;
    auto notifier = std::make_unique<QSocketNotifier>(static_cast<qintptr>(descriptor), QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(),
                     [react = std::move(react)] { react(); });
    watched_ = std::move(notifier);
}

} // namespace zeltra
