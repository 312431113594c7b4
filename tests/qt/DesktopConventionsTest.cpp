// What a desktop user expects of the window beyond its own texts: Qt's standard buttons in
// Chinese, the menus and pages from the keyboard, a focus that shows and that no key passes to
// a control out of sight, a port list that shows its texts, the window's icon, sharp drawing at
// twice the pixel density.
#include "QtTestApp.h"
#include "qt/BandSliderView.h"
#include "qt/ControlViews.h"
#include "qt/EqGraphView.h"
#include "qt/MainWindow.h"
#include "qt/QtDialogs.h"
#include "qt/Translations.h"
#include "qt/WindowStyle.h"
#include "sim/InProcessDevice.h"
#include "toolkit/ManualScheduler.h"
#include "toolkit/RecordingDialogs.h"
#include "toolkit/ScriptedSerialPort.h"
#include "ui/Editor.h"
#include "widgets/ucEQLine.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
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
#include <QStyleOptionComboBox>
#include <QTabBar>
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

    // A key typed on the window: it goes to an open menu, or where the focus is.
    void typeKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::activePopupWidget();
        if (!target) target = QApplication::focusWidget();
        type(target ? target : window.get(), key, modifiers);
    }

    ManualScheduler clock;
    ScriptedSerialPort port{clock};
    RecordingDialogs dialogs;
    Editor editor{Platform{clock, port, dialogs}};
    Form1& f = editor.form;
    std::unique_ptr<qt::MainWindow> window;
};

// The window in front of a processor: the in-process device at the far end of the port,
// recording every frame it takes.
class WindowOnDeviceTest : public WindowDesktopTest {
protected:
    WindowOnDeviceTest()
    {
        device.model().onReceived = [this](DeviceModel::Received kind, const Bytes& bytes) {
            if (kind == DeviceModel::Received::Frame) frames.push_back(bytes);
        };
    }

    bool online() { return clock.runUntil([this] { return f.online(); }, 20000); }

    InProcessDevice device{clock, port};
    std::vector<Bytes> frames;
};

// Alt+F and Alt+S open the menus whose captions carry no mnemonic, F10 opens the first, each
// with its first item selected, as a menu opened by its mnemonic is.
TEST_F(WindowDesktopTest, TheMenusOpenFromTheKeyboardOnTheirFirstItem)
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
        const char* selected;
    };
    const Case cases[] = {
        {"Alt+F", Qt::Key_F, Qt::AltModifier, file, "退出"},
        {"Alt+S", Qt::Key_S, Qt::AltModifier, settings, "联机"},
        {"F10", Qt::Key_F10, Qt::NoModifier, file, "退出"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        type(view("Text13"), c.key, c.modifiers);
        EXPECT_EQ(QApplication::activePopupWidget(), c.opens);
        EXPECT_EQ(bar->activeAction(), c.opens->menuAction());
        ASSERT_NE(c.opens->activeAction(), nullptr);
        EXPECT_EQ(c.opens->activeAction()->text(), q(c.selected));
        if (QWidget* popup = QApplication::activePopupWidget()) type(popup, Qt::Key_Escape);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        bar->setActiveAction(nullptr);
    }

    // Down moves on from the first item.
    type(view("Text13"), Qt::Key_S, Qt::AltModifier);
    ASSERT_EQ(QApplication::activePopupWidget(), settings);
    type(settings, Qt::Key_Down);
    EXPECT_EQ(settings->activeAction()->text(), q("脱机"));
    type(settings, Qt::Key_Escape);
    EXPECT_EQ(f.Label8.caption(), "脱 机 状 态") << "nothing chosen";
}

// Alt+S, Enter: the processor gets the connect, and the window goes online.
TEST_F(WindowOnDeviceTest, AltSThenEnterConnects)
{
    ASSERT_TRUE(activated(window.get()));
    view("Text13")->setFocus();
    typeKey(Qt::Key_S, Qt::AltModifier);
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    typeKey(Qt::Key_Return);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(f.Label8.caption(), "正在联机中.....");
    ASSERT_TRUE(online());
    ASSERT_FALSE(frames.empty());
    // The connect frame: group 1, the switch byte 127.
    ASSERT_GE(frames.front().size(), 9u);
    EXPECT_EQ(frames.front()[7], 0x01);
    EXPECT_EQ(frames.front()[8], 0x7F);
    EXPECT_EQ(f.Label8.caption(), "联 机 状 态");
}

