#pragma once

#include "presets/PresetReader.h"
#include "toolkit/SerialPort.h"

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace zeltra::cli {

// A preset file as the editor's reader takes it.
struct CheckedPreset {
    std::string path;
    PresetFileLines file;
    PresetReadResult result;
    // The file's lines as UTF-8, element i being line i + 1; complete when the read is.
    std::vector<std::string> values;
    // The bulk frame of the window after the read.
    Bytes bulkFrame;

    bool complete() const { return result.status == PresetReadStatus::Complete; }
    // Why the editor would not read the file in full, in one line; empty when it would.
    std::string refusal() const;
};

// Runs the reader's line steps (header, lines 2..191, the echo rules) on a window just after
// start-up, and nothing else of the load button: no online test, dialog, loading view, mode
// clearing or download. Needs no port and no event loop.
CheckedPreset checkPreset(const std::string& path);
// The same for a file's bytes on a stream (standard input), named `name` in a refusal.
CheckedPreset checkPreset(std::istream& in, const std::string& name);

// Lines 2..191 in file order: line number, control name, value as the file holds it, by tabs.
void printPreset(std::ostream& out, const CheckedPreset& preset);
// The same three columns and b's value in a fourth, for the lines whose values differ;
// returns how many do.
int printDifferences(std::ostream& out, const CheckedPreset& a, const CheckedPreset& b);
// One line: the bytes as uppercase hexadecimal pairs separated by single spaces.
void printBulkFrame(std::ostream& out, const Bytes& frame);

} // namespace zeltra::cli
