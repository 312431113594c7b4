/*
 * Builds a MainWindow over an Editor whose Platform runs on a manual scheduler, a scripted serial
 * port and recorded dialogs, then checks the window from outside through Qt's object tree. Views
 * are found by object name, with array elements named "Name(i)", and a view's page comes from its
 * nearest ancestor named "page<n>". The tests cover the fixed frame, menus and tabs, start texts
 * and placement, model changes reaching views, user actions reaching model handlers, Ctrl+L
 * routing, text fit, EQ axis labels, the splash, and rebuilding the window over the same models.
 * gtest builds a new fixture for each test, so each test starts from a fresh editor and window.
 */
#include "QtTestApp.h"
#include "qt/BandSliderView.h"
#include "qt/ControlViews.h"
#include "qt/EqGraphView.h"
#include "qt/MainWindow.h"
#include "qt/SplashView.h"
#include "toolkit/ManualScheduler.h"
#include "toolkit/RecordingDialogs.h"
#include "toolkit/ScriptedSerialPort.h"
#include "ui/Editor.h"
#include "widgets/ucEQLine.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zeltra {
namespace {

using qt::MainWindow;
using qt::px;

// Turns a UTF-8 literal into a QString; every caption with non-ASCII text is compared through it.
QString q(const char* utf8) { return QString::fromUtf8(utf8); }
// Builds the object name of an array element, e.g. ("Text7", 3) gives "Text7(3)", the form the
// window gives to indexed controls.
QString indexedName(const char* name, int i) { return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i); }

// The text a view shows, whatever its kind; nullopt for views without one.
std::optional<QString> shownText(const QWidget* w)
{
    // The casts are tried in this order: labels, then any QAbstractButton (push, check and radio
    // buttons alike), then line edits, then group box titles. Sliders, lists, combos and graphs
    // match none of them and give nullopt, so the caller skips their text check.
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
    if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
    return std::nullopt;
}

// The page a view lies on (0..4), or -1 for the window's own controls.
int pageOf(const QWidget* w)
{
    // Starts at the widget itself and walks up its parents. The first name beginning with "page"
    // gives the number after those four letters, e.g. "page3" gives 3. Reaching the top with no
    // such name gives -1.
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (p->objectName().startsWith(QLatin1String("page"))) return p->objectName().mid(4).toInt();
    return -1;
}

// Each test gets a window built over one editor, with the form reachable through f so models can
// be driven directly.
class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest()
    {
        // A QApplication must exist before any widget is made, so this runs before the window is
        // built.
        testing::ensureQtApp();
        window = std::make_unique<MainWindow>(editor, port);
    }

    // findChild returns the first child of type W with that name. A missing view records a
    // non-fatal failure that names it, and the null pointer is returned as it is.
    template <class W = QWidget> W* view(const QString& name) const
    {
        auto* w = window->findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    // Maps the view's origin into the client widget and keeps its size, so views nested in pages
    // and frames compare in one coordinate space.
    QRect inClient(const QWidget* w) const { return QRect(w->mapTo(window->client(), QPoint(0, 0)), w->size()); }
    // Page layouts are given from the tab strip's top-left corner with the tab headers included.
    // This adds px-converted offsets to that corner.
    QPoint onStrip(int x, int y) const { return window->tabs()->geometry().topLeft() + QPoint(px(x), px(y)); }

    // Members are built in declaration order: the clock before the port that takes it, the port
    // and dialogs before the editor's Platform, and the window last, over models that are already
    // complete.
    ManualScheduler clock;
    ScriptedSerialPort port{clock};
    RecordingDialogs dialogs;
    Editor editor{Platform{clock, port, dialogs}};
    // A reference into the editor's form, so setters called through f act on the same models the
    // window shows.
    Form1& f = editor.form;
    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowTest, IsTheFixedWindowWithItsMenusAndFivePages)
{
    EXPECT_EQ(window->windowTitle(), q("ZELTRA"));
    EXPECT_EQ(window->client()->size(), QSize(MainWindow::ClientWidth, MainWindow::ClientHeight));
    // Equal minimum and maximum sizes keep the window from being resized.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    // The frame is exactly the client height plus the menu bar's hinted height, so no other row
    // adds height.
    EXPECT_EQ(window->height(), MainWindow::ClientHeight + window->menuBar()->sizeHint().height());
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);

    // Flattens each top-level title followed by its items. The expected list therefore reads as a
    // first menu with one item and a second menu with two.
    QStringList menus;
    for (QAction* menu : window->menuBar()->actions()) {
        menus << menu->text();
        for (QAction* item : menu->menu()->actions()) menus << item->text();
    }
    EXPECT_EQ(menus, (QStringList{q("文件"), q("退出"), q("设置"), q("联机"), q("脱机")}));

    QTabBar* bar = window->tabs()->tabBar();
    ASSERT_EQ(bar->count(), 5);
    EXPECT_EQ(bar->tabText(0), q("音乐参数调节"));
    EXPECT_EQ(bar->tabText(4), q("超低音及音量设定"));
    EXPECT_EQ(bar->currentIndex(), 0);
    // The file buttons share the header row, right of the tab headers.
    EXPECT_LE(bar->mapTo(window->client(), QPoint(bar->width(), 0)).x(), view("Command7")->x());
    EXPECT_LE(bar->height(), px(480)) << "the headers reach into the pages' first row";
}

