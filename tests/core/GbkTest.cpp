#include "presets/Gbk.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zeltra {
namespace {

struct Conversion {
    const char* what;
    std::string gbk;
    std::string utf8;
};

// Both directions, on Linux (ICU) and on Windows (code page 936) alike.
TEST(Gbk, TextsOfTheWindowTravelBothWays)
{
    const Conversion cases[] = {
        {"plain ASCII", "List2=3", "List2=3"},
        {"an echo mode", "\xC1\xA2\xCC\xE5\xC9\xF9\xBB\xD8\xC9\xF9", "立体声回声"},
        {"a room with a blank", "\xB7\xBF\xBC\xE4 A", "房间 A"},
        {"the euro sign, code page 936's single byte 80", "\x80", "€"},
    };
    for (const Conversion& c : cases) {
        EXPECT_EQ(gbkToUtf8(c.gbk), std::optional<std::string>(c.utf8)) << c.what;
        EXPECT_EQ(utf8ToGbk(c.utf8), std::optional<std::string>(c.gbk)) << c.what;
    }
}

TEST(Gbk, WhatTheCodePageDoesNotDefineIsRefusedNotGuessed)
{
    const std::string notGbk[] = {
        "\xFF",         // no GBK sequence holds this byte
        "abc\xFF",      //
        "\x81",         // a lead byte without its trail
        "\x81\x7F",     // 7F is no trail byte
        "\xB7\xBF\xFF", //
    };
    for (const std::string& bytes : notGbk) EXPECT_EQ(gbkToUtf8(bytes), std::nullopt) << bytes;

    const std::string notInTheCodePage[] = {
        "\xEF\xA3\xB5",     // U+F8F5, a private-use character the tables give the byte FF
        "\xC2\xAD",         // a soft hyphen, which ICU would drop without a word
        "\xF0\x9F\x98\x80", // an emoji
        "\xE0\xB8\x81",     // Thai
        "\xC3",             // not even UTF-8
    };
    for (const std::string& text : notInTheCodePage) EXPECT_EQ(utf8ToGbk(text), std::nullopt) << text;
}

} // namespace
} // namespace zeltra
