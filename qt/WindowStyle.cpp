#include "qt/WindowStyle.h"

#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include <variant>

namespace zeltra::qt {

namespace {

// Fusion marks the focused control only where the keyboard has moved the focus (the option's
// keyboard-focus-change state, which Tab sets on the window and a click or the code does not);
// yet Space acts on the focused button whichever way the focus came. The focused control's
// option is passed on with that state added: a copy of its own kind, the rest as it was.
class FocusShown {
public:
    explicit FocusShown(const QStyleOption* option) : option_(option)
    {
        if (!option || !(option->state & QStyle::State_HasFocus) || (option->state & QStyle::State_KeyboardFocusChange))
            return;
        copyAs<QStyleOptionButton>() || copyAs<QStyleOptionSlider>() || copyAs<QStyleOptionComboBox>() ||
            copyAs<QStyleOptionTab>() || copyAs<QStyleOptionFocusRect>() || copyAs<QStyleOptionViewItem>() ||
            copyAs<QStyleOptionFrame>() || copyAs<QStyleOption>();
    }

    FocusShown(const FocusShown&) = delete;
    FocusShown& operator=(const FocusShown&) = delete;

    const QStyleOption* option() const { return option_; }

private:
    template <class Option> bool copyAs()
    {
        const auto* own = qstyleoption_cast<const Option*>(option_);
        if (!own || option_->type != Option::Type) return false;
        auto& copy = copy_.emplace<Option>(*own);
        copy.state |= QStyle::State_KeyboardFocusChange;
        option_ = &copy;
        return true;
    }

    const QStyleOption* option_;
    std::variant<std::monostate, QStyleOptionButton, QStyleOptionSlider, QStyleOptionComboBox, QStyleOptionTab,
                 QStyleOptionFocusRect, QStyleOptionViewItem, QStyleOptionFrame, QStyleOption>
        copy_;
};

class WindowStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        const FocusShown shown(option);
        QProxyStyle::drawPrimitive(element, shown.option(), painter, widget);
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        const FocusShown shown(option);
        QProxyStyle::drawComplexControl(control, qstyleoption_cast<const QStyleOptionComplex*>(shown.option()), painter,
                                        widget);
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_MenuBar_AltKeyNavigation) return 1;
        // The arrow keys stop on every menu item, a disabled one too, so an item is always the
        // same number of steps away ("脱机" one below "联机"), online or not.
        if (hint == SH_Menu_AllowActiveAndDisabled) return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    // Fusion marks a menu title only while its menu is open; the title the keyboard is on
    // (after Alt, or Left and Right in the menu bar) is marked the same way, or the user
    // cannot see where the keys are.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element == CE_MenuBarItem && item && (item->state & State_Selected) && !(item->state & State_Sunken)) {
            QStyleOptionMenuItem marked(*item);
            marked.state |= State_Sunken;
            QProxyStyle::drawControl(element, &marked, painter, widget);
            return;
        }
        const FocusShown shown(option);
        QProxyStyle::drawControl(element, shown.option(), painter, widget);
    }
};

} // namespace

QStyle* createWindowStyle()
{
    // QProxyStyle owns the base style; without Fusion it wraps the platform's default.
    return new WindowStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

} // namespace zeltra::qt
