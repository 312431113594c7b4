/*
 * Qt widgets as views over the toolkit's control models. Each bind sets a widget up and calls
 * follow, which runs its update once and again on every change of the model while the widget
 * lives; the widget's user signals call the model's user entry points. The updates block the
 * widget's signals, so changes written by code never return to the model as user actions.
 * TabStripView, ComboBoxView and UpDownView are the widgets the binders need that Qt lacks in this
 * form.
 */
#include "qt/ControlViews.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>
#include <memory>

namespace zeltra::qt {

namespace {

// Runs update now and on every change of the model, for as long as the view exists.
template <class View, class Update> void follow(Observable& model, View* view, Update update)
{
    // The first call brings the widget into line with the model before any change arrives.
    update(view);
    // Once the view is deleted the guard is null and the subscription does nothing; the
    // subscription itself stays with the model.
    model.subscribe([guard = QPointer<View>(view), update] {
        if (guard) update(guard.data());
    });
}

QString rgbCss(const QColor& c) { return QStringLiteral("rgb(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue()); }

} // namespace

// ---- TabStripView -----------------------------------------------------------------------

TabStripView::TabStripView(QWidget* parent) : QWidget(parent), bar_(new QTabBar(this))
{
    // Headers keep their natural width, uncut and without scroll arrows, so each caption shows
    // whole.
    bar_->setDrawBase(false);
    bar_->setExpanding(false);
    bar_->setElideMode(Qt::ElideNone);
    bar_->setUsesScrollButtons(false);
    connect(bar_, &QTabBar::currentChanged, this, [this] { showCurrent(); });
}

QWidget* TabStripView::addPage(const QString& caption)
{
    auto* page = new QWidget(this);
    // The page covers the whole strip, under the headers, so a control's offsets count from the
    // strip's top-left corner; raising the bar keeps the headers above the pages.
    page->setGeometry(rect());
    pages_.push_back(page);
    {
        // Adding the first tab makes it current; the page follows below.
        const QSignalBlocker block(bar_);
        bar_->addTab(caption);
    }
    bar_->resize(bar_->sizeHint());
    bar_->raise();
    showCurrent();
    return page;
}

int TabStripView::currentIndex() const { return bar_->currentIndex(); }

void TabStripView::setCurrentIndex(int index)
{
    // bind's update blocks the bar's signals, and setting an index already current sends none, so
    // the page would not change without this explicit call.
    bar_->setCurrentIndex(index);
    showCurrent();
}

void TabStripView::showCurrent()
{
    const int current = bar_->currentIndex();
    // Only the current page is visible; an index of -1 hides every page.
    for (std::size_t i = 0; i < pages_.size(); ++i) pages_[i]->setVisible(static_cast<int>(i) == current);
}

void TabStripView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    for (QWidget* page : pages_) page->setGeometry(rect());
}

void TabStripView::paintEvent(QPaintEvent*)
{
    // The page panel below the headers; the current header opens into it.
    QPainter p(this);
    // The panel's top line is the bar's bottom row, so the headers' bottom edge meets the panel's
    // frame.
    const int top = bar_->height() - 1;
    const QRect panel(0, top, width() - 1, height() - top - 1);
    p.fillRect(panel, palette().color(QPalette::Window));
    p.setPen(QColor(150, 150, 150));
    p.drawRect(panel);
    const QRect current = bar_->tabRect(bar_->currentIndex());
    if (current.isValid()) {
        p.setPen(palette().color(QPalette::Window));
        // Erasing the panel's top line under the current header, one pixel in from each side,
        // opens it into the page and keeps the header's side lines.
        p.drawLine(current.left() + 1, top, current.right() - 1, top);
    }
}

// ---- ComboBoxView -----------------------------------------------------------------------

void ComboBoxView::setShownText(const QString& text)
{
    if (text == shown_) return;
    shown_ = text;
    update();
}

QRect ComboBoxView::textRoom() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The style draws the text one pixel in from each side of the edit field.
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // One pixel in from each side, as the style draws its own text.
    return field.adjusted(1, 0, -1, 0);
}

QString ComboBoxView::drawnText() const { return fontMetrics().elidedText(shown_, Qt::ElideRight, textRoom().width()); }

void ComboBoxView::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The style draws the frame and arrow first; the label is then drawn with the shown text, cut
    // to the room, in place of the current entry's text.
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    option.currentText = drawnText();
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

// ---- UpDownView -------------------------------------------------------------------------

UpDownView::UpDownView(QWidget* parent) : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this))
{
    for (QToolButton* b : {up_, down_}) {
        // A held arrow repeats its click; having no focus leaves the keyboard focus where it was.
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
    }
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
}

