#pragma once

#include <QWidget>

class QLabel;

namespace zeltra {
struct Form2;
}

namespace zeltra::qt {

// The borderless splash shown while the main window is built and the EQ groups are
// initialised.
class SplashView : public QWidget {
    Q_OBJECT
public:
    SplashView(Form2& model, QWidget* owner);

private:
    void addLine(Form2& model);

    QWidget* owner_;
    QLabel* line_ = nullptr; // made on the first show
};

} // namespace zeltra::qt
