#pragma once

#include <optional>
#include <string>

namespace zeltra {

// A line's settings as the link writes them: "baud,parity,data,stop", as in "38400,n,8,1".
struct LineSettings {
    enum class Parity { None, Even, Odd, Mark, Space };
    enum class StopBits { One, OneAndHalf, Two };

    int baud = 0;
    Parity parity = Parity::None;
    int dataBits = 8; // 5 to 8
    StopBits stopBits = StopBits::One;

    // Parity n, e, o, m or s in either case; nullopt when the text is not of that form.
    static std::optional<LineSettings> parse(const std::string& text);
};

} // namespace zeltra
