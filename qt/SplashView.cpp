#include "qt/SplashView.h"

#include "form/Form2.h"
#include "qt/ControlViews.h"
#include "qt/MainWindow.h"
#include "qt/WindowPages.h"

#include <QLabel>
#include <QScreen>

namespace zeltra::qt {

SplashView::SplashView(Form2& model, QWidget* owner)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::Tool), owner_(owner)
{
    setFixedSize(px(4680), px(3090));
    setAutoFillBackground(true);
    QPalette fill = palette();
    fill.setColor(QPalette::Window, QColor(90, 75, 226));
    setPalette(fill);

    auto* label = new QLabel(text(model.text.caption()), this);
    QFont font = WindowFonts::choose().ui;
    font.setPointSizeF(12);
    font.setBold(true);
    font.setItalic(true);
    label->setFont(font);
    QPalette ink = label->palette();
    ink.setColor(QPalette::WindowText, QColor(255, 0, 0));
    label->setPalette(ink);
    label->move(px(720), px(1320));
    label->adjustSize();

    model.subscribe([this, &model] {
        if (model.visible()) {
            // Centred on the window, or on the screen while the window is not shown yet.
            QRect area = owner_ && owner_->isVisible() ? owner_->frameGeometry() : QRect();
            if (!area.isValid() && screen()) area = screen()->availableGeometry();
            if (area.isValid()) move(area.center() - rect().center());
            show();
            repaint(); // shown without waiting for the event loop, which is busy starting up
        } else {
            hide();
        }
    });
}

} // namespace zeltra::qt
