/*
 * Turns the window's controls into a preset file's bytes and writes them, with a click handler
 * that wraps the write in the online test, the save dialog and the messages. The GBK conversion
 * runs before anything is written, so a text the code page cannot carry fails the save and leaves
 * the file on disk untouched.
 */
#include "presets/PresetWriter.h"

#include "form/Form1.h"
#include "presets/Gbk.h"
#include "presets/PresetLines.h"

namespace zeltra {

std::optional<std::string> presetFileContent(const Form1& form)
{
    std::string text;
    for (const PresetLine& line : presetLines()) {
        text += presetLineText(form, line);
        text += "\r\n";
    }
    // The whole text is converted at once, so one character GBK cannot hold anywhere in any line
    // empties the result.
    return utf8ToGbk(text);
}

bool savePresetFile(const Form1& form, const std::string& path, std::string& error, const FileWriteOptions& options)
{
    const std::optional<std::string> content = presetFileContent(form);
    if (!content) {
        error = "a text of the window has a character the GBK code page cannot hold";
        return false;
    }
    return writeFileAtomically(path, *content, error, options);
}

void savePresetClick(Form1& f)
{
    if (!f.online()) {
        f.dialogs.messageBox("对不起,此功能在联机状态下才可以使用", MsgButtons::Ok, MsgIcon::Critical, "系统提示");
        return;
    }
    const std::string path = f.dialogs.saveFile("保存在电脑", PresetFilter);
    if (path.empty()) return;
    std::string error;
    // A FIFO with no reader makes the write fail instead of waiting, so the click cannot freeze
    // the window.
    if (!savePresetFile(f, path, error, {.fifoWithoutReader = FifoWithoutReader::Fail})) {
        f.dialogs.messageBox("参数保存失败!", MsgButtons::Ok, MsgIcon::Critical, "系统提示", error);
        return;
    }
    f.dialogs.messageBox("参数已保存完成", MsgButtons::Ok, MsgIcon::None, "系统提示");
}

} // namespace zeltra
