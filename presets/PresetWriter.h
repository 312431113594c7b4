#pragma once

#include <optional>
#include <string>

namespace zeltra {

class Form1;

// The whole file for the controls as they are now: the 191 lines in GBK, each ending in CR LF.
// Nothing when a text holds a character the code page cannot carry.
std::optional<std::string> presetFileContent(const Form1& form);

// Writes that content to path so that a failure part-way never costs the file that was there.
// False with the reason in error.
bool savePresetFile(const Form1& form, const std::string& path, std::string& error);

// The save button: online test, save dialog, the file, then the message.
void savePresetClick(Form1& form);

} // namespace zeltra
