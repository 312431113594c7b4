#include "qt/MainWindow.h"

#include "qt/ControlViews.h"
#include "qt/WindowPages.h"
#include "toolkit/SerialPort.h"
#include "ui/Editor.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QSlider>
#include <QStyle>
#include <QTabBar>

#include <algorithm>

namespace zeltra::qt {

namespace {

// The window's background: the top strip on a dark band, the light grey of the window, and
// a lighter status band under the tab strip. The top band carries both the cyan master-volume
// captions and the red "输入口：" and "COM:"; red is the darker of the two, and holds 3:1
// against the band only where the band is close to black, so it stays that dark from top to
// bottom. The status line is red or green, which the lighter band sets off better than the grey.
class ClientArea : public QWidget {
public:
    using QWidget::QWidget;
    static constexpr int BandHeight = 56; // down to the tab strip
    static constexpr int StatusTop = px(840 + 7095); // the tab strip's bottom edge

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(224, 224, 224));
        QLinearGradient band(0, 0, 0, BandHeight);
        band.setColorAt(0, QColor(30, 34, 46));
        band.setColorAt(1, QColor(18, 20, 28));
        p.fillRect(QRect(0, 0, width(), BandHeight), band);
        p.fillRect(QRect(0, StatusTop, width(), height() - StatusTop), QColor(250, 250, 250));
    }
};

void setTextColor(QWidget* w, const QColor& c)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::ButtonText, c);
    pal.setColor(QPalette::WindowText, c);
    w->setPalette(pal);
}

} // namespace

MainWindow::MainWindow(Editor& editor, SerialPort& port, QWidget* parent) : QMainWindow(parent), editor_(editor)
{
    Form1& f = editor.form;
    setWindowTitle(QString::fromUtf8(Form1::Caption));
    // The icon's pictures at the sizes a desktop asks for (tools/icons.sh draws them).
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/zeltra-editor-%1.png").arg(size), QSize(size, size));
    setWindowIcon(icon);
    editor.requestClose = [this] { close(); };
    const WindowFonts fonts = WindowFonts::choose();
    setFont(fonts.ui);

    QMenu* file = menuBar()->addMenu(QString::fromUtf8("文件"));
    file->setObjectName(QStringLiteral("mnufile"));
    bind(file->addAction(QString()), f.mnuexit);
    QMenu* settings = menuBar()->addMenu(QString::fromUtf8("设置"));
    settings->setObjectName(QStringLiteral("mnusettings"));
    bind(settings->addAction(QString()), f.mnulianji);
    bind(settings->addAction(QString()), f.mnutuoji);
    bindMenuKeys(file, settings);

    client_ = new ClientArea(this);
    client_->setObjectName(QStringLiteral("client"));
    client_->setFixedSize(ClientWidth, ClientHeight);
    setCentralWidget(client_);

    // The tab strip first: the file buttons on its header row, the panels and the progress
    // text lie above it.
    tabs_ = new TabStripView(client_);
    tabs_->setObjectName(QStringLiteral("XTab1"));
    tabs_->setGeometry(px(120), px(840), px(14175), px(7095));
    tabFont_ = fonts.ui;
    using Builder = void (*)(Placer&, Form1&);
    const Builder builders[] = {buildMusicPage, buildMicrophonePage, buildEffectsPage, buildSurroundPage,
                                buildSubwooferPage};
    for (std::size_t i = 0; i < f.XTab1.captions().size(); ++i) {
        QWidget* page = tabs_->addPage(text(f.XTab1.captions()[i]));
        page->setObjectName(QStringLiteral("page%1").arg(i));
        Placer placer(page, fonts);
        if (i < std::size(builders)) builders[i](placer, f);
    }
    fitTabHeaders();
    bind(tabs_, f.XTab1);

    buildTopStrip(fonts, port);

    // Both in their models' colours: the status line red offline and green online.
    Placer window(client_, fonts);
    window.label(f.Label8, QStringLiteral("Label8"), 120, 8040, std::nullopt, &fonts.status);
    window.label(f.Label9, QStringLiteral("Label9"), 6000, 3960, std::nullopt, &fonts.status);

    buildModePanel(fonts);
    buildLockPanel(fonts);
    const std::pair<Frame*, const char*> panels[] = {{&f.Frame4, "Frame4"}, {&f.Frame6, "Frame6"}};
    for (const auto& [panel, name] : panels) {
        panels_.emplace_back(panel, findChild<QWidget*>(QString::fromLatin1(name)));
        // The models outlive the window.
        panel->subscribe([window = QPointer<MainWindow>(this)] {
            if (window) window->keepTabOffCoveredControls();
        });
    }
    keepTabOffCoveredControls();

    // Key preview: the window sees key presses before the control that has the focus.
    qApp->installEventFilter(this);

    // The window is as large as its client area and the menu bar; it does not resize.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(ClientWidth, ClientHeight + menuBar()->sizeHint().height());
    if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}