// Every control named in the window's layout: its page, its start text, and whether it
// shows at start. Each must lie inside the client area.
TEST_F(MainWindowTest, EveryNamedControlHasAViewWithItsStartText)
{
    // A nullopt text means the text isn't checked; shown defaults to true.
    struct Expected {
        QString name;
        int page;
        std::optional<QString> text;
        bool shown = true;
    };
    std::vector<Expected> controls = {
        {"Label10(1)", -1, q("输入口：")}, {"Command13", -1, "BGM"},     {"Label1(0)", -1, q("麦克风")},
        {"M_Vtxt", -1, "0"},               {"M_VSlide1", -1, {}},        {"Label3(0)", -1, q("音乐")},
        {"Text2", -1, "0"},                {"Yvslide1", -1, {}},         {"Label3(7)", -1, q("效果音量")},
        {"Text8(0)", -1, "0"},             {"ctSlide1(0)", -1, {}},      {"Command10", -1, q("退出")},
        {"Label10(0)", -1, "COM:"},        {"Combo1", -1, {}},           {"Command7", -1, q("保存参数到电脑")},
        {"Command8", -1, q("保存参数到设备")}, {"Command9", -1, q("从电脑中调用")}, {"Command18", -1, q("效果模式调用")},
        {"XTab1", -1, {}},                 {"Label8", -1, q("脱 机 状 态")}, {"Label9", -1, "", false},
        {"Frame4", -1, q("效果模式调用"), false}, {"Command19", -1, q("取消")},
        {"Frame6", -1, q("加锁"), false},   {"Command25", -1, q("确定")},

        {"ucEQLine2", 0, {}},   {"Command16", 0, "REST"}, {"ctSlide10(0)", 0, {}}, {"Text19(0)", 0, "20"},
        {"YpSlide1", 0, {}},    {"Text4", 0, "LR 50%"},   {"Text5", 0, "0"},       {"Command4", 0, "0"},

        {"ucEQLine1", 1, {}},    {"Command1", 1, "REST"}, {"Command3", 1, "180"}, {"Check1", 1, q(" 反馈抑制")},
        {"MdSlide1(0)", 1, {}}, {"MdTxt(0)", 1, "20"},

        {"List1", 2, {}},        {"Command5", 2, "0"},        {"Label3(22)", 2, q("回声延时")},
        {"Label3(23)", 2, q("回声速度")}, {"ctSlide1(1)", 2, {}}, {"Text8(1)", 2, q("混响 100%")},
        {"List2", 2, {}},        {"Command6", 2, "0"},        {"Command17", 2, q("回声均衡")},
        {"ucEQLine3", 2, {}},    {"ucEQLine6", 2, {}, false}, {"Command20", 2, "REST"},
        {"Command21", 2, "REST", false},

        {"Command14", 3, "0"}, {"ucEQLine4", 3, {}}, {"Command23", 3, "REST"}, {"Command15", 3, "0"},
        {"ucEQLine5", 3, {}},  {"Command24", 3, "REST"},

        {"Text12(0)", 4, "0"},   {"Text12(1)", 4, "20HZ"},   {"Text12(2)", 4, "20"}, {"Command2", 4, "0"},
        {"ucEQLine11", 4, {}},   {"Command22", 4, "REST"},   {"Text13", 4, "80"},    {"Text14", 4, "0"},
        {"Text15", 4, "80"},     {"Text16", 4, "0"},         {"Text17", 4, "0"},     {"Text21", 4, "50"},
        {"VScroll3", 4, {}},     {"Text18", 4, "1s"},        {"Command11", 4, q("自动")},
        {"Command12", 4, q("开")},
    };
    // Adds entries name(0) to name(count-1) on the given page. When texts is given it must hold at
    // least count strings, the i-th being element i's start text; otherwise no text is checked for
    // them.
    const auto indexed = [&](const char* name, int count, int page, const std::vector<const char*>& texts = {}) {
        for (int i = 0; i < count; ++i) {
            const auto text = texts.empty() ? std::optional<QString>() : q(texts[static_cast<std::size_t>(i)]);
            controls.push_back({indexedName(name, i), page, text});
        }
    };
    indexed("ucSlider2", 11, 0);
    indexed("ySlide1", 3, 0);
    indexed("Text3", 3, 0, {"0", "0", "0"});
    indexed("Ybcnd", 13, 0, {"<>", "b1", "b2", "b3", "b4", "b5", "b6", "#1", "#2", "#3", "#4", "#5", "#6"});
    indexed("ucSlider1", 13, 1);
    indexed("HcSlide1", 6, 2);
    indexed("Text7", 6, 2, {"0%", "0ms", "20HZ", "4KHZ", "0%", "0ms"});
    indexed("Label12", 4, 2, {"L", "L", "R", "R"});
    indexed("ReSlide2", 4, 2);
    indexed("Text9", 4, 2, {"0ms", "0s", "20HZ", "4KHZ"});
    indexed("ucSlider3", 3, 2);
    indexed("ucSlider7", 4, 2);
    indexed("ctSlide2", 4, 3);
    indexed("Text11", 4, 3, {"0", "0", "0", "0"});
    indexed("ucSlider4", 3, 3);
    indexed("ctSlide3", 5, 3);
    indexed("Text10", 5, 3, {"0", "0", "0", "0", "0"});
    indexed("ucSlider5", 3, 3);
    indexed("ctSlide4", 3, 4);
    indexed("ucSlider6", 5, 4);
    for (const char* name : {"ctSlide5", "ctSlide6", "ctSlide7", "ctSlide8", "ctSlide9", "ctSlide11"})
        controls.push_back({name, 4, {}});
    // The Check2 boxes and mOption buttons are the window's own controls (-1), not a page's.
    indexed("Check2", 5, -1, {"麦克风音量", "音乐音量", "效果音量", "参量均衡", "效果参数"});
    for (int i = 0; i < 8; ++i) {
        // Elements 0 to 7 read "  模式n" and elements 8 to 15 read "  效果n", with n counting from 1,
        // so mOption(9) expects "  效果2". The leading spaces are part of the expected text.
        controls.push_back({indexedName("mOption", i), -1, q("  模式") + QString::number(i + 1)});
        controls.push_back({indexedName("mOption", i + 8), -1, q("  效果") + QString::number(i + 1)});
    }
    // The surround delay is never shown.
    for (Expected& c : controls)
        if (c.name == "ctSlide3(3)" || c.name == "Text10(3)") c.shown = false;

    // The client's own rect has its origin at 0,0, the same space inClient maps into.
    const QRect client = window->client()->rect();
    for (const Expected& c : controls) {
        SCOPED_TRACE(c.name.toStdString());
        const QWidget* w = window->findChild<QWidget*>(c.name);
        // ASSERT returns from the whole test body, so the first missing name ends the test there.
        ASSERT_NE(w, nullptr);
        // Requires names to be unique across the window, so findChild by name elsewhere picks out
        // the intended view.
        EXPECT_EQ(window->findChildren<QWidget*>(c.name).size(), 1);
        EXPECT_EQ(pageOf(w), c.page);
        if (c.text) {
            EXPECT_EQ(shownText(w), c.text);
        }
        // Shown on its page (or panel), whichever page is current.
        EXPECT_EQ(w->isVisibleTo(w->parentWidget()), c.shown);
        // contains needs the whole rectangle inside the client. On failure the view's origin is
        // printed.
        EXPECT_TRUE(client.contains(inClient(w))) << inClient(w).x() << "," << inClient(w).y();
    }
}

