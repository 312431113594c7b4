#pragma once

#include "qt/Twips.h"

#include <QFont>
#include <QMainWindow>

class QMenu;

namespace zeltra {
class Editor;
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
// its controls has the focus. Alt+F, Alt+S and F10 open the menus.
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
    void buildTopStrip(const WindowFonts& fonts, SerialPort& port);
    void buildModePanel(const WindowFonts& fonts);
    void buildLockPanel(const WindowFonts& fonts);
    void fitTabHeaders();

    Editor& editor_;
    QWidget* client_ = nullptr;
    TabStripView* tabs_ = nullptr;
    QFont tabFont_;
};

} // namespace zeltra::qt
