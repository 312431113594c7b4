#pragma once

#include <QApplication>

namespace zeltra::bench {

// One application object for every Qt benchmark in the binary, whichever runs first.
inline void ensureApplication()
{
    if (QCoreApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "zeltra_qt_bench";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv); // lives as long as the process
}

} // namespace zeltra::bench
