#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace zeltra {

class Form1;

// A preset file's lines as the disk holds them (GBK bytes, line ends removed), at most the 191
// the reader takes: lines after those are never read, and neither is a line of absurd length
// (a file that is no preset must not stall the window).
struct PresetFileLines {
    bool opened = false;
    std::vector<std::string> lines;
    std::string error; // why reading stopped before line 191, other than the end of the file
};
PresetFileLines readPresetFileLines(const std::string& path);
// The same lines from a stream that holds a file's bytes (standard input); name stands for the
// path in a reason.
PresetFileLines readPresetFileLines(std::istream& in, const std::string& name);

enum class PresetReadStatus { Complete, HeaderRefused, Failed };

struct PresetReadResult {
    PresetReadStatus status = PresetReadStatus::Failed;
    int line = 0;       // the line that could not be taken
    std::string reason; // in plain words, for the command-line tool
};

// The reader's line steps: the header, then lines 2..191, each into its control at once (a
// failure leaves the values before it in place), with the echo controls set after line 144.
// Values go in through the controls' code setters, so no change handler runs and no
// transaction starts; each EQ band reaches its graph through setVal.
PresetReadResult applyPresetLines(Form1& form, const PresetFileLines& file);

// The load button: online test, open dialog, loading view, the line steps, then the download.
void loadPresetClick(Form1& form);

} // namespace zeltra
