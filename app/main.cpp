// zeltra-editor: the desktop editor. Wiring only: the platform adapters, the headless
// editor and its window.
#include "qt/MainWindow.h"
#include "qt/QtDialogs.h"
#include "qt/QtScheduler.h"
#include "qt/QtSerialPort.h"
#include "qt/SplashView.h"
#include "qt/Translations.h"
#include "qt/WindowStyle.h"
#include "ui/Editor.h"

#include <QApplication>

#include <memory>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Ties the window to its desktop entry (name and icon in the task bar and dock).
    QGuiApplication::setDesktopFileName(QStringLiteral("zeltra-editor"));
    zeltra::qt::installQtTranslations(app);
    zeltra::QtScheduler scheduler;
    zeltra::QtSerialPort port;
    zeltra::QtDialogs dialogs;
    zeltra::Editor editor({scheduler, port, dialogs});

    // Paints what changed (pending update requests) before the thread blocks, so a label
    // set just before a wait is on the screen during it.
    scheduler.setBeforeBlockingWait([] { QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest); });
    // The splash is the first thing on the screen: the main window, hundreds of controls, is
    // built while it shows.
    zeltra::qt::SplashView splash(editor.form.splash, nullptr);
    std::unique_ptr<zeltra::qt::MainWindow> window;
    const auto buildWindowAndBands = [&] {
        QCoreApplication::processEvents();
        window = std::make_unique<zeltra::qt::MainWindow>(editor, port);
        editor.eqGroups.initialise();
    };

    // Start-up runs before the window appears, as the window's load does: splash, EQ bands,
    // port scan (its message box), then our style in place of a skin.
    editor.startUp({buildWindowAndBands, [&app] { app.setStyle(zeltra::qt::createWindowStyle()); }});
    dialogs.setParent(window.get());
    window->show();
    // The keys go to the window from the start (Alt+S, F10), also where no window manager
    // hands it the focus.
    window->activateWindow();
    return app.exec();
}
