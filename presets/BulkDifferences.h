#pragma once

// What a processor holds against a preset file, compared as the bytes of the bulk frame: the
// frame built from the file and the one built from the window after a load. Bytes, not the
// values shown, so that what the load limits or the frequency grid rounds (1000 Hz reads back
// as 1001 Hz) compares equal, as it is equal in the processor.

#include "presets/BulkFrame.h"

#include <span>
#include <string>
#include <vector>

namespace zeltra {

struct BulkDifference {
    const BulkField* field = nullptr;
    std::string fileValue;      // the file's line, as it holds it
    std::string processorValue; // the same line as the loaded window would write it
};

// The fields whose bytes differ between fileFrame, the frame built from a preset file whose
// lines (UTF-8, element i being line i + 1) are fileLines, and the frame built from `loaded`,
// a window that has just loaded the processor; in position order.
std::vector<BulkDifference> bulkDifferences(const Bytes& fileFrame, std::span<const std::string> fileLines,
                                            const Form1& loaded);

} // namespace zeltra