// Ctrl+L shows the lock panel with the focus on its first box, wherever the focus was: the
// Space that follows ticks that box and leaves the input button, and the processor, as they
// were. Nothing goes to the processor before the panel's OK.
TEST_F(WindowOnDeviceTest, CtrlLThenSpaceActsOnTheLockPanelOnly)
{
    ASSERT_TRUE(activated(window.get()));
    f.mnulianji.userClick();
    ASSERT_TRUE(online());
    const DeviceState before = device.model().state();
    const std::size_t framesBefore = frames.size();

    view("Command13")->setFocus();
    typeKey(Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(view("Frame6")->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), view("Check2(0)"));
    typeKey(Qt::Key_Space);
    clock.advance(2000);

    EXPECT_EQ(view<QPushButton>("Command13")->text(), "BGM");
    EXPECT_EQ(f.Command13.caption(), "BGM");
    EXPECT_TRUE(f.Check2[0].checked()) << "the Space went to the panel's first box";
    EXPECT_EQ(frames.size(), framesBefore);
    EXPECT_TRUE(device.model().state() == before);
}

// While a panel is shown, Tab and Shift+Tab pass over the controls it covers (the music EQ's
// upper bands under the lock panel), so that no key reaches a control out of sight; once the
// panel is gone they are in the Tab order again.
TEST_F(WindowDesktopTest, TabPassesOverTheControlsAShownPanelCovers)
{
    ASSERT_TRUE(activated(window.get()));
    QWidget* client = window->client();
    QWidget* panel = view("Frame6");
    const auto area = [client](const QWidget* w) { return QRect(w->mapTo(client, QPoint(0, 0)), w->size()); };
    const auto underPanel = [&](const QWidget* w) {
        return !panel->isAncestorOf(w) && area(panel).intersects(area(w));
    };
    QWidget* coveredThumb = view<BandSliderView>("ucSlider2(10)")->thumb();
    ASSERT_TRUE(underPanel(coveredThumb));

    typeKey(Qt::Key_L, Qt::ControlModifier);
    for (const int key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        bool leftThePanel = false;
        for (int i = 0; i < 400; ++i) {
            typeKey(key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            ASSERT_FALSE(underPanel(focus))
                << focus->objectName().toStdString() << " " << focus->parentWidget()->objectName().toStdString();
            leftThePanel = leftThePanel || !panel->isAncestorOf(focus);
        }
        EXPECT_TRUE(leftThePanel);
    }

    view<QPushButton>("Command25")->click();
    ASSERT_FALSE(panel->isVisible());
    EXPECT_TRUE(coveredThumb->focusPolicy() & Qt::TabFocus);
}

// Ctrl+Tab and Ctrl+PgDn go to the next page, Ctrl+Shift+Tab and Ctrl+PgUp to the previous,
// round from the last page to the first and back, as in a tab widget, wherever the focus is.
// A focus on the page being left moves to the tab headers, and the focused slider is not
// paged by Ctrl+PgDn.
TEST_F(WindowDesktopTest, CtrlTabAndCtrlPageKeysStepThroughThePages)
{
    ASSERT_TRUE(activated(window.get()));
    QTabBar* headers = window->tabs()->tabBar();
    struct Step {
        const char* keys;
        int key;
        Qt::KeyboardModifiers modifiers;
        int page; // after the key
    };
    const Step steps[] = {
        {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, 1},
        {"Ctrl+PgDn", Qt::Key_PageDown, Qt::ControlModifier, 2},
        {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 1},
        {"Ctrl+PgUp", Qt::Key_PageUp, Qt::ControlModifier, 0},
        {"Ctrl+PgUp", Qt::Key_PageUp, Qt::ControlModifier, 4},
        {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, 0},
        {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 4},
        {"Ctrl+PgDn", Qt::Key_PageDown, Qt::ControlModifier, 0},
    };
    view("Command13")->setFocus();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.keys);
        typeKey(step.key, step.modifiers);
        EXPECT_EQ(headers->currentIndex(), step.page);
        EXPECT_EQ(f.XTab1.selected(), step.page);
        EXPECT_TRUE(window->tabs()->page(step.page)->isVisible());
    }
    EXPECT_EQ(QApplication::focusWidget(), view("Command13")) << "a focus off the pages stays";

    f.XTab1.setSelected(2);
    auto* slider = view<QSlider>("HcSlide1(0)");
    slider->setFocus();
    typeKey(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(f.XTab1.selected(), 3);
    EXPECT_EQ(f.HcSlide1[0].value(), 0);
    EXPECT_EQ(QApplication::focusWidget(), headers);

    // While a load hides the pages they stay out of reach.
    f.XTab1.setVisible(false);
    typeKey(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(f.XTab1.selected(), 3);
}

// Every control that takes the focus shows it, however the focus came (here from the code, as
// at start-up or after a click): its picture with the focus differs from its picture without.
TEST_F(WindowDesktopTest, EveryFocusedControlShowsItsFocus)
{
    ASSERT_TRUE(activated(window.get()));
    f.Frame4.setVisible(true);
    f.Frame6.setVisible(true);
    const auto pageOf = [](const QWidget* w) {
        for (const QWidget* p = w; p; p = p->parentWidget())
            if (p->objectName().startsWith(QLatin1String("page"))) return p->objectName().mid(4).toInt();
        return -1;
    };
    // The control and what lies around it: a view may mark the focus beside the control.
    const auto picture = [](QWidget* w) {
        return w->parentWidget()->grab(w->geometry().adjusted(-3, -3, 3, 3)).toImage();
    };
    QStringList kinds;
    int checked = 0;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->focusPolicy() == Qt::NoFocus || w->window() != window.get()) continue;
        const int page = pageOf(w);
        if (page >= 0) f.XTab1.setSelected(page);
        if (!w->isVisible() || !w->isEnabled()) continue; // the surround delay, the reverb EQ's REST
        const QString name = w->objectName().isEmpty()
                                 ? w->parentWidget()->objectName() + QLatin1Char('/') + w->metaObject()->className()
                                 : w->objectName();
        SCOPED_TRACE(name.toStdString());
        if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
        const QImage without = picture(w);
        w->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(w->hasFocus());
        EXPECT_NE(picture(w), without);
        kinds << QString::fromLatin1(w->metaObject()->className());
        ++checked;
    }
    kinds.removeDuplicates();
    for (const char* kind : {"QPushButton", "QCheckBox", "QRadioButton", "QListWidget", "QSlider", "QLineEdit",
                             "zeltra::qt::ComboBoxView", "QTabBar"})
        EXPECT_TRUE(kinds.contains(QString::fromLatin1(kind))) << kind;
    EXPECT_GT(checked, 200);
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

