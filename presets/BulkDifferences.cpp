/*
 * Lists the bulk-frame fields where the frame built from a preset file differs from the frame
 * rebuilt from a freshly loaded window. Each entry carries the file's line and the line the window
 * would write.
 */
#include "presets/BulkDifferences.h"

#include "presets/PresetLines.h"

#include <algorithm>

namespace zeltra {

std::vector<BulkDifference> bulkDifferences(const Bytes& fileFrame, std::span<const std::string> fileLines,
                                            const Form1& loaded)
{
    const Bytes held = buildBulkFrame(loaded);
    std::vector<BulkDifference> differences;
    for (const BulkField& field : bulkFrameFields()) {
        const auto at = static_cast<std::ptrdiff_t>(field.at);
        const auto size = static_cast<std::ptrdiff_t>(field.size);
        // When the two frames differ in length, no bytes are compared and every field is reported.
        if (fileFrame.size() == held.size() &&
            std::equal(held.begin() + at, held.begin() + at + size, fileFrame.begin() + at))
            continue;
        // presetLine counts from 1, and a file too short to have that line leaves fileValue empty.
        const auto line = static_cast<std::size_t>(field.presetLine - 1);
        differences.push_back({&field, line < fileLines.size() ? fileLines[line] : std::string(),
                               presetLineText(loaded, presetLines()[line])});
    }
    return differences;
}

} // namespace zeltra
