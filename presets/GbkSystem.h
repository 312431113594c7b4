#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zeltra {

// The system's own conversion to code page 936 (ICU on Linux, the Windows code page on Windows),
// before the check that the text comes back the same.
std::optional<std::string> systemUtf8ToGbk(std::string_view utf8);

} // namespace zeltra