// The narrow port list: after a failed scan it shows the beginning of its message ending in
// "…", the tooltip holds the whole of it, and the drop-down shows its entries uncut.
TEST_F(WindowDesktopTest, ThePortListShowsItsTextsWholeOrElided)
{
    auto* combo = view<qt::ComboBoxView>("Combo1");
    window->show();
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = false;
    const int room =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width() - 2;

    f.Combo1.setText("请选择其他通信端口");
    const QString drawn = combo->drawnText();
    EXPECT_TRUE(drawn.endsWith(q("…"))) << drawn.toStdString();
    EXPECT_TRUE(drawn.startsWith(q("请"))) << drawn.toStdString();
    EXPECT_LE(combo->fontMetrics().horizontalAdvance(drawn), room) << "no character is cut";
    EXPECT_EQ(combo->toolTip(), q("请选择其他通信端口"));

    f.Combo1.setText("COM1");
    EXPECT_EQ(combo->drawnText(), QStringLiteral("COM1"));
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(combo->toolTip(), QStringLiteral("COM1") + q("：") + combo->itemData(0, Qt::ToolTipRole).toString());

    int widest = 0;
    for (int i = 0; i < combo->count(); ++i)
        widest = std::max(widest, combo->view()->fontMetrics().horizontalAdvance(combo->itemText(i)));
    combo->showPopup();
    EXPECT_GE(combo->view()->viewport()->width(), widest + 8) << "COM16 in full, with its margins";
    combo->hidePopup();
}

// The window carries the editor's icon, drawn from the desktop entry's picture: the dark band
// inside, clear at the rounded corner.
TEST_F(WindowDesktopTest, TheWindowCarriesItsIcon)
{
    const QIcon icon = window->windowIcon();
    ASSERT_FALSE(icon.isNull());
    const QImage picture = icon.pixmap(QSize(64, 64)).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(picture.size(), QSize(64, 64));
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
    const QColor band = picture.pixelColor(5, 40);
    EXPECT_EQ(band.alpha(), 255);
    EXPECT_LT(band.lightness(), 40);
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
