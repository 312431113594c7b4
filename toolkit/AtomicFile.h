#pragma once

#include <string>
#include <string_view>

namespace zeltra {

// Replaces the file at path by content so that, whatever happens part-way (a full disk, a
// crash, a kill), the path holds either the old file whole or the new one whole: the content
// goes to a temporary file beside the target, reaches the disk, and is renamed into place.
// An existing file keeps its permissions; a symbolic link stays a link and its target is
// replaced. On failure nothing at path has changed, and error says why in the system's words.
bool writeFileAtomically(const std::string& path, std::string_view content, std::string& error);

} // namespace zeltra
