#pragma once

#include <QWidget>

namespace zeltra {
struct Form2;
}

namespace zeltra::qt {

// The borderless splash shown while the EQ groups are initialised.
class SplashView : public QWidget {
    Q_OBJECT
public:
    SplashView(Form2& model, QWidget* owner);

private:
    QWidget* owner_;
};

} // namespace zeltra::qt