void UpDownView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // An odd height gives the extra pixel to the down arrow: 25 pixels make 12 up and 13 down.
    const int half = height() / 2;
    up_->setGeometry(0, 0, width(), half);
    down_->setGeometry(0, half, width(), height() - half);
}

// ---- Binders ----------------------------------------------------------------------------

void bindControl(QWidget* widget, const Control& model)
{
    widget->setEnabled(model.enabled());
    // Relative to the parent: a control on a page that is not current stays out of sight.
    widget->setVisible(model.visible());
}

void bind(QLabel* view, Label& model, std::optional<QColor> fixedColor)
{
    follow(model, view, [&model, fixedColor](QLabel* v) {
        const QColor c = fixedColor ? *fixedColor : color(model.color());
        v->setText(text(model.caption()));
        // A disabled label turns grey whatever its colour.
        v->setStyleSheet(QStringLiteral("QLabel { color: %1; } QLabel:disabled { color: rgb(150,150,150); }")
                             .arg(rgbCss(c)));
        // The label grows or shrinks with its caption, so a longer text is not clipped.
        v->adjustSize();
        bindControl(v, model);
    });
}

namespace {
void showButton(QAbstractButton* v, const Button& model)
{
    const QSignalBlocker block(v);
    v->setText(text(model.caption()));
    bindControl(v, model);
}
} // namespace

void bind(QAbstractButton* view, Button& model)
{
    follow(model, view, [&model](QAbstractButton* v) { showButton(v, model); });
    QObject::connect(view, &QAbstractButton::clicked, view, [&model] { model.userClick(); });
}

void bind(QRadioButton* view, OptionButton& model)
{
    // The selection is the model's: a click never clears a button by itself.
    view->setAutoExclusive(false);
    const auto update = [&model](QRadioButton* v) {
        showButton(v, model);
        const QSignalBlocker block(v);
        v->setChecked(model.selected());
    };
    follow(model, view, update);
    // The update after the click makes the check state the model's, whatever Qt set it to.
    QObject::connect(view, &QAbstractButton::clicked, view, [view, &model, update] {
        model.userClick();
        update(view);
    });
}

void bind(QCheckBox* view, CheckBox& model)
{
    const auto update = [&model](QCheckBox* v) {
        const QSignalBlocker block(v);
        v->setText(text(model.caption()));
        v->setChecked(model.checked());
        bindControl(v, model);
    };
    follow(model, view, update);
    QObject::connect(view, &QAbstractButton::clicked, view, [view, &model, update] {
        // As with option buttons, the box ends each click in the model's state, not in the state
        // Qt toggled it to.
        model.userClick();
        update(view);
    });
}

void bind(QAction* view, MenuItem& model)
{
    follow(model, view, [&model](QAction* v) {
        v->setText(text(model.caption()));
        v->setEnabled(model.enabled());
        v->setVisible(model.visible());
    });
    QObject::connect(view, &QAction::triggered, view, [&model] { model.userClick(); });
}

