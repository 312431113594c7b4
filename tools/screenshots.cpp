// Renders the five pages of the window at start-up values to page-0.png .. page-4.png in
// the folder given (docs/ by default), offscreen: QT_QPA_PLATFORM=offscreen zeltra-screenshots docs
#include "qt/MainWindow.h"
#include "toolkit/ManualScheduler.h"
#include "toolkit/RecordingDialogs.h"
#include "toolkit/ScriptedSerialPort.h"
#include "ui/Editor.h"

#include <QApplication>
#include <QStyleFactory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    zeltra::ManualScheduler clock;
    zeltra::ScriptedSerialPort port(clock);
    zeltra::RecordingDialogs dialogs;
    zeltra::Editor editor({clock, port, dialogs});
    zeltra::qt::MainWindow window(editor, port);
    editor.startUp();
    window.show();

    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs");
    for (int page = 0; page < 5; ++page) {
        editor.form.XTab1.setSelected(page);
        app.processEvents();
        if (!window.grab().save(QStringLiteral("%1/page-%2.png").arg(folder).arg(page))) return 1;
    }
    return 0;
}
