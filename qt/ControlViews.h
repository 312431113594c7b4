#pragma once

#include "toolkit/Controls.h"

#include <QColor>
#include <QComboBox>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;
class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QSlider;
class QTabBar;
class QToolButton;

namespace zeltra::qt {

inline QString text(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
inline QColor color(Rgb c) { return QColor(c.r, c.g, c.b); }

// The tab strip: a row of tab headers over pages that each cover the whole strip, so
// that a page's controls sit at their offsets from the strip's top-left corner, as the
// window's layout gives them, whatever height our tab headers have.
class TabStripView : public QWidget {
public:
    explicit TabStripView(QWidget* parent = nullptr);

    QWidget* addPage(const QString& caption);
    QWidget* page(int index) const { return pages_.at(static_cast<std::size_t>(index)); }
    int count() const { return static_cast<int>(pages_.size()); }
    int currentIndex() const;
    void setCurrentIndex(int index);
    QTabBar* tabBar() const { return bar_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showCurrent();

    QTabBar* bar_;
    std::vector<QWidget*> pages_;
};

// A small up/down scroll control: the up arrow raises the value by one, the down arrow
// lowers it, within the model's range.
class UpDownView : public QWidget {
public:
    explicit UpDownView(QWidget* parent = nullptr);

    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* up_;
    QToolButton* down_;
};

// A drop-down list whose box shows its model's text, which need not be one of the entries (the
// message after a failed port scan). A text longer than the box ends in "…" rather than
// being cut off inside a character.
class ComboBoxView : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;

    void setShownText(const QString& text);
    const QString& shownText() const { return shown_; }
    // What the box draws: the shown text, elided to the room the style gives it.
    QString drawnText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect textRoom() const;

    QString shown_;
};

// Each binder makes a widget a view of its model: user actions go to the model's user
// entry point, model changes update the widget with its signals blocked. A view may go
// before its model; the model's later changes then reach nothing.
void bindControl(QWidget* widget, const Control& model);
// The caption's colour is the model's unless the window gives the label a fixed one.
void bind(QLabel* view, Label& model, std::optional<QColor> fixedColor = {});
void bind(QAbstractButton* view, Button& model);
void bind(QRadioButton* view, OptionButton& model);
void bind(QCheckBox* view, CheckBox& model);
void bind(QAction* view, MenuItem& model);
// The list's entries each have itemTip(index) as their tooltip where given; the box's own
// tooltip is its whole text (which the narrow box may shorten), with its entry's tooltip after
// it, and the drop-down is as wide as its longest entry.
void bind(ComboBoxView* view, ComboBox& model, std::function<QString(int)> itemTip = {});
void bind(QSlider* view, Slider& model);
void bind(UpDownView* view, Slider& model);
// A value box shows its model's text; typing into it has no handler, so it is read-only.
void bind(QLineEdit* view, TextBox& model);
void bind(QListWidget* view, ListBox& model);
// A panel: shown and hidden with its model, and raised above its siblings on request.
void bind(QGroupBox* view, Frame& model);
void bind(TabStripView* view, TabStrip& model);

} // namespace zeltra::qt
