#pragma once

#include <QApplication>

namespace zeltra::testing {

// One application object for every Qt test in the binary, offscreen unless told otherwise.
inline void ensureQtApp()
{
    if (QCoreApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "zeltra_qt_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv); // lives as long as the process
}

} // namespace zeltra::testing
