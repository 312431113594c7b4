#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zeltra {

// Preset files are in the Chinese ANSI code page (936). Both directions refuse, rather than
// guess at, a byte sequence the code page does not define or a character it cannot hold: a
// text that changed on its way through the file would reach the device changed.
std::optional<std::string> gbkToUtf8(std::string_view gbk);
// What the conversion takes back must give the text again: the code page's tables on either
// system map a few characters one way only (ICU drops the ones Unicode calls ignorable, both
// give U+F8F5 the byte FF, which no GBK sequence holds).
std::optional<std::string> utf8ToGbk(std::string_view utf8);

} // namespace zeltra
