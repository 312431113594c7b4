#include "qt/MainWindow.h"

#include "qt/ControlViews.h"
#include "toolkit/SerialPort.h"
#include "ui/Editor.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>

namespace zeltra::qt {

namespace {
template <class W> W* place(QWidget* parent, int x, int y, int w = 0, int h = 0)
{
    auto* widget = new W(parent);
    widget->move(px(x), px(y));
    if (w > 0 && h > 0) widget->resize(px(w), px(h));
    return widget;
}

QLabel* caption(QWidget* parent, int x, int y, const char* textUtf8, const char* color)
{
    auto* label = place<QLabel>(parent, x, y);
    label->setText(QString::fromUtf8(textUtf8));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(color)));
    label->adjustSize();
    return label;
}
} // namespace

MainWindow::MainWindow(Editor& editor, SerialPort& port, QWidget* parent) : QMainWindow(parent), editor_(editor)
{
    Form1& f = editor.form;
    setWindowTitle(QString::fromUtf8(Form1::Caption));
    editor.requestClose = [this] { close(); };

    QMenu* file = menuBar()->addMenu(QString::fromUtf8("文件"));
    bind(file->addAction(QString()), f.mnuexit);
    QMenu* settings = menuBar()->addMenu(QString::fromUtf8("设置"));
    bind(settings->addAction(QString()), f.mnulianji);
    bind(settings->addAction(QString()), f.mnutuoji);

    auto* client = new QWidget(this);
    client->setFixedSize(ClientWidth, ClientHeight);
    client->setStyleSheet(QStringLiteral("QWidget#client { background: rgb(224,224,224); }"));
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);

    caption(client, 0, 480, "COM:", "red");
    auto* combo = place<QComboBox>(client, 360, 480, 975, 300);
    bind(combo, f.Combo1);
    combo->lineEdit()->setReadOnly(true);
    for (int n = 1; n <= 16; ++n) {
        const std::string device = port.deviceFor(n);
        combo->setItemData(n - 1, device.empty() ? QString::fromUtf8("(无设备)") : text(device), Qt::ToolTipRole);
    }

    auto* exit = place<QPushButton>(client, 13320, 120, 855, 375);
    exit->setStyleSheet(QStringLiteral("color: red;"));
    bind(exit, f.Command10);

    tabs_ = place<QTabWidget>(client, 120, 840, 14175, 7095);
    for (const auto& c : f.XTab1.captions()) tabs_->addTab(new QWidget, text(c));
    bind(tabs_, f.XTab1);

    auto* status = place<QLabel>(client, 120, 8040);
    QFont bold = status->font();
    bold.setBold(true);
    bold.setPointSize(12);
    status->setFont(bold);
    bind(status, f.Label8);

    auto* progress = place<QLabel>(client, 6000, 3960);
    progress->setFont(bold);
    bind(progress, f.Label9);
    f.Label9.setColor(colors::Blue);

    // The window is as large as its client area and the menu bar; it does not resize.
    setFixedSize(ClientWidth, ClientHeight + menuBar()->sizeHint().height());
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (editor_.closeRequested())
        event->accept();
    else
        event->ignore();
}

} // namespace zeltra::qt
