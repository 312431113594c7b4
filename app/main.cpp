// zeltra-editor: the desktop editor. Wiring only: the platform adapters, the headless
// editor and its window.
#include "qt/MainWindow.h"
#include "qt/QtDialogs.h"
#include "qt/QtScheduler.h"
#include "qt/SystemSerialPort.h"
#include "qt/SplashView.h"
#include "qt/Translations.h"
#include "qt/WindowStyle.h"
#include "ui/Editor.h"

#include <QApplication>

#include <cstdio>
#include <memory>
#include <string_view>

namespace {

constexpr const char* kHelp =
    "Usage: zeltra-editor [OPTION]...\n"
    "The desktop editor and remote control of the ZELTRA karaoke effects processor: every\n"
    "parameter of the processor is a control of one window, and each edit goes to the\n"
    "processor over RS-232 while the editor is online.\n"
    "\n"
    "Options:\n"
    "  -h, --help       show this text and exit\n"
    "      --version    print the version and exit\n"
    "\n"
    "Qt's own options (-platform NAME, -style NAME, ...) are passed to Qt.\n"
    "\n"
    "The window's settings menu connects and disconnects; at start-up the editor looks for\n"
    "the processor on COM8 down to COM1.\n"
    "\n"
    "Environment:\n"
    "  ZELTRA_COM<n>=PATH   make COM<n> the device at PATH (a USB adapter, a pseudo-terminal)\n"
    "                       or a port on a device server (tcp://HOST:PORT, rfc2217://HOST:PORT)\n";

} // namespace

int main(int argc, char* argv[])
{
    // Answered before QApplication exists, so that they need no display (man pages are made
    // from them at build time).
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("zeltra-editor %s\n", ZELTRA_VERSION);
            return 0;
        }
    }

    QApplication app(argc, argv);
    // Ties the window to its desktop entry (name and icon in the task bar and dock).
    QGuiApplication::setDesktopFileName(QStringLiteral("zeltra-editor"));
    zeltra::qt::installQtTranslations(app);
    zeltra::QtScheduler scheduler;
    zeltra::SystemSerialPort port;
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
