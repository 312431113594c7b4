/*
 * Checks a preset by applying its lines to an offline editor window, then prints its values, the
 * lines where two presets differ, or its bulk frame in hex. checkPreset reads the file, from a
 * path or a stream, and hands it to checked, which fills a CheckedPreset with the read's status,
 * the values as UTF-8 and the bulk frame built from the filled form. printPreset and
 * printDifferences look values up by line number through value.
 */
#include "cli/PresetReport.h"

#include "cli/CliDialogs.h"
#include "cli/TraceSerialPort.h"
#include "presets/BulkFrame.h"
#include "presets/Gbk.h"
#include "presets/PresetLines.h"
#include "toolkit/ManualScheduler.h"
#include "toolkit/ScriptedSerialPort.h"
#include "ui/Editor.h"

namespace zeltra::cli {

std::string CheckedPreset::refusal() const
{
    switch (result.status) {
    case PresetReadStatus::Complete: return {};
    case PresetReadStatus::HeaderRefused: return path + ": " + result.reason + ": not a preset file";
    case PresetReadStatus::Failed: break;
    }
    // A failed read of a file that never opened gives the system's error instead of a line's
    // reason.
    if (!file.opened) return file.error + ": cannot read the preset file";
    return path + ": " + result.reason + ": the editor would stop reading the preset there";
}

namespace {

CheckedPreset checked(std::string path, PresetFileLines file)
{
    CheckedPreset preset;
    preset.path = std::move(path);
    preset.file = std::move(file);

    // A window as start-up leaves it; it never goes online, so the clock and port are idle.
    ManualScheduler clock;
    ScriptedSerialPort port(clock);
    CliDialogs dialogs;
    Editor editor({clock, port, dialogs});
    editor.eqGroups.initialise();

    preset.result = applyPresetLines(editor.form, preset.file);
    // An incomplete read keeps no values and no bulk frame, so value gives empty text for every
    // line.
    if (!preset.complete()) return preset;
    // A line that does not convert from GBK is kept as read.
    for (const std::string& line : preset.file.lines) preset.values.push_back(gbkToUtf8(line).value_or(line));
    preset.bulkFrame = buildBulkFrame(editor.form);
    return preset;
}

} // namespace

CheckedPreset checkPreset(const std::string& path) { return checked(path, readPresetFileLines(path)); }

CheckedPreset checkPreset(std::istream& in, const std::string& name)
{
    return checked(name, readPresetFileLines(in, name));
}

namespace {
std::string value(const CheckedPreset& preset, int number)
{
    // Numbers count from 1. Number 0 wraps the index to the largest size_t, so it, like any number
    // past the values, gives empty text.
    const auto index = static_cast<std::size_t>(number - 1);
    return index < preset.values.size() ? preset.values[index] : std::string();
}
} // namespace

void printPreset(std::ostream& out, const CheckedPreset& preset)
{
    // The table's first entry is skipped. Each other line is printed as number, name and value,
    // separated by tabs.
    for (const PresetLine& line : presetLines().subspan(1))
        out << line.number << '\t' << line.name << '\t' << value(preset, line.number) << '\n';
}

int printDifferences(std::ostream& out, const CheckedPreset& a, const CheckedPreset& b)
{
    int count = 0;
    for (const PresetLine& line : presetLines().subspan(1)) {
        const std::string va = value(a, line.number);
        const std::string vb = value(b, line.number);
        if (va == vb) continue;
        ++count;
        out << line.number << '\t' << line.name << '\t' << va << '\t' << vb << '\n';
    }
    // 0 when both presets agree on every listed line.
    return count;
}

void printBulkFrame(std::ostream& out, const Bytes& frame) { out << hexPairs(frame) << '\n'; }

} // namespace zeltra::cli
