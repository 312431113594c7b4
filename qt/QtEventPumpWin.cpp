#include "qt/QtEventPump.h"

#include <QWinEventNotifier>

#include <windows.h>

namespace zeltra {

// The descriptor is an event handle; a manual-reset event stays signalled until react resets it.
void QtEventPump::watch(std::intptr_t descriptor, std::function<void()> react)
{
    watched_.reset();
    if (!react || descriptor == -1) return;
    auto notifier = std::make_unique<QWinEventNotifier>(reinterpret_cast<HANDLE>(descriptor));
    QObject::connect(notifier.get(), &QWinEventNotifier::activated, notifier.get(),
                     [react = std::move(react)] { react(); });
    watched_ = std::move(notifier);
}

} // namespace zeltra
