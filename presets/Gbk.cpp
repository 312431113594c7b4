/*
 * Converts UTF-8 to GBK with the system converter, and refuses any result that does not convert
 * back to the same text.
 */
#include "presets/Gbk.h"

#include "presets/GbkSystem.h"

namespace zeltra {

std::optional<std::string> utf8ToGbk(std::string_view utf8)
{
    std::optional<std::string> gbk = systemUtf8ToGbk(utf8);
    if (gbk && gbkToUtf8(*gbk) != std::optional<std::string>(std::string(utf8))) return std::nullopt;
    return gbk;
}

} // namespace zeltra
