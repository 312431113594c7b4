// Renders the window for the README, offscreen, into the folder given (docs/ by default):
//   QT_QPA_PLATFORM=offscreen zeltra-screenshots docs
// writes the five pages at start-up values (page-0.png .. page-4.png), the two hidden panels
// (panel-mode.png, panel-lock.png), the end of a connect load (loaded.png) and the preset file
// dialogs (file-save.png, file-open.png); with QT_SCALE_FACTOR=2 it writes the first page only,
// as page-0@2x.png, to show the window at twice the density.
//
// Beside the pictures, captions.json (captions@2x.json) lists every caption each window
// picture shows: its text, its rectangle in the picture's pixels and the colour it is drawn
// in, for tools/contrast.py to measure against the pixels behind it.
#include "presets/PresetLines.h"
#include "qt/MainWindow.h"
#include "qt/QtDialogs.h"
#include "qt/Translations.h"
#include "qt/WindowStyle.h"
#include "toolkit/ManualScheduler.h"
#include "toolkit/RecordingDialogs.h"
#include "toolkit/ScriptedSerialPort.h"
#include "ui/Editor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTemporaryDir>

#include <cmath>
#include <functional>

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

QJsonObject caption(const QString& name, const QString& text, const QRect& inWindow, qreal scale, const QColor& colour)
{
    const auto at = [scale](int v) { return static_cast<int>(std::lround(v * scale)); };
    return {{"name", name},
            {"text", text},
            {"rect", QJsonArray{at(inWindow.x()), at(inWindow.y()), at(inWindow.width()), at(inWindow.height())}},
            {"color", QJsonArray{colour.red(), colour.green(), colour.blue()}}};
}

// The control's name, or its kind inside the nearest named control (a panel's group box).
QString nameOf(const QWidget* w)
{
    if (!w->objectName().isEmpty()) return w->objectName();
    const QString kind = QString::fromLatin1(w->metaObject()->className());
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (!p->objectName().isEmpty()) return p->objectName() + QLatin1Char('/') + kind;
    return kind;
}

// Every caption the window shows now: labels, buttons, check and option boxes, frame titles,
// tab headers and menu titles, each with the colour its widget draws its text in.
QJsonArray captionsShown(QMainWindow& window, qreal scale)
{
    QJsonArray list;
    const auto add = [&](const QWidget* w, const QString& text, const QRect& local, QPalette::ColorRole role) {
        if (text.trimmed().isEmpty() || !w->isVisible()) return;
        const QRect inWindow(w->mapTo(&window, local.topLeft()), local.size());
        // Cut by the parents (a panel's edge, the client area).
        QRect visible = inWindow;
        for (const QWidget* p = w->parentWidget(); p && p != &window; p = p->parentWidget())
            visible &= QRect(p->mapTo(&window, QPoint(0, 0)), p->size());
        if (visible.isEmpty()) return;
        // Under a panel shown over the pages, the caption is not in the picture.
        const QWidget* top = window.childAt(visible.center());
        if (top != w && !w->isAncestorOf(top)) return;
        const QPalette::ColorGroup group = w->isEnabled() ? QPalette::Active : QPalette::Disabled;
        list.append(caption(nameOf(w), text, visible, scale, w->palette().color(group, role)));
    };
    for (QWidget* w : window.findChildren<QWidget*>()) {
        w->ensurePolished();
        if (auto* label = qobject_cast<QLabel*>(w)) {
            add(label, label->text(), label->contentsRect(), label->foregroundRole());
        } else if (auto* push = qobject_cast<QPushButton*>(w)) {
            QStyleOptionButton option;
            option.initFrom(push);
            option.rect = push->rect();
            add(push, push->text(), push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push),
                QPalette::ButtonText);
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            auto* box = static_cast<QAbstractButton*>(w);
            QStyleOptionButton option;
            option.initFrom(box);
            option.rect = box->rect();
            option.text = box->text();
            const auto element =
                qobject_cast<QCheckBox*>(w) ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents;
            add(box, box->text(), box->style()->subElementRect(element, &option, box), QPalette::WindowText);
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            QStyleOptionGroupBox option;
            option.initFrom(group);
            option.rect = group->rect();
            option.text = group->title();
            option.subControls = QStyle::SC_GroupBoxLabel;
            option.lineWidth = 1;
            option.textAlignment = group->alignment();
            add(group, group->title(),
                group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group),
                QPalette::WindowText);
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i) add(tabs, tabs->tabText(i), tabs->tabRect(i), QPalette::WindowText);
        } else if (auto* menus = qobject_cast<QMenuBar*>(w)) {
            for (QAction* menu : menus->actions())
                add(menus, menu->text(), menus->actionGeometry(menu), QPalette::ButtonText);
        }
    }
    return list;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    zeltra::qt::installQtTranslations(app);
    app.setStyle(zeltra::qt::createWindowStyle());
    zeltra::ManualScheduler clock;
    zeltra::ScriptedSerialPort port(clock);
    zeltra::RecordingDialogs dialogs;
    zeltra::Editor editor({clock, port, dialogs});
    zeltra::qt::MainWindow window(editor, port);
    editor.startUp();
    window.show();
    zeltra::Form1& f = editor.form;

    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs");
    const qreal scale = window.devicePixelRatioF();
    const QString suffix = scale == 1 ? QString() : QStringLiteral("@%1x").arg(scale);
    QJsonArray pictures;
    const auto shoot = [&](const QString& base, const std::function<void()>& set, const std::function<void()>& undo) {
        set();
        app.processEvents();
        const QString name = base + suffix + QStringLiteral(".png");
        const bool saved = window.grab().save(folder + QLatin1Char('/') + name);
        pictures.append(QJsonObject{{"image", name}, {"scale", scale}, {"captions", captionsShown(window, scale)}});
        undo();
        return saved;
    };

    const int pages = scale == 1 ? 5 : 1;
    for (int page = 0; page < pages; ++page)
        if (!shoot(QStringLiteral("page-%1").arg(page), [&] { f.XTab1.setSelected(page); }, [] {})) return 1;
    f.XTab1.setSelected(0);

    if (scale == 1) {
        // The panels the window shows over its pages, and the moment a connect load ends: online,
        // the progress text in the tab strip's place.
        const std::pair<const char*, zeltra::Frame*> panels[] = {{"panel-mode", &f.Frame4}, {"panel-lock", &f.Frame6}};
        for (const auto& [base, panel] : panels) {
            const bool ok = shoot(
                QString::fromUtf8(base),
                [panel = panel] {
                    panel->setVisible(true);
                    panel->bringToFront();
                },
                [panel = panel] { panel->setVisible(false); });
            if (!ok) return 1;
        }
        const bool loaded = shoot(
            QStringLiteral("loaded"),
            [&f] {
                f.Label8.setCaption("联 机 状 态");
                f.Label8.setColor(zeltra::colors::Green);
                f.Label9.setCaption("数据加载完成...");
                f.Label9.setVisible(true);
                f.XTab1.setVisible(false);
            },
            [&f] {
                f.Label8.setCaption("脱 机 状 态");
                f.Label8.setColor(zeltra::colors::Red);
                f.Label9.setVisible(false);
                f.XTab1.setVisible(true);
            });
        if (!loaded) return 1;
    }

    QFile list(folder + QStringLiteral("/captions") + suffix + QStringLiteral(".json"));
    if (!list.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        list.write(QJsonDocument(pictures).toJson(QJsonDocument::Indented)) < 0)
        return 1;
    if (scale != 1) return 0;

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
