#include "qt/SplashView.h"

#include "form/Form2.h"
#include "qt/ControlViews.h"
#include "qt/MainWindow.h"
#include "qt/WindowPages.h"

#include <QCoreApplication>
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

    model.subscribe([this, &model] {
        if (model.visible()) {
            // Centred on the window, or on the screen while the window is not shown yet.
            QRect area = owner_ && owner_->isVisible() ? owner_->frameGeometry() : QRect();
            if (!area.isValid() && screen()) area = screen()->availableGeometry();
            if (area.isValid()) move(area.center() - rect().center());
            show();
            if (!line_) {
                // Finding the line's font reads the whole font configuration, the slowest
                // step of start-up: the window goes to the screen first, the line follows.
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                addLine(model);
            }
            repaint(); // shown without waiting for the event loop, which is busy starting up
        } else {
            hide();
        }
    });
}

void SplashView::addLine(Form2& model)
{
    line_ = new QLabel(text(model.text.caption()), this);
    QFont font = WindowFonts::choose().ui;
    font.setPointSizeF(12);
    font.setBold(true);
    font.setItalic(true);
    line_->setFont(font);
    QPalette ink = line_->palette();
    ink.setColor(QPalette::WindowText, QColor(255, 0, 0));
    line_->setPalette(ink);
    line_->move(px(720), px(1320));
    line_->adjustSize();
    line_->show();
}

} // namespace zeltra::qt
