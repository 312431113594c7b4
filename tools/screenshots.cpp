// Renders the five pages of the window at start-up values to page-0.png .. page-4.png, and the
// preset file dialogs to file-save.png and file-open.png, in the folder given (docs/ by
// default), offscreen: QT_QPA_PLATFORM=offscreen zeltra-screenshots docs
#include "presets/PresetLines.h"
#include "qt/MainWindow.h"
#include "qt/QtDialogs.h"
#include "toolkit/ManualScheduler.h"
#include "toolkit/RecordingDialogs.h"
#include "toolkit/ScriptedSerialPort.h"
#include "ui/Editor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QPainter>
#include <QStyleFactory>
#include <QTemporaryDir>

namespace {

// Lets the dialog's file list fill in; it is read on another thread.
void settle(QApplication& app, int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) app.processEvents(QEventLoop::AllEvents, 20);
}

// A folder of rooms' presets, as an installer keeps them.
bool fillFolder(const QString& dir)
{
    for (const char* name : {"KTV-101.ktv3", "KTV-102.ktv3", "大厅-演出.ktv3"}) {
        QFile f(dir + QLatin1Char('/') + QString::fromUtf8(name));
        if (!f.open(QIODevice::WriteOnly) || f.write("EQ5.0\r\n") < 0) return false;
    }
    return true;
}

// Offscreen windows have no frame; the title is drawn above the dialog so the picture shows
// which dialog it is.
QImage withTitleBar(const QPixmap& body, const QString& title)
{
    constexpr int bar = 28;
    QImage image(body.width(), body.height() + bar, QImage::Format_RGB32);
    image.fill(QColor(0xE8, 0xE8, 0xE8));
    QPainter p(&image);
    QFont font = p.font();
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(10, 0, body.width() - 20, bar), Qt::AlignVCenter | Qt::AlignLeft, title);
    p.drawPixmap(0, bar, body);
    return image;
}

} // namespace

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

    QTemporaryDir rooms;
    if (!rooms.isValid() || !fillFolder(rooms.path())) return 1;
    const std::pair<const char*, bool> fileDialogs[] = {{"保存在电脑", true}, {"从电脑中调用", false}};
    for (const auto& [title, save] : fileDialogs) {
        const auto dialog = zeltra::QtDialogs::fileDialog(&window, title, zeltra::PresetFilter, save);
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setDirectory(rooms.path());
        if (save) dialog->selectFile(QStringLiteral("KTV-103"));
        dialog->resize(640, 400);
        dialog->show();
        settle(app, 800);
        const QString name = save ? QStringLiteral("file-save.png") : QStringLiteral("file-open.png");
        if (!withTitleBar(dialog->grab(), dialog->windowTitle()).save(folder + QLatin1Char('/') + name)) return 1;
        dialog->close();
    }
    return 0;
}