TEST_F(MainWindowTest, ViewsSitAtTheirPositionsOnTheWindowAndOnTheStrip)
{
    EXPECT_EQ(inClient(view("Command13")), QRect(px(720), px(120), px(735), px(255)));
    EXPECT_EQ(inClient(view("M_VSlide1")), QRect(px(3120), px(105), px(2295), px(495)));
    EXPECT_EQ(inClient(view("Command10")).topLeft(), QPoint(px(13320), px(120)));
    EXPECT_EQ(inClient(view("XTab1")), QRect(px(120), px(840), px(14175), px(7095)));
    EXPECT_EQ(inClient(view("Label8")).topLeft(), QPoint(px(120), px(8040)));
    EXPECT_EQ(inClient(view("Frame6")), QRect(px(10680), px(1320), px(3615), px(3015)));
    // Page positions count from the strip's corner, tab headers included.
    EXPECT_EQ(inClient(view("HcSlide1(3)")).topLeft(), onStrip(6000, 1200));
    // Columns of ucSlider2 step 804 units apart, so column 10 starts at 5280 + 8040 = 13320 before
    // px converts it.
    EXPECT_EQ(inClient(view("ucSlider2(10)")), QRect(onStrip(5280 + 10 * 804, 840), QSize(px(735), px(3615))));
    EXPECT_EQ(inClient(view("ucEQLine11")).topLeft(), onStrip(120, 4440));
    // In a frame on a page, from the frame's corner.
    EXPECT_EQ(inClient(view("Text8(1)")).topLeft(), onStrip(120 + 4800, 3240 + 600));
    EXPECT_EQ(inClient(view("ctSlide11")).topLeft(), onStrip(7920 + 2160, 480 + 4800));
    // The echo and reverb graphs share one place, each REST button on its graph.
    EXPECT_EQ(view("ucEQLine3")->geometry(), view("ucEQLine6")->geometry());
    EXPECT_TRUE(view("ucEQLine3")->geometry().contains(view("Command20")->geometry()));
    EXPECT_EQ(view("Command20")->geometry(), view("Command21")->geometry());
    // A vertical slider is upright, the others lie flat.
    EXPECT_EQ(view<QSlider>("ReSlide2(1)")->orientation(), Qt::Vertical);
    EXPECT_EQ(view<QSlider>("ySlide1(2)")->orientation(), Qt::Horizontal);
}