// The menus' captions carry no mnemonic ("文件", not "文件(&F)"), so the keys that open them
// are our own: Alt+F and Alt+S by the menus' English names, and F10, which opens the first
// menu as desktop programs on Linux do. Alt alone is the style's (see createWindowStyle).
void MainWindow::bindMenuKeys(QMenu* file, QMenu* settings)
{
    const std::pair<QKeySequence, QMenu*> keys[] = {
        {QKeySequence(Qt::ALT | Qt::Key_F), file},
        {QKeySequence(Qt::ALT | Qt::Key_S), settings},
        {QKeySequence(Qt::Key_F10), file},
    };
    for (const auto& [key, menu] : keys) {
        auto* shortcut = new QShortcut(key, this);
        connect(shortcut, &QShortcut::activated, this, [this, menu = menu] { openMenu(menu); });
    }
}

// As a menu opened by its mnemonic: the first item that can be chosen is selected, so that
// Enter chooses it and the arrow keys move on from it.
void MainWindow::openMenu(QMenu* menu)
{
    menuBar()->setActiveAction(menu->menuAction());
    const bool disabledSelectable = menu->style()->styleHint(QStyle::SH_Menu_AllowActiveAndDisabled, nullptr, menu);
    for (QAction* item : menu->actions()) {
        if (item->isVisible() && !item->isSeparator() && (item->isEnabled() || disabledSelectable)) {
            menu->setActiveAction(item);
            break;
        }
    }
}

// The five tab headers leave the header row right of them to the file buttons, in any style.
void MainWindow::fitTabHeaders()
{
    QTabBar* bar = tabs_->tabBar();
    const int room = px(7440 - 120) - 4;
    QFont font = tabFont_;
    bar->setFont(font);
    while (bar->sizeHint().width() > room && font.pointSizeF() > 7) {
        font.setPointSizeF(font.pointSizeF() - 0.5);
        bar->setFont(font);
    }
    bar->resize(bar->sizeHint());
    tabs_->update();
}

void MainWindow::changeEvent(QEvent* event)
{
    // The look is chosen at the end of start-up, after the window is built; the headers
    // are measured again once every widget has taken the new style.
    if (event->type() == QEvent::StyleChange && tabs_)
        QMetaObject::invokeMethod(this, [this] { fitTabHeaders(); }, Qt::QueuedConnection);
    QMainWindow::changeEvent(event);
}

