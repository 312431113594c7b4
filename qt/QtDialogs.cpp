#include "qt/QtDialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QStringList>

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
    if (!detail.empty()) box.setDetailedText(qs(detail));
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
