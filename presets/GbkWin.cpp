/*
 * Converts between code page 936 and UTF-8 with the Win32 calls, always by way of UTF-16. Each
 * step first asks for the output length with a null buffer, then converts into a buffer of exactly
 * that size, and refuses any result of another length. Empty input returns an empty string before
 * any call.
 */
#include "presets/Gbk.h"
#include "presets/GbkSystem.h"

#include <windows.h>

#include <limits>

namespace zeltra {

namespace {

constexpr UINT Gbk = 936;

// Caps sizes so that the int counts these calls take stay in range, including UTF-8 output of up
// to three bytes per input byte.
bool fits(std::size_t size) { return size <= static_cast<std::size_t>(std::numeric_limits<int>::max() / 4); }

} // namespace

std::optional<std::string> gbkToUtf8(std::string_view gbk)
{
    if (gbk.empty()) return std::string();
    if (!fits(gbk.size())) return std::nullopt;
    const int bytes = static_cast<int>(gbk.size());
    // MB_ERR_INVALID_CHARS refuses what the code page does not define instead of putting a
    // replacement character in its place.
    const int units = MultiByteToWideChar(Gbk, MB_ERR_INVALID_CHARS, gbk.data(), bytes, nullptr, 0);
    // Empty input returned above, so zero here means the call failed or met an undefined sequence.
    if (units <= 0) return std::nullopt;
    std::wstring utf16(static_cast<std::size_t>(units), L'\0');
    if (MultiByteToWideChar(Gbk, MB_ERR_INVALID_CHARS, gbk.data(), bytes, utf16.data(), units) != units)
        return std::nullopt;
    const int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16.data(), units, nullptr, 0,
                                           nullptr, nullptr);
    if (length <= 0) return std::nullopt;
    std::string out(static_cast<std::size_t>(length), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16.data(), units, out.data(), length, nullptr,
                            nullptr) != length)
        return std::nullopt;
    return out;
}

std::optional<std::string> systemUtf8ToGbk(std::string_view utf8)
{
    if (utf8.empty()) return std::string();
    if (!fits(utf8.size())) return std::nullopt;
    const int bytes = static_cast<int>(utf8.size());
    const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), bytes, nullptr, 0);
    if (units <= 0) return std::nullopt;
    std::wstring utf16(static_cast<std::size_t>(units), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), bytes, utf16.data(), units) != units)
        return std::nullopt;
    // No best fit: a character the code page cannot hold is refused, not replaced by a look-alike.
    BOOL defaulted = FALSE;
    const int length = WideCharToMultiByte(Gbk, WC_NO_BEST_FIT_CHARS, utf16.data(), units, nullptr, 0, nullptr,
                                           &defaulted);
    // defaulted is set when a character had to take the code page's default character, so such
    // text is refused rather than written changed.
    if (length <= 0 || defaulted) return std::nullopt;
    std::string out(static_cast<std::size_t>(length), '\0');
    if (WideCharToMultiByte(Gbk, WC_NO_BEST_FIT_CHARS, utf16.data(), units, out.data(), length, nullptr,
                            &defaulted) != length ||
        defaulted)
        return std::nullopt;
    return out;
}

} // namespace zeltra