void MainWindow::buildTopStrip(const WindowFonts& fonts, SerialPort& port)
{
    Form1& f = editor_.form;
    QWidget* client = client_;
    Placer strip(client, fonts);
    strip.caption(0, 120, "输入口：", palette::Warning, 720)->setObjectName(QStringLiteral("Label10(1)"));
    QPushButton* input = strip.button(f.Command13, QStringLiteral("Command13"), 720, 120, 735, 255, "AUX");
    input->setToolTip(QString::fromUtf8("音乐输入选择"));

    const auto master = [&](const char* name, int x, const char* caption) {
        QLabel* label = strip.caption(x, 120, caption, palette::Master);
        label->setObjectName(QString::fromUtf8(name));
        label->setFont(fonts.master);
        label->adjustSize();
    };
    master("Label1(0)", 2040, "麦克风");
    strip.valueBox(f.M_Vtxt, QStringLiteral("M_Vtxt"), 2160, 360, 615, 270, "80");
    strip.hslider(f.M_VSlide1, QStringLiteral("M_VSlide1"), 3120, 105, 2295, 495);
    master("Label3(0)", 5760, "音乐");
    strip.valueBox(f.Text2, QStringLiteral("Text2"), 5760, 360, 615, 270, "80");
    strip.hslider(f.Yvslide1, QStringLiteral("Yvslide1"), 6720, 120, 2295, 495);
    master("Label3(7)", 9240, "效果音量");
    strip.valueBox(f.Text8[0], controlName("Text8", 0), 9360, 360, 615, 270, "50");
    strip.hslider(f.ctSlide1[0], controlName("ctSlide1", 0), 10320, 120, 2295, 495);

    QPushButton* exit = strip.button(f.Command10, QStringLiteral("Command10"), 13320, 120, 855, 375);
    setTextColor(exit, palette::Warning);

    strip.caption(0, 480, "COM:", palette::Warning, 360)->setObjectName(QStringLiteral("Label10(0)"));
    auto* combo = new ComboBoxView(client);
    combo->setObjectName(QStringLiteral("Combo1"));
    combo->setGeometry(px(360), px(480), px(975), px(300));
    bind(combo, f.Combo1, [&port](int index) {
        const std::string device = port.deviceFor(index + 1);
        return device.empty() ? QString::fromUtf8("(无设备)") : text(device);
    });

    // On the tab strip's header row, right of the tab headers.
    strip.button(f.Command7, QStringLiteral("Command7"), 7440, 840, 1455, 375);
    strip.button(f.Command8, QStringLiteral("Command8"), 9240, 840, 1455, 375);
    strip.button(f.Command9, QStringLiteral("Command9"), 11040, 840, 1455, 375);
    strip.button(f.Command18, QStringLiteral("Command18"), 12840, 840, 1335, 375);
}

void MainWindow::buildModePanel(const WindowFonts& fonts)
{
    Form1& f = editor_.form;
    QWidget* client = client_;
    Placer window(client, fonts);
    QGroupBox* panel = window.frame(&f.Frame4, QStringLiteral("Frame4"), text(f.Frame4.caption()), 4560, 2880, 6495,
                                    3255, QColor(240, 240, 240));

    // Two groups of eight, each in two columns of four.
    const auto group = [&](const char* heading, int x, std::size_t first) {
        Placer outer(panel, fonts);
        QGroupBox* box = outer.frame(nullptr, QString(), QString::fromUtf8(heading), x, 300, 3000, 2280);
        for (std::size_t k = 0; k < 8; ++k) {
            auto* option = new QRadioButton(box);
            const int index = static_cast<int>(first + k);
            option->setObjectName(controlName("mOption", index));
            option->setGeometry(px(240 + static_cast<int>(k / 4) * 1380), px(480 + static_cast<int>(k % 4) * 420),
                                px(1260), px(330));
            bind(option, f.mOption[first + k]);
        }
    };
    group("预置效果模式", 180, 8);
    group("自定义效果模式", 3315, 0);
    Placer inside(panel, fonts);
    inside.button(f.Command19, QStringLiteral("Command19"), 5460, 2760, 855, 375);
}

