// Prints what the text conversion makes of every GBK byte and byte pair, of every character of
// the Basic Multilingual Plane, and of each file named on the command line, one line each. The
// Linux build (ICU) and the Windows build (code page 936) must print the same bytes:
// tools/windows/test.sh compares them.
#include "presets/Gbk.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace {

std::string hex(const std::optional<std::string>& text)
{
    if (!text) return "refused";
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : *text) {
        out += digits[c >> 4];
        out += digits[c & 0x0F];
    }
    return out.empty() ? "empty" : out;
}

std::string utf8(char32_t c)
{
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

} // namespace

int main(int argc, char* argv[])
{
    for (int b = 1; b < 0x100; ++b) {
        const std::string one(1, static_cast<char>(b));
        std::printf("gbk %02X %s\n", b, hex(zeltra::gbkToUtf8(one)).c_str());
    }
    for (int lead = 0x81; lead <= 0xFE; ++lead)
        for (int trail = 0x00; trail <= 0xFF; ++trail) {
            const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
            std::printf("gbk %02X%02X %s\n", lead, trail, hex(zeltra::gbkToUtf8(pair)).c_str());
        }
    for (char32_t c = 1; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        std::printf("utf8 %04X %s\n", static_cast<unsigned>(c), hex(zeltra::utf8ToGbk(utf8(c))).c_str());
    }
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::printf("file %d %s\n", i, hex(zeltra::gbkToUtf8(bytes)).c_str());
    }
    return 0;
}
