#pragma once

#include "qt/Twips.h"

#include <QFont>
#include <QMainWindow>
#include <QPointer>

#include <utility>
#include <vector>

class QMenu;

namespace zeltra {
class Editor;
class Frame;
class SerialPort;
} // namespace zeltra

namespace zeltra::qt {

class TabStripView;
struct WindowFonts;

// The editor's one fixed window: every control placed at its position (twips / 15), each
// a view of its model in the editor's form. Controls are named after their models
// ("Command13", "HcSlide1(3)"), so a view can be found by its control's name.
//
// Key preview: Ctrl+L, typed while the window is active, shows the lock panel whichever of
// its controls has the focus, and puts the focus on the panel's first box. Ctrl+Tab and
// Ctrl+PgDn go to the next page, Ctrl+Shift+Tab and Ctrl+PgUp to the previous, from the last
// page round to the first and back. Alt+F, Alt+S and F10 open the menus with their first item
// selected. Tab and Shift+Tab pass over the controls a shown panel covers.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(Editor& editor, SerialPort& port, QWidget* parent = nullptr);

    // The client area below the menu bar.
    static constexpr int ClientWidth = 960;
    static constexpr int ClientHeight = 559;

    QWidget* client() const { return client_; }
    TabStripView* tabs() const { return tabs_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void bindMenuKeys(QMenu* file, QMenu* settings);
    void openMenu(QMenu* menu);
    void showLockPanel();
    bool stepPage(int step);
    void keepTabOffCoveredControls();
    void buildTopStrip(const WindowFonts& fonts, SerialPort& port);
    void buildModePanel(const WindowFonts& fonts);
    void buildLockPanel(const WindowFonts& fonts);
    void fitTabHeaders();

    Editor& editor_;
    QWidget* client_ = nullptr;
    TabStripView* tabs_ = nullptr;
    QFont tabFont_;
    // The panels shown over the pages, and the controls they cover taken out of the Tab order,
    // each with the focus policy it had.
    std::vector<std::pair<const Frame*, QWidget*>> panels_;
    std::vector<std::pair<QPointer<QWidget>, Qt::FocusPolicy>> coveredTabStops_;
};

} // namespace zeltra::qt
