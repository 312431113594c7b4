#include "presets/Gbk.h"
#include "presets/GbkSystem.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/ustring.h>

#include <memory>
#include <vector>

namespace zeltra {

namespace {

struct ConverterClose {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterClose>;

// A converter that stops at the first byte or character it cannot map.
Converter openStrict()
{
    UErrorCode status = U_ZERO_ERROR;
    Converter c(ucnv_open("windows-936", &status));
    if (U_FAILURE(status)) return nullptr;
    ucnv_setToUCallBack(c.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setFromUCallBack(c.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status)) return nullptr;
    return c;
}

// ICU's table maps the single byte FF to a private-use character; code page 936 defines no
// such byte, and no GBK sequence holds one. Both systems refuse it alike.
constexpr char Undefined = '\xFF';

} // namespace

std::optional<std::string> gbkToUtf8(std::string_view gbk)
{
    if (gbk.empty()) return std::string();
    if (gbk.find(Undefined) != std::string_view::npos) return std::nullopt;
    Converter c = openStrict();
    if (!c) return std::nullopt;
    // One code unit per byte at most.
    std::vector<UChar> utf16(gbk.size() + 1);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t units = ucnv_toUChars(c.get(), utf16.data(), static_cast<int32_t>(utf16.size()), gbk.data(),
                                        static_cast<int32_t>(gbk.size()), &status);
    if (U_FAILURE(status)) return std::nullopt;

    std::string out(static_cast<std::size_t>(units) * 3 + 1, '\0');
    int32_t length = 0;
    u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &length, utf16.data(), units, &status);
    if (U_FAILURE(status)) return std::nullopt;
    out.resize(static_cast<std::size_t>(length));
    return out;
}

std::optional<std::string> systemUtf8ToGbk(std::string_view utf8)
{
    if (utf8.empty()) return std::string();
    Converter c = openStrict();
    if (!c) return std::nullopt;
    std::vector<UChar> utf16(utf8.size() + 1);
    int32_t units = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(utf16.data(), static_cast<int32_t>(utf16.size()), &units, utf8.data(),
                  static_cast<int32_t>(utf8.size()), &status);
    if (U_FAILURE(status)) return std::nullopt;

    // Two bytes per code unit at most.
    std::string out(static_cast<std::size_t>(units) * 2 + 1, '\0');
    const int32_t length =
        ucnv_fromUChars(c.get(), out.data(), static_cast<int32_t>(out.size()), utf16.data(), units, &status);
    if (U_FAILURE(status)) return std::nullopt;
    out.resize(static_cast<std::size_t>(length));
    return out;
}

} // namespace zeltra
