// What a desktop user expects of the window beyond its own texts: Qt's standard buttons in
// Chinese, the menus from the keyboard, a port list that shows its texts, sharp drawing at
// twice the pixel density.
#include "QtTestApp.h"
#include "qt/BandSliderView.h"
#include "qt/EqGraphView.h"
#include "qt/MainWindow.h"
#include "qt/QtDialogs.h"
#include "qt/Translations.h"
#include "qt/WindowStyle.h"
#include "toolkit/ManualScheduler.h"
#include "toolkit/RecordingDialogs.h"
#include "toolkit/ScriptedSerialPort.h"
#include "ui/Editor.h"
#include "widgets/ucEQLine.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Qt's test library types keys this way (it is not linked here): the shortcut map sees the
// key first, as it does for a key from the keyboard.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text = QString(), bool autorep = false,
                                               ushort count = 1);
QT_END_NAMESPACE

namespace zeltra {
namespace {

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// A key typed while target has the focus: a shortcut takes it, or target gets it.
void type(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    if (!qt_sendShortcutOverrideEvent(target, 0, key, modifiers)) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(target, &press);
    }
    QKeyEvent release(QEvent::KeyRelease, key, key == Qt::Key_Alt ? Qt::NoModifier : modifiers);
    QApplication::sendEvent(target, &release);
}

bool activated(QWidget* window)
{
    window->show();
    window->activateWindow();
    QElapsedTimer waited;
    waited.start();
    while (!window->isActiveWindow() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return window->isActiveWindow();
}

// Acts on the next modal dialog of type D once it is shown.
template <typename D> void whenShown(std::function<void(D*)> act)
{
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        if (auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            act(dialog);
        }
    });
    poll->start();
}

QStringList buttonTexts(const QWidget* dialog)
{
    QStringList texts;
    for (const QPushButton* b : dialog->findChildren<QPushButton*>()) texts << b->text();
    return texts;
}

// Qt's standard dialogs through the editor's own dialogs adapter, with the translations the
// editor loads.
class StandardButtonsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        testing::ensureQtApp();
        static const bool loaded = qt::installQtTranslations(*QCoreApplication::instance());
        ASSERT_TRUE(loaded) << "Qt's Chinese translations are not installed (qt6-translations-l10n)";
    }
};

TEST_F(StandardButtonsTest, TheExitQuestionAsksWithChineseButtons)
{
    ManualScheduler clock;
    ScriptedSerialPort port{clock};
    QtDialogs dialogs;
    Editor editor{Platform{clock, port, dialogs}};
    qt::MainWindow window(editor, port);
    dialogs.setParent(&window);
    window.show();

    QString question, ok, cancel;
    whenShown<QMessageBox>([&](QMessageBox* box) {
        question = box->text();
        ok = box->button(QMessageBox::Ok)->text();
        cancel = box->button(QMessageBox::Cancel)->text();
        box->button(QMessageBox::Cancel)->click();
    });
    window.close();
    EXPECT_EQ(question, q("你确定要退出系统吗?"));
    EXPECT_EQ(ok, q("确定"));
    EXPECT_EQ(cancel, q("取消"));
    EXPECT_TRUE(window.isVisible()) << "取消 keeps the window";
}

// No standard dialog the editor shows keeps a button in English: the failure message with
// its details button, and the slot input box.
TEST_F(StandardButtonsTest, NoStandardButtonIsLeftInEnglish)
{
    const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    QtDialogs dialogs;

    QStringList failure;
    whenShown<QMessageBox>([&](QMessageBox* box) {
        failure = buttonTexts(box);
        box->button(QMessageBox::Ok)->click();
    });
    dialogs.messageBox("打开串口失败！", MsgButtons::Ok, MsgIcon::Critical, "ZELTRA", "/dev/ttyS0: Permission denied");
    EXPECT_EQ(failure.size(), 2) << "确定 and the details button";
    EXPECT_TRUE(failure.contains(q("确定")));

    QStringList input;
    whenShown<QInputDialog>([&](QInputDialog* box) {
        input = buttonTexts(box);
        box->reject();
    });
    dialogs.inputBox("请输入你要保存的位置1---8", "保存到设备", "0");
    EXPECT_TRUE(input.contains(q("确定")));
    EXPECT_TRUE(input.contains(q("取消")));

    for (const QString& text : failure + input) EXPECT_FALSE(text.contains(latin)) << text.toStdString();
}

class WindowDesktopTest : public ::testing::Test {
protected:
    WindowDesktopTest()
    {
        testing::ensureQtApp();
        // The look the editor takes at the end of its start-up.
        QApplication::setStyle(qt::createWindowStyle());
        port.setPortNumber(1);
        window = std::make_unique<qt::MainWindow>(editor, port);
    }

    template <class W = QWidget> W* view(const QString& name) const
    {
        auto* w = window->findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }

    ManualScheduler clock;
    ScriptedSerialPort port{clock};
    RecordingDialogs dialogs;
    Editor editor{Platform{clock, port, dialogs}};
    Form1& f = editor.form;
    std::unique_ptr<qt::MainWindow> window;
};

