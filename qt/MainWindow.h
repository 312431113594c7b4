#pragma once

#include <QMainWindow>

namespace zeltra {
class Editor;
class SerialPort;
}

class QTabWidget;

namespace zeltra::qt {

// The editor's one fixed window: every control placed at its position (twips / 15).
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(Editor& editor, SerialPort& port, QWidget* parent = nullptr);

    // The client area below the menu bar.
    static constexpr int ClientWidth = 960;
    static constexpr int ClientHeight = 559;

    QTabWidget* tabs() const { return tabs_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Editor& editor_;
    QTabWidget* tabs_ = nullptr;
};

// Twips to pixels at 96 dots per inch.
constexpr int px(int twips) { return (twips + 7) / 15; }

} // namespace zeltra::qt