void MainWindow::buildLockPanel(const WindowFonts& fonts)
{
    Form1& f = editor_.form;
    QWidget* client = client_;
    Placer window(client, fonts);
    QGroupBox* panel = window.frame(&f.Frame6, QStringLiteral("Frame6"), text(f.Frame6.caption()), 10680, 1320, 3615,
                                    3015, QColor(240, 240, 240));

    Placer inside(panel, fonts);
    for (std::size_t i = 0; i < f.Check2.size(); ++i) {
        // A row of 180 twips is too low for our font: the box keeps its row's middle.
        const int y = 240 + 480 * static_cast<int>(i);
        QCheckBox* box = inside.checkBox(f.Check2[i], controlName("Check2", static_cast<int>(i)), 600, y - 60, 1635, 300);
        // The box right of its caption.
        box->setLayoutDirection(Qt::RightToLeft);
    }
    auto* line = new QFrame(panel);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(4, px(2520), panel->width() - 8, 2);
    inside.button(f.Command25, QStringLiteral("Command25"), 2520, 2640, 855, 255);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const auto mods = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier);
        if (key->key() == Qt::Key_L && mods == Qt::ControlModifier) {
            showLockPanel();
            return true;
        }
        // Ctrl+Shift+Tab arrives as Backtab on most platforms, as Tab with Shift on some.
        const bool back = key->key() == Qt::Key_Backtab || mods.testFlag(Qt::ShiftModifier);
        const bool tab = (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
                         (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier));
        if (tab) return stepPage(back ? -1 : 1);
        if ((key->key() == Qt::Key_PageDown || key->key() == Qt::Key_PageUp) && mods == Qt::ControlModifier)
            return stepPage(key->key() == Qt::Key_PageDown ? 1 : -1);
    }
    return QMainWindow::eventFilter(watched, event);
}

// The key that shows the panel moves the focus into it: the next key (Space, an arrow) acts on
// the panel in front of the user, never on the control that had the focus before.
void MainWindow::showLockPanel()
{
    editor_.panelLock.showPanel();
    if (auto* first = findChild<QWidget*>(controlName("Check2", 0))) first->setFocus(Qt::ShortcutFocusReason);
}

// Tab and Shift+Tab pass over the controls a shown panel covers, so that no key reaches a
// control out of sight; they take them again once the panel is gone.
void MainWindow::keepTabOffCoveredControls()
{
    for (const auto& [control, policy] : coveredTabStops_)
        if (control) control->setFocusPolicy(policy);
    coveredTabStops_.clear();
    std::vector<std::pair<QWidget*, QRect>> shown;
    for (const auto& [model, view] : panels_)
        if (model->visible() && view) shown.emplace_back(view, view->geometry());
    if (shown.empty()) return;
    for (QWidget* control : client_->findChildren<QWidget*>()) {
        if (!(control->focusPolicy() & Qt::TabFocus)) continue;
        const QRect area(control->mapTo(client_, QPoint(0, 0)), control->size());
        const bool covered = std::any_of(shown.begin(), shown.end(), [&](const auto& panel) {
            return !panel.first->isAncestorOf(control) && panel.second.intersects(area);
        });
        if (!covered) continue;
        coveredTabStops_.emplace_back(control, control->focusPolicy());
        control->setFocusPolicy(Qt::FocusPolicy(control->focusPolicy() & ~Qt::TabFocus));
    }
}

// Steps through the pages as a tab widget does, round from the last to the first. While a
// load hides the strip the pages stay out of reach. A focus on the page being left goes to
// the tab headers first, so that it never passes through the controls of either page.
bool MainWindow::stepPage(int step)
{
    const TabStrip& strip = editor_.form.XTab1;
    if (!strip.visible() || !strip.enabled() || tabs_->count() == 0) return false;
    QWidget* focus = QApplication::focusWidget();
    if (focus && tabs_->isAncestorOf(focus)) tabs_->tabBar()->setFocus(Qt::TabFocusReason);
    const int count = tabs_->count();
    tabs_->tabBar()->setCurrentIndex((tabs_->currentIndex() + step + count) % count);
    return true;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (editor_.closeRequested())
        event->accept();
    else
        event->ignore();
}

} // namespace zeltra::qt
