#pragma once

#include "toolkit/Controls.h"

#include <QString>

class QAbstractButton;
class QAction;
class QComboBox;
class QLabel;
class QTabWidget;
class QWidget;

namespace zeltra::qt {

inline QString text(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Each binder makes a widget a view of its model: user actions go to the model's user
// entry point, model changes update the widget with its signals blocked.
void bindControl(QWidget* widget, const Control& model);
void bind(QLabel* view, Label& model);
void bind(QAbstractButton* view, Button& model);
void bind(QAction* view, MenuItem& model);
void bind(QComboBox* view, ComboBox& model);
void bind(QTabWidget* view, TabStrip& model);

} // namespace zeltra::qt
