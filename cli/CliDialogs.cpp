/*
 * Answers every dialog from fields set beforehand and records each message box, so a caller can
 * note shown.size() before an action and then ask failureSince for a critical message raised
 * during it.
 */
#include "cli/CliDialogs.h"

namespace zeltra::cli {

MsgAnswer CliDialogs::messageBox(const std::string& text, MsgButtons, MsgIcon icon, const std::string& title,
                                 const std::string& detail)
{
    shown.push_back({text, icon, title, detail});
    return MsgAnswer::Ok;
}

std::string CliDialogs::inputBox(const std::string&, const std::string&, const std::string&) { return slotAnswer; }

std::string CliDialogs::openFile(const std::string&, const std::string&) { return fileAnswer; }

std::string CliDialogs::saveFile(const std::string&, const std::string&) { return fileAnswer; }

const CliDialogs::Shown* CliDialogs::failureSince(std::size_t from) const
{
    // A `from` at or past the number of shown messages finds nothing and returns null.
    for (std::size_t i = from; i < shown.size(); ++i)
        if (shown[i].icon == MsgIcon::Critical) return &shown[i];
    return nullptr;
}

} // namespace zeltra::cli
