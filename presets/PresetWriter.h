#pragma once

#include "toolkit/AtomicFile.h"

#include <optional>
#include <string>

namespace zeltra {

class Form1;

// The whole file for the controls as they are now: the 191 lines in GBK, each ending in CR LF.
// Nothing when a text holds a character the code page cannot carry.
std::optional<std::string> presetFileContent(const Form1& form);

// Writes that content to path so that a failure part-way never costs the file that was there
// (a FIFO takes it as a stream: by default the save waits for its reader). False with the
// reason in error.
bool savePresetFile(const Form1& form, const std::string& path, std::string& error,
                    const FileWriteOptions& options = {});

// The save button: online test, save dialog, the file, then the message. A FIFO with nobody
// reading it fails the save rather than hanging the window.
void savePresetClick(Form1& form);

} // namespace zeltra