TEST_F(MainWindowTest, ModelChangesShowInTheirViews)
{
    // No event loop runs between the setter and the check, so the model's change must reach its
    // view at once.
    f.Label8.setCaption("联 机 状 态");
    EXPECT_EQ(view<QLabel>("Label8")->text(), q("联 机 状 态"));
    f.Label9.setCaption("正在加载音乐数据......");
    f.Label9.setVisible(true);
    f.XTab1.setVisible(false);
    EXPECT_TRUE(view("Label9")->isVisibleTo(window->client()));
    EXPECT_FALSE(view("XTab1")->isVisibleTo(window->client()));
    // The whole progress text shows.
    EXPECT_GE(view("Label9")->width(), view("Label9")->fontMetrics().horizontalAdvance(q("正在加载音乐数据......")));

    auto* highCut = view<QSlider>("HcSlide1(3)");
    f.HcSlide1[3].setValue(450);
    f.Text7[3].setText("4.5KHZ");
    EXPECT_EQ(highCut->value(), 450);
    EXPECT_EQ(view<QLineEdit>("Text7(3)")->text(), "4.5KHZ");
    f.M_VSlide1.setMax(62);
    EXPECT_EQ(view<QSlider>("M_VSlide1")->maximum(), 62);
    f.HcSlide1[4].setEnabled(false);
    EXPECT_FALSE(view("HcSlide1(4)")->isEnabled());
    f.Label12[0].setVisible(false);
    EXPECT_FALSE(view("Label12(0)")->isVisibleTo(view("Label12(0)")->parentWidget()));
    f.Label3[22].setEnabled(false);
    EXPECT_FALSE(view("Label3(22)")->isEnabled());

    f.Command17.setCaption("混响均衡");
    f.ucEQLine3.setVisible(false);
    f.ucEQLine6.setVisible(true);
    EXPECT_EQ(view<QPushButton>("Command17")->text(), q("混响均衡"));
    // isVisibleTo is measured against page 2, so the result reflects the graphs' own flags even
    // though page 0 is the current tab.
    EXPECT_FALSE(view("ucEQLine3")->isVisibleTo(window->tabs()->page(2)));
    EXPECT_TRUE(view("ucEQLine6")->isVisibleTo(window->tabs()->page(2)));

    f.List1.setSelectedIndex(2);
    EXPECT_EQ(view<QListWidget>("List1")->currentRow(), 2);
    EXPECT_TRUE(view<QListWidget>("List1")->item(2)->isSelected());
    // An index of -1 clears the list's selection entirely.
    f.List1.setSelectedIndex(-1);
    EXPECT_TRUE(view<QListWidget>("List1")->selectedItems().isEmpty());
    f.Check2[3].setChecked(true);
    EXPECT_TRUE(view<QCheckBox>("Check2(3)")->isChecked());
    // Choosing mOption(9) through its model must leave mOption(8) unchecked in the view.
    f.mOption[9].setSelected(true);
    EXPECT_TRUE(view<QRadioButton>("mOption(9)")->isChecked());
    EXPECT_FALSE(view<QRadioButton>("mOption(8)")->isChecked());

    // Selecting a tab through the model switches the tab bar and hides the page that was current.
    f.XTab1.setSelected(3);
    EXPECT_EQ(window->tabs()->tabBar()->currentIndex(), 3);
    EXPECT_TRUE(window->tabs()->page(3)->isVisibleTo(window->tabs()));
    EXPECT_FALSE(window->tabs()->page(0)->isVisibleTo(window->tabs()));

    // A panel shown by its model comes in front of the other.
    const auto front = [this] {
        QWidget* top = nullptr;
        for (QObject* child : window->client()->children())
            if (child == view("Frame4") || child == view("Frame6")) top = static_cast<QWidget*>(child);
        return top;
    };
    // Both panels are shown first, so only the bringToFront calls decide which one is in front.
    f.Frame6.setVisible(true);
    f.Frame4.setVisible(true);
    f.Frame4.bringToFront();
    EXPECT_EQ(front(), view("Frame4"));
    f.Frame6.bringToFront();
    EXPECT_EQ(front(), view("Frame6"));
    EXPECT_TRUE(view("Frame6")->isVisibleTo(window->client()));
}

