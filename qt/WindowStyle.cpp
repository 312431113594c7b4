#include "qt/WindowStyle.h"

#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <QStyleFactory>

namespace zeltra::qt {

namespace {

class WindowStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_MenuBar_AltKeyNavigation) return 1;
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
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

} // namespace

QStyle* createWindowStyle()
{
    // QProxyStyle owns the base style; without Fusion it wraps the platform's default.
    return new WindowStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

} // namespace zeltra::qt