void bind(ComboBoxView* view, ComboBox& model, std::function<QString(int)> itemTip)
{
    view->setEditable(false);
    for (const auto& item : model.items()) {
        view->addItem(text(item));
        // count() - 1 is the entry just added, so each tooltip lands on its own entry.
        if (itemTip) view->setItemData(view->count() - 1, itemTip(view->count() - 1), Qt::ToolTipRole);
    }
    int widest = 0;
    // Measured with the drop-down list's font, which draws the entries.
    for (int i = 0; i < view->count(); ++i)
        widest = std::max(widest, view->view()->fontMetrics().horizontalAdvance(view->itemText(i)));
    // The entry's margins and the scroll bar of a list longer than the drop-down shows.
    const int margins = 2 * view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 12;
    view->view()->setMinimumWidth(widest + margins + view->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    follow(model, view, [&model](ComboBoxView* v) {
        const QSignalBlocker block(v);
        const QString shown = text(model.text());
        // findText gives -1 for a text that is no entry, and setCurrentIndex(-1) then leaves no
        // entry current.
        const int entry = v->findText(shown);
        // The drop-down opens on the entry shown, if it is one.
        v->setCurrentIndex(entry);
        v->setShownText(shown);
        const QString tip = entry >= 0 ? v->itemData(entry, Qt::ToolTipRole).toString() : QString();
        // The box's tooltip is the whole shown text, with the entry's tooltip after a full-width
        // colon when there is one.
        v->setToolTip(tip.isEmpty() ? shown : shown + QStringLiteral("：") + tip);
        bindControl(v, model);
    });
    // activated fires only for the user's choice, even of the same entry again, never for
    // setCurrentIndex.
    QObject::connect(view, QOverload<int>::of(&QComboBox::activated), view,
                     [&model](int index) { model.userChoose(index); });
}

void bind(QSlider* view, Slider& model)
{
    const auto update = [&model](QSlider* v) {
        const QSignalBlocker block(v);
        v->setRange(model.min(), model.max());
        v->setValue(model.value());
        // A tenth of the range, at least 1: a range of 0..100 pages by 10, a range of 0..5 by 1.
        v->setPageStep(std::max(1, (model.max() - model.min()) / 10));
        bindControl(v, model);
    };
    follow(model, view, update);
    QObject::connect(view, &QSlider::valueChanged, view, [view, &model, update](int value) {
        // valueChanged also follows drags and keys; the value goes to the model only when it
        // differs, and the update then shows whatever value the model kept.
        if (value != model.value()) model.userSetValue(value);
        update(view);
    });
}

void bind(UpDownView* view, Slider& model)
{
    follow(model, view, [&model](UpDownView* v) { bindControl(v, model); });
    // At either end the arrow does nothing: no change, so no handler.
    QObject::connect(view->upButton(), &QToolButton::clicked, view, [&model] {
        // At either end the guard stops the call, so the model sees no change.
        if (model.value() < model.max()) model.userSetValue(model.value() + 1);
    });
    QObject::connect(view->downButton(), &QToolButton::clicked, view, [&model] {
        if (model.value() > model.min()) model.userSetValue(model.value() - 1);
    });
}

void bind(QLineEdit* view, TextBox& model)
{
    view->setReadOnly(true);
    view->setAlignment(Qt::AlignCenter);
    follow(model, view, [&model](QLineEdit* v) {
        const QString t = text(model.text());
        const QSignalBlocker block(v);
        if (v->text() != t) {
            v->setText(t);
            // The cursor goes to the start so a text longer than the box shows its beginning.
            v->setCursorPosition(0);
        }
        bindControl(v, model);
    });
}

void bind(QListWidget* view, ListBox& model)
{
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    // Focused, the list is framed in amber and its current entry in a dotted white line; the
    // selection keeps its colours under that line.
    view->setStyleSheet(QStringLiteral("QListWidget { background: rgb(90,75,226); color: white; }"
                                       "QListWidget:focus { border: 1px solid rgb(255,200,0); }"
                                       "QListWidget::item:selected { background: palette(highlight);"
                                       " color: palette(highlighted-text); }"
                                       "QListWidget::item:focus { border: 1px dotted white; }"));
    for (const auto& item : model.items()) view->addItem(text(item));
    const auto update = [&model](QListWidget* v) {
        const QSignalBlocker block(v);
        // The selection model is blocked as well, so clearing or moving the row sends nothing from
        // the selection model either.
        const QSignalBlocker blockSelection(v->selectionModel());
        const int row = model.selectedIndex();
        // An index of -1 or one past the entries clears both the selection and the current row.
        if (row >= 0 && row < v->count()) {
            v->setCurrentRow(row);
        } else {
            v->clearSelection();
            v->setCurrentRow(-1);
        }
        // With the selection model blocked the list may not repaint by itself, so the viewport is
        // repainted here.
        v->viewport()->update();
        bindControl(v, model);
    };
    follow(model, view, update);
    // The selection, not the current row: focus alone moves the current row to the first
    // entry, and that must not choose it.
    QObject::connect(view, &QListWidget::itemSelectionChanged, view, [view, &model, update] {
        const QList<QListWidgetItem*> chosen = view->selectedItems();
        // An empty selection is not passed on; the update shows the model's selection again.
        if (chosen.isEmpty()) {
            update(view);
            return;
        }
        const int row = view->row(chosen.front());
        if (row != model.selectedIndex()) model.userSelect(row);
        update(view);
    });
}

void bind(QGroupBox* view, Frame& model)
{
    // The counter is shared, so every copy of the update sees the same last count; it starts at
    // the current count, so binding alone never raises the panel.
    auto raised = std::make_shared<unsigned>(model.raiseCount());
    follow(model, view, [&model, raised](QGroupBox* v) {
        bindControl(v, model);
        if (model.raiseCount() != *raised) {
            *raised = model.raiseCount();
            v->raise();
        }
    });
}

void bind(TabStripView* view, TabStrip& model)
{
    follow(model, view, [&model](TabStripView* v) {
        // Blocked, the tab bar sends no currentChanged to setSelected, and setCurrentIndex still
        // shows the page through its own showCurrent call.
        const QSignalBlocker block(v->tabBar());
        v->setCurrentIndex(model.selected());
        bindControl(v, model);
    });
    // The strip has no handler of its own: choosing a tab only records the page.
    QObject::connect(view->tabBar(), &QTabBar::currentChanged, view, [&model](int i) { model.setSelected(i); });
}

} // namespace zeltra::qt
