#pragma once

#include "toolkit/Dialogs.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class QFileDialog;

namespace zeltra {

// The modal dialogs of the editor: Qt message boxes, input box and file dialogs, centred on
// the parent widget when one is set.
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}

    void setParent(QWidget* parent) { parent_ = parent; }
    QWidget* parent() const { return parent_; }

    MsgAnswer messageBox(const std::string& text, MsgButtons buttons, MsgIcon icon,
                         const std::string& title, const std::string& detail = {}) override;
    std::string inputBox(const std::string& prompt, const std::string& title,
                         const std::string& defaultAnswer) override;
    std::string openFile(const std::string& title, const std::string& filter) override;
    std::string saveFile(const std::string& title, const std::string& filter) override;

    // "KTV文件(*.ktv3)|*.ktv3" (display text and pattern, in pairs) as a Qt name filter,
    // "KTV文件(*.ktv3)"; a display text that does not show its pattern gets it appended.
    static QString toQtFilter(const std::string& filter);
    // The file dialog as openFile and saveFile show it: a name typed without an extension gets
    // the filter's, and saving over an existing file asks first.
    static std::unique_ptr<QFileDialog> fileDialog(QWidget* parent, const std::string& title,
                                                   const std::string& filter, bool save);

private:
    QPointer<QWidget> parent_;
};

} // namespace zeltra
