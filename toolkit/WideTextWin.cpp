/*
 * Converts between UTF-8 and UTF-16 using the Win32 code-page calls. Each direction makes two
 * passes: the first call, given no buffer, returns the length needed, and the second fills a
 * string of exactly that length.
 */
#include "toolkit/WideText.h"

#include <windows.h>

namespace zeltra {

std::wstring toWide(const std::string& utf8)
{
    // Empty input returns before any conversion call, so the length query never sees a zero-length
    // source.
    if (utf8.empty()) return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    // The length is clamped at zero before it sizes the buffer, so a failed length query gives an
    // empty result.
    std::wstring out(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), length);
    return out;
}

std::string fromWide(const std::wstring& utf16)
{
    if (utf16.empty()) return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string out(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), out.data(), length, nullptr,
                        nullptr);
    return out;
}

} // namespace zeltra