TEST_F(MainWindowTest, UserActionsOnViewsReachTheirModels)
{
    // Every handler in this test is count, so each check reads a running total across all the
    // steps.
    int handled = 0;
    const auto count = [&handled] { ++handled; };

    f.HcSlide1[2].onChange = count;
    // One single step from the start value brings the model to 1 and calls its onChange once.
    view<QSlider>("HcSlide1(2)")->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(f.HcSlide1[2].value(), 1);
    EXPECT_EQ(handled, 1);

    f.Command13.onClick = count;
    view<QPushButton>("Command13")->click();
    EXPECT_EQ(handled, 2);

    // A click on an entry chooses it; the focus alone chooses nothing.
    f.List2.onClick = count;
    auto* list = view<QListWidget>("List2");
    // A focus event alone must leave the selection at -1.
    QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(list, &focus);
    EXPECT_EQ(f.List2.selectedIndex(), -1);
    // The press goes to the viewport, where a list view receives its mouse events. It is aimed at
    // the centre of entry 3. A press alone, with no release, already chooses the entry.
    const QPoint entry = list->visualItemRect(list->item(3)).center();
    QMouseEvent press(QEvent::MouseButtonPress, entry, list->viewport()->mapToGlobal(entry), Qt::LeftButton,
                      Qt::LeftButton, {});
    QApplication::sendEvent(list->viewport(), &press);
    EXPECT_EQ(f.List2.selectedIndex(), 3);
    EXPECT_EQ(handled, 3);

    f.Check2[0].onClick = count;
    view<QCheckBox>("Check2(0)")->click();
    EXPECT_TRUE(f.Check2[0].checked());
    EXPECT_TRUE(view<QCheckBox>("Check2(0)")->isChecked());
    EXPECT_EQ(handled, 4);

    // An option button stays chosen when clicked again; the selection is the model's.
    f.mOption[2].onClick = count;
    view<QRadioButton>("mOption(2)")->click();
    view<QRadioButton>("mOption(2)")->click();
    EXPECT_TRUE(f.mOption[2].selected());
    EXPECT_TRUE(view<QRadioButton>("mOption(2)")->isChecked());
    // Every click calls onClick, even on an already chosen option, so two clicks take the total
    // from 4 to 6.
    EXPECT_EQ(handled, 6);

    // The up arrow raises the switching time; at the top end it does nothing.
    f.VScroll3.onChange = count;
    auto* upDown = view<qt::UpDownView>("VScroll3");
    upDown->upButton()->click();
    // Each arrow moves the value by one: 1 to 2, then back to 1.
    EXPECT_EQ(f.VScroll3.value(), 2);
    upDown->downButton()->click();
    EXPECT_EQ(f.VScroll3.value(), 1);
    // The up and down clicks each called onChange, taking the total from 6 to 8.
    EXPECT_EQ(handled, 8);
    // Setting the value through the model calls no onChange: the total stays at 8.
    f.VScroll3.setValue(8);
    upDown->upButton()->click();
    EXPECT_EQ(f.VScroll3.value(), 8);
    EXPECT_EQ(handled, 8);

    f.Combo1.onClick = count;
    // The signal is emitted directly, as if the user picked entry 2, which reads COM3.
    emit view<QComboBox>("Combo1")->activated(2);
    EXPECT_EQ(f.Combo1.text(), "COM3");
    EXPECT_EQ(handled, 9);

    f.mnutuoji.setEnabled(true);
    f.mnutuoji.onClick = count;
    // Menu 1, item 1 is the second item of the second menu.
    window->menuBar()->actions().at(1)->menu()->actions().at(1)->trigger();
    EXPECT_EQ(handled, 10);

    window->tabs()->tabBar()->setCurrentIndex(4);
    // A tab chosen on the bar is written back to the model's selected index.
    EXPECT_EQ(f.XTab1.selected(), 4);
    EXPECT_TRUE(window->tabs()->page(4)->isVisibleTo(window->tabs()));
}

