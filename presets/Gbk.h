#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zeltra {

// Preset files are in the Chinese ANSI code page (936). Both directions refuse, rather than
// guess at, a byte sequence the code page does not define or a character it cannot hold: a
// text that changed on its way through the file would reach the device changed.
std::optional<std::string> gbkToUtf8(std::string_view gbk);
std::optional<std::string> utf8ToGbk(std::string_view utf8);

} // namespace zeltra