// Alt+F and Alt+S open the menus whose captions carry no mnemonic, F10 opens the first;
// Alt+S, Down and Enter connect; Alt alone highlights the first menu without opening it.
TEST_F(WindowDesktopTest, TheMenusOpenFromTheKeyboard)
{
    ASSERT_TRUE(activated(window.get()));
    view("Text13")->setFocus();
    QMenuBar* bar = window->menuBar();
    auto* file = window->findChild<QMenu*>(QStringLiteral("mnufile"));
    auto* settings = window->findChild<QMenu*>(QStringLiteral("mnusettings"));
    ASSERT_TRUE(file && settings);
    EXPECT_EQ(file->title(), q("文件"));
    EXPECT_EQ(settings->title(), q("设置"));

    struct Case {
        const char* keys;
        int key;
        Qt::KeyboardModifiers modifiers;
        QMenu* opens;
    };
    const Case cases[] = {
        {"Alt+F", Qt::Key_F, Qt::AltModifier, file},
        {"Alt+S", Qt::Key_S, Qt::AltModifier, settings},
        {"F10", Qt::Key_F10, Qt::NoModifier, file},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        type(view("Text13"), c.key, c.modifiers);
        EXPECT_EQ(QApplication::activePopupWidget(), c.opens);
        EXPECT_EQ(bar->activeAction(), c.opens->menuAction());
        if (QWidget* popup = QApplication::activePopupWidget()) type(popup, Qt::Key_Escape);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        bar->setActiveAction(nullptr);
    }

    type(view("Text13"), Qt::Key_S, Qt::AltModifier);
    ASSERT_EQ(QApplication::activePopupWidget(), settings);
    type(settings, Qt::Key_Down);
    EXPECT_EQ(settings->activeAction()->text(), q("联机"));
    type(settings, Qt::Key_Return);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(f.Label8.caption(), "正在联机中.....");
    EXPECT_EQ(port.openAttempts.size(), 1u);
}

TEST_F(WindowDesktopTest, AltAloneHighlightsTheFirstMenu)
{
    ASSERT_TRUE(activated(window.get()));
    QWidget* focused = view("Text13");
    focused->setFocus();
    type(focused, Qt::Key_Alt, Qt::AltModifier);
    EXPECT_TRUE(window->menuBar()->hasFocus());
    EXPECT_EQ(window->menuBar()->activeAction(), window->menuBar()->actions().value(0));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "highlighted, not opened";
}

// The narrow port list: after a failed scan it shows the beginning of its message, the
// tooltip holds the whole of it, and the drop-down shows its entries uncut.
TEST_F(WindowDesktopTest, ThePortListShowsItsTextsWhole)
{
    auto* combo = view<QComboBox>("Combo1");
    f.Combo1.setText("请选择其他通信端口");
    EXPECT_EQ(combo->lineEdit()->cursorPosition(), 0) << "the message's beginning shows";
    EXPECT_EQ(combo->toolTip(), q("请选择其他通信端口"));

    f.Combo1.setText("COM1");
    EXPECT_TRUE(combo->toolTip().startsWith(QStringLiteral("COM1"))) << combo->toolTip().toStdString();
    EXPECT_EQ(combo->toolTip(), QStringLiteral("COM1") + q("：") + combo->itemData(0, Qt::ToolTipRole).toString());

    int widest = 0;
    for (int i = 0; i < combo->count(); ++i)
        widest = std::max(widest, combo->view()->fontMetrics().horizontalAdvance(combo->itemText(i)));
    window->show();
    combo->showPopup();
    EXPECT_GE(combo->view()->viewport()->width(), widest + 8) << "COM16 in full, with its margins";
    combo->hidePopup();
}

// At a device pixel ratio of 2 each view draws at the device's resolution: a picture made
// at 1 and scaled up would repeat every pixel in 2 x 2 blocks, on even coordinates where it
// is drawn at the view's corner.
bool drawnAtDeviceResolution(QWidget* view, const QRect& area)
{
    QImage image(view->size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::white);
    view->render(&image);
    const QRect device(area.topLeft() * 2, area.size() * 2);
    for (int y = device.top(); y + 1 <= device.bottom(); y += 2)
        for (int x = device.left(); x + 1 <= device.right(); x += 2) {
            const QRgb c = image.pixel(x, y);
            if (image.pixel(x + 1, y) != c || image.pixel(x, y + 1) != c || image.pixel(x + 1, y + 1) != c)
                return true;
        }
    return false;
}

TEST_F(WindowDesktopTest, ViewsDrawSharpAtTwiceThePixelDensity)
{
    auto* graph = view<EqGraphView>("ucEQLine2");
    auto* slider = view<BandSliderView>("ucSlider2(0)");
    auto* caption = view<QLabel>("Label1(0)");
    const ucEQLine& model = graph->model();
    // The lowest quarter of the plot holds only its grid (the curve lies at 0 dB, the
    // handles and their numbers on it): the grid is a picture kept between paints.
    const QRect lowGrid(ucEQLine::PlotLeft, ucEQLine::PlotTop + model.plotHeight() * 3 / 4, model.plotWidth(),
                        model.plotHeight() / 4);
    struct Case {
        const char* what;
        QWidget* view;
        QRect area;
    };
    const Case cases[] = {
        {"EQ graph grid", graph, lowGrid},
        {"band slider's thumb", slider, QRect(slider->thumb()->mapTo(slider, QPoint()), slider->thumb()->size())},
        {"window caption on the top strip", window->client(),
         QRect(caption->mapTo(window->client(), QPoint()), caption->size())},
    };
    for (const Case& c : cases) EXPECT_TRUE(drawnAtDeviceResolution(c.view, c.area)) << c.what;
}

} // namespace
} // namespace zeltra
