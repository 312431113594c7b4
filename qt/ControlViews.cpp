#include "qt/ControlViews.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QTabWidget>

namespace zeltra::qt {

namespace {
QString colorCss(Rgb c) { return QStringLiteral("color: rgb(%1,%2,%3);").arg(c.r).arg(c.g).arg(c.b); }
} // namespace

void bindControl(QWidget* widget, const Control& model)
{
    widget->setEnabled(model.enabled());
    widget->setVisible(model.visible());
}

void bind(QLabel* view, Label& model)
{
    auto update = [view, &model] {
        view->setText(text(model.caption()));
        view->setStyleSheet(colorCss(model.color()));
        view->adjustSize();
        bindControl(view, model);
    };
    update();
    model.subscribe(update);
}

void bind(QAbstractButton* view, Button& model)
{
    auto update = [view, &model] {
        const QSignalBlocker block(view);
        view->setText(text(model.caption()));
        bindControl(view, model);
    };
    update();
    model.subscribe(update);
    QObject::connect(view, &QAbstractButton::clicked, view, [&model] { model.userClick(); });
}

void bind(QAction* view, MenuItem& model)
{
    auto update = [view, &model] {
        view->setText(text(model.caption()));
        view->setEnabled(model.enabled());
        view->setVisible(model.visible());
    };
    update();
    model.subscribe(update);
    QObject::connect(view, &QAction::triggered, view, [&model] { model.userClick(); });
}

void bind(QComboBox* view, ComboBox& model)
{
    view->setEditable(true);
    for (const auto& item : model.items()) view->addItem(text(item));
    auto update = [view, &model] {
        const QSignalBlocker block(view);
        view->setEditText(text(model.text()));
        bindControl(view, model);
    };
    update();
    model.subscribe(update);
    QObject::connect(view, QOverload<int>::of(&QComboBox::activated), view,
                     [&model](int index) { model.userChoose(index); });
}

void bind(QTabWidget* view, TabStrip& model)
{
    auto update = [view, &model] {
        const QSignalBlocker block(view);
        view->setCurrentIndex(model.selected());
        bindControl(view, model);
    };
    update();
    model.subscribe(update);
    QObject::connect(view, &QTabWidget::currentChanged, view, [&model](int i) { model.setSelected(i); });
}

} // namespace zeltra::qt
