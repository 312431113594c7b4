#pragma once

#include "toolkit/Dialogs.h"

#include <string>
#include <vector>

namespace zeltra::cli {

// The dialogs of a run without a window: every message box is kept and answered OK, the slot
// question gets the slot given on the command line, and both file dialogs the file given there.
class CliDialogs : public Dialogs {
public:
    struct Shown {
        std::string text;
        MsgIcon icon = MsgIcon::None;
        std::string title;
        std::string detail;
    };

    std::string slotAnswer;
    std::string fileAnswer;
    std::vector<Shown> shown;

    MsgAnswer messageBox(const std::string& text, MsgButtons buttons, MsgIcon icon, const std::string& title,
                         const std::string& detail = {}) override;
    std::string inputBox(const std::string& prompt, const std::string& title,
                         const std::string& defaultAnswer) override;
    std::string openFile(const std::string& title, const std::string& filter) override;
    std::string saveFile(const std::string& title, const std::string& filter) override;

    // The first failure shown from message number `from` on: the link's failures are the ones
    // with the critical-error icon. Null when there is none.
    const Shown* failureSince(std::size_t from) const;
};

} // namespace zeltra::cli
