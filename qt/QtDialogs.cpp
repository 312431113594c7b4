#include "qt/QtDialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QStringList>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <cmath>
#include <memory>

namespace zeltra {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

QMessageBox::Icon qtIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Critical: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::Exclamation: return QMessageBox::Warning;
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// Sizes the box's details to show every line whole, as far as the screen allows: Qt's own fit
// about five short lines, and the serial port messages list a device and the system's reason
// for each port tried.
void fitDetails(QMessageBox& box)
{
    auto* edit = box.findChild<QTextEdit*>();
    if (!edit) return;
    // Measured unwrapped, in the fonts the text is shown in (Chinese lines take a fallback
    // font with taller lines than the box's own).
    const std::unique_ptr<QTextDocument> text(edit->document()->clone());
    text->setTextWidth(-1);
    const QSizeF natural = text->size();
    const int frame = 2 * edit->frameWidth();
    const int wide = static_cast<int>(std::ceil(natural.width())) + frame;
    const int tall = static_cast<int>(std::ceil(natural.height())) + frame;
    // A message box grows no wider than Qt lets it (1000 pixels, or the whole of a small
    // screen); lines that do not fit then wrap rather than scroll.
    const QSize screen = box.screen()->availableGeometry().size();
    const int boxLimit = screen.width() <= 1024 ? screen.width() : std::min(screen.width() - 480, 1000);
    const QMargins around = box.layout() ? box.layout()->contentsMargins() : QMargins();
    const int height = std::max(std::min(tall, screen.height() / 2), edit->minimumHeight());
    const int scrollBar = height < tall ? edit->verticalScrollBar()->sizeHint().width() : 0;
    edit->setMinimumWidth(std::min(wide + scrollBar, boxLimit - around.left() - around.right()));
    edit->setFixedHeight(height);
}

} // namespace

MsgAnswer QtDialogs::messageBox(const std::string& text, MsgButtons buttons, MsgIcon icon,
                                const std::string& title, const std::string& detail)
{
    QMessageBox box(qtIcon(icon), qs(title), qs(text), QMessageBox::NoButton, parent_);
    if (buttons == MsgButtons::OkCancel) {
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Cancel);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
    }
    if (!detail.empty()) {
        box.setDetailedText(qs(detail));
        fitDetails(box);
    }
    box.exec();
    if (buttons == MsgButtons::Ok) return MsgAnswer::Ok; // however the box was closed
    return box.clickedButton() == box.button(QMessageBox::Ok) ? MsgAnswer::Ok : MsgAnswer::Cancel;
}

std::string QtDialogs::inputBox(const std::string& prompt, const std::string& title,
                                const std::string& defaultAnswer)
{
    bool ok = false;
    const QString answer =
        QInputDialog::getText(parent_, qs(title), qs(prompt), QLineEdit::Normal, qs(defaultAnswer), &ok);
    return ok ? answer.toStdString() : std::string();
}

std::string QtDialogs::openFile(const std::string& title, const std::string& filter)
{
    const std::unique_ptr<QFileDialog> dialog = fileDialog(parent_, title, filter, false);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
    return dialog->selectedFiles().front().toStdString();
}

std::string QtDialogs::saveFile(const std::string& title, const std::string& filter)
{
    const std::unique_ptr<QFileDialog> dialog = fileDialog(parent_, title, filter, true);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
    return dialog->selectedFiles().front().toStdString();
}

std::unique_ptr<QFileDialog> QtDialogs::fileDialog(QWidget* parent, const std::string& title,
                                                   const std::string& filter, bool save)
{
    auto dialog = std::make_unique<QFileDialog>(parent, qs(title), QString(), toQtFilter(filter));
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // "KTV文件(*.ktv3)|*.ktv3": the first pattern's extension, for a name typed without one.
    const QStringList parts = qs(filter).split(QLatin1Char('|'));
    if (parts.size() > 1) {
        const QString pattern = parts[1].section(QLatin1Char(';'), 0, 0).trimmed();
        if (pattern.startsWith(QLatin1String("*.")) && pattern.count(QLatin1Char('*')) == 1)
            dialog->setDefaultSuffix(pattern.mid(2));
    }
    return dialog;
}

QString QtDialogs::toQtFilter(const std::string& filter)
{
    const QStringList parts = qs(filter).split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString display = parts[i].trimmed();
        const QString pattern = i + 1 < parts.size() ? parts[i + 1].trimmed() : QString();
        if (pattern.isEmpty()) {
            if (!display.isEmpty()) filters << display;
            continue;
        }
        const QString patterns = QString(pattern).replace(QLatin1Char(';'), QLatin1Char(' '));
        if (display.endsWith(QLatin1Char('(') + patterns + QLatin1Char(')')))
            filters << display;
        else
            filters << (display.isEmpty() ? patterns : display) + QLatin1String(" (") + patterns + QLatin1Char(')');
    }
    return filters.join(QLatin1String(";;"));
}

} // namespace zeltra
