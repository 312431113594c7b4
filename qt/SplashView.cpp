#include "qt/SplashView.h"

#include "form/Form2.h"
#include "qt/ControlViews.h"

#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace zeltra::qt {

SplashView::SplashView(Form2& model, QWidget* owner)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::Tool), owner_(owner)
{
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(text(model.text.caption()), this);
    QFont f = label->font();
    f.setPointSize(12);
    label->setFont(f);
    layout->addWidget(label);
    layout->setContentsMargins(32, 24, 32, 24);
    setStyleSheet(QStringLiteral("background: rgb(240,240,240);"));
    adjustSize();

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