// Counts the key presses that reach a control.
class KeySpy : public QObject {
public:
    int presses = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) ++presses;
        return false;
    }
};

TEST_F(MainWindowTest, CtrlLShowsTheLockPanelBeforeTheFocusedControlSeesTheKey)
{
    QWidget* focused = view("Text13");
    KeySpy spy;
    focused->installEventFilter(&spy);
    // sendEvent delivers the key straight to Text13. Ctrl+L must be caught before the control's
    // own event filters run: the spy stays at 3 when it arrives.
    const auto type = [focused](int key, Qt::KeyboardModifiers mods) {
        QKeyEvent e(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(focused, &e);
    };
    // Any other key goes to the control as usual and shows nothing.
    type(Qt::Key_L, Qt::NoModifier);
    // Extra modifiers, or Ctrl with another letter, count as other keys; only Ctrl alone with L
    // opens the panel.
    type(Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    type(Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(spy.presses, 3);
    EXPECT_FALSE(f.Frame6.visible());

    type(Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(spy.presses, 3);
    EXPECT_TRUE(f.Frame6.visible());
    EXPECT_TRUE(view("Frame6")->isVisibleTo(window->client()));
}

// Our fonts must not cut texts: each button's and value box's text fits inside it, also
// at the longest texts the models give them.
TEST_F(MainWindowTest, TextsFitTheirViews)
{
    // These set the longest texts the models give each view, so the checks below run at the widest
    // case.
    f.Text7[3].setText("17.95KHZ");
    f.Text9[2].setText("1001HZ");
    f.Text8[1].setText("回声+混响");
    f.Text4.setText("L 100%");
    f.Text12[1].setText("390HZ");
    f.Command17.setCaption("混响均衡");
    f.Command11.setCaption("手动");
    f.Command13.setCaption("AUX");
    for (Button* phase : {&f.Command2, &f.Command4, &f.Command5, &f.Command6, &f.Command14, &f.Command15})
        phase->setCaption("180");

    for (const QPushButton* b : window->findChildren<QPushButton*>()) {
        // Only named buttons are checked, since names tie views to the window's controls.
        if (b->objectName().isEmpty()) continue;
        SCOPED_TRACE(b->objectName().toStdString());
        QStyleOptionButton option;
        option.initFrom(b);
        option.rect = b->rect();
        // The style's contents rectangle excludes the button's frame and margins; the text must
        // fit inside it, not just inside the button.
        const QRect room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &option, b);
        EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()), room.width());
    }
    for (const QLineEdit* e : window->findChildren<QLineEdit*>()) {
        if (e->objectName().isEmpty()) continue;
        SCOPED_TRACE(e->objectName().toStdString());
        // One pixel of border and the line edit's margin of 2 at each side.
        EXPECT_LE(e->fontMetrics().horizontalAdvance(e->text()), e->width() - 6);
    }
    for (const QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        // Only check boxes and radio buttons are kept. Their size hint covers the indicator, its
        // spacing and the text.
        if (!qobject_cast<const QCheckBox*>(b) && !qobject_cast<const QRadioButton*>(b)) continue;
        SCOPED_TRACE(b->objectName().toStdString());
        EXPECT_LE(b->sizeHint().width(), b->width());
    }
    for (const QListWidget* l : window->findChildren<QListWidget*>()) {
        SCOPED_TRACE(l->objectName().toStdString());
        // Entries are laid from the top down, so if the last one lies inside the viewport, every
        // one does.
        const QListWidgetItem* last = l->item(l->count() - 1);
        EXPECT_TRUE(l->viewport()->rect().contains(l->visualItemRect(last))) << "every entry shows without scrolling";
        for (int i = 0; i < l->count(); ++i)
            EXPECT_LE(l->fontMetrics().horizontalAdvance(l->item(i)->text()), l->viewport()->width());
    }
}

// The axis labels of every EQ graph keep their texts and places (each frequency label centred
// on its frequency under the plot, each gain label ending 2 pixels left of the plot on its
// row) and meet neither one another nor the REST button laid on the graph; only their font may
// be smaller than the window's. A label the button covers at any size is left out.
TEST_F(MainWindowTest, EqAxisLabelsMeetNoNeighbour)
{
    // Each graph is paired with the REST button laid over it.
    const std::pair<const char*, const char*> graphs[] = {
        {"ucEQLine2", "Command16"}, {"ucEQLine1", "Command1"},  {"ucEQLine3", "Command20"},  {"ucEQLine6", "Command21"},
        {"ucEQLine4", "Command23"}, {"ucEQLine5", "Command24"}, {"ucEQLine11", "Command22"},
    };
    const std::pair<double, const char*> frequencies[] = {
        {20, "20Hz"},   {50, "50Hz"},   {100, "100Hz"}, {200, "200Hz"},   {500, "500Hz"},
        {1000, "1kHz"}, {2000, "2kHz"}, {5000, "5kHz"}, {10000, "10kHz"}, {20000, "20kHz"},
    };
    const std::pair<double, const char*> gains[] = {{12, "+12dB"}, {8, "+8dB"},  {4, "+4dB"},   {0, "0dB"},
                                                    {-4, "-4dB"},  {-8, "-8dB"}, {-12, "-12dB"}};
    // Growing a by one pixel on each side means boxes less than a pixel apart count as meeting,
    // not only overlapping ones.
    const auto meet = [](const QRectF& a, const QRectF& b) { return a.adjusted(-1, -1, 1, 1).intersects(b); };
    for (const auto& [graphName, restName] : graphs) {
        SCOPED_TRACE(graphName);
        auto* graph = view<EqGraphView>(graphName);
        // The button's geometry is in its parent's space. Subtracting the graph's position moves
        // it into the graph's space, where the labels are measured.
        const QRectF rest = QRectF(view(restName)->geometry().translated(-graph->pos()));
        const ucEQLine& model = graph->model();
        const QFontMetricsF metrics(graph->labelFont());
        // The axis-label font may be smaller than the number font but never larger, in pixels.
        EXPECT_LE(QFontInfo(graph->labelFont()).pixelSize(), QFontInfo(graph->numberFont()).pixelSize());

        std::vector<std::pair<std::string, QRectF>> shown;
        // Checks the caption and top-left corner to 0.01 px. A label past the graph's right edge
        // is then ignored. A shown label joins the overlap check, and a hidden one must have its
        // anchor under the button.
        const auto place = [&](const EqLabel& label, const char* caption, const QRectF& box, QPointF anchor) {
            SCOPED_TRACE(caption);
            EXPECT_EQ(label.Caption, caption);
            EXPECT_NEAR(label.Left, box.left(), 0.01);
            EXPECT_NEAR(label.Top, box.top(), 0.01);
            if (box.left() >= graph->width()) return; // beyond the low-range graph's edge: not seen
            if (graph->axisLabelShown(label))
                shown.emplace_back(caption, box);
            else
                EXPECT_TRUE(rest.contains(anchor)) << "left out, yet clear of the button";
        };
        for (std::size_t i = 0; i < std::size(frequencies); ++i) {
            const auto& [hz, caption] = frequencies[i];
            // A frequency label is centred on its column and starts 3 px below the plot's bottom
            // edge. Its anchor is 1 px below that top, on the centre line.
            const double centre = ucEQLine::PlotLeft + model.curve().FreqToX(hz);
            const double width = metrics.horizontalAdvance(q(caption));
            const double top = ucEQLine::PlotTop + model.plotHeight() + 3;
            place(model.lblF()[i], caption, QRectF(centre - width / 2, top, width, metrics.height()),
                  QPointF(centre, top + 1));
        }
        for (std::size_t i = 0; i < std::size(gains); ++i) {
            const auto& [db, caption] = gains[i];
            // A gain label ends 2 px left of the plot and is centred on its gain's row. For width
            // w and height h, its box starts at (PlotLeft - 2 - w, row - h/2), and its anchor sits
            // 1 px inside its right end.
            const double right = ucEQLine::PlotLeft - 2;
            const double middle = ucEQLine::PlotTop + model.curve().GainToY(db);
            const double width = metrics.horizontalAdvance(q(caption));
            const QRectF box(right - width, middle - metrics.height() / 2, width, metrics.height());
            place(model.lblDB()[i], caption, box, QPointF(right - 1, middle));
        }
        // Each pair of shown labels is compared once, and each label also against the button.
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_FALSE(meet(shown[i].second, rest)) << shown[i].first << " meets " << restName;
            for (std::size_t j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(meet(shown[i].second, shown[j].second)) << shown[i].first << " meets " << shown[j].first;
        }
    }
}

// "输入口：" and "COM:" keep their places at the window's left edge, close before the input
// button and the port list: their strokes lie whole inside the window and clear of those.
TEST_F(MainWindowTest, TopStripCaptionsAreWhole)
{
    struct Case {
        const char* caption;
        const char* next;
        QPoint at;
    };
    const Case cases[] = {
        {"Label10(1)", "Command13", QPoint(0, px(120))},
        {"Label10(0)", "Combo1", QPoint(0, px(480))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        auto* label = view<QLabel>(c.caption);
        const QRect placed = inClient(label);
        EXPECT_EQ(placed.topLeft(), c.at);
        const QFontMetrics metrics(label->font());
        EXPECT_GE(label->contentsRect().height(), metrics.height());
        // The pen starts where the label's contents begin in the client.
        const int pen = placed.left() + label->contentsRect().left();
        // tightBoundingRect gives the ink's extent from the pen origin. Only x is shifted, since
        // only horizontal limits are checked.
        const QRect ink = metrics.tightBoundingRect(label->text()).translated(pen, 0);
        // An ink left of at least 1 keeps column 0, the window's edge, free of strokes.
        EXPECT_GE(ink.left(), 1) << "a stroke on the window's edge";
        EXPECT_LT(ink.right(), placed.right() + 1) << "cut by the caption's own width";
        // ink.right() + 1 < next.left means at least one empty column separates the last stroke
        // from the next view.
        EXPECT_LT(ink.right() + 1, inClient(view(c.next)).left()) << "touching " << c.next;
    }
}

// The splash: 312 x 206 on blue-violet, its one line in red bold italic 12 point, whole.
TEST_F(MainWindowTest, SplashShowsItsLineInItsColoursAndSize)
{
    // The splash is a child of the window and follows its model: showing the model shows the view.
    qt::SplashView splash(f.splash, window.get());
    f.splash.setVisible(true);
    EXPECT_TRUE(splash.isVisible());
    EXPECT_EQ(splash.size(), QSize(312, 206));
    EXPECT_EQ(splash.palette().color(QPalette::Window), QColor(90, 75, 226));
    EXPECT_TRUE(splash.autoFillBackground());
    const auto labels = splash.findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    const QLabel* line = labels.front();
    EXPECT_EQ(line->text(), q("请稍后,正在初始化界面......"));
    EXPECT_EQ(line->pos(), QPoint(px(720), px(1320)));
    EXPECT_EQ(line->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_TRUE(line->font().bold());
    EXPECT_TRUE(line->font().italic());
    EXPECT_EQ(line->font().pointSizeF(), 12);
    EXPECT_TRUE(splash.rect().contains(line->geometry()));
    EXPECT_LE(line->fontMetrics().horizontalAdvance(line->text()), line->width());
}

// The models outlive the views: a window closed and built again over the same editor
// shows the models as they are and follows them, while the first window's views are gone.
TEST_F(MainWindowTest, AWindowBuiltAgainFollowsTheModelsAfterTheFirstIsGone)
{
    // The window is destroyed first, and the model changes below happen while no view exists.
    window.reset();
    f.Label8.setCaption("联 机 状 态");
    f.HcSlide1[0].setValue(30);
    f.Frame6.bringToFront();

    // The new window must read the models' current state when it is built.
    window = std::make_unique<MainWindow>(editor, port);
    EXPECT_EQ(view<QLabel>("Label8")->text(), q("联 机 状 态"));
    EXPECT_EQ(view<QSlider>("HcSlide1(0)")->value(), 30);
    // Changes made after the rebuild must also reach the new window's views.
    f.List1.setSelectedIndex(1);
    f.ucEQLine6.setVisible(true);
    EXPECT_EQ(view<QListWidget>("List1")->currentRow(), 1);
    EXPECT_TRUE(view("ucEQLine6")->isVisibleTo(window->tabs()->page(2)));
}

} // namespace
} // namespace zeltra
