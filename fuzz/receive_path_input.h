#pragma once

// The input of fuzz_receive_path, shared with the seed writer.

#include "link/ReplyTable.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zeltra::receive_path {

// h0 state, h1 code or mode, h2 block, h3 CommandArg, h4 CommandIndex, h5 timers, h6 polls,
// h7 sends; then steps [c][d][c & MaxChunk bytes]: the bytes arrive ArrivalMs[c >> 6] ms from
// now, then the clock moves on d ms. c == LineError is a line error instead.
constexpr std::size_t HeaderSize = 8;
constexpr std::uint8_t LineError = 0xFF;
constexpr std::uint8_t MaxChunk = 0x3F;
// Late arrivals land inside the 20 ms a receive waits, or after it, or in a later step.
constexpr int ArrivalMs[4] = {0, 5, 12, 25};

enum State : std::uint8_t { ConnectClicked = 0, ConnectLoad = 1, Online = 2, Recall = 3 };

// Every code the engine knows; 0 is none pending, as at start and in the command-line tool's probe.
inline const std::vector<int>& knownCodes()
{
    static const std::vector<int> codes = [] {
        std::vector<int> out{0, 1, 11, 70, 71};
        for (const Acknowledgement& ack : acknowledgements())
            if (std::find(out.begin(), out.end(), ack.code) == out.end()) out.push_back(ack.code);
        return out;
    }();
    return codes;
}

inline std::uint8_t codeIndex(int code)
{
    const auto& codes = knownCodes();
    return static_cast<std::uint8_t>(std::find(codes.begin(), codes.end(), code) - codes.begin());
}

} // namespace zeltra::receive_path
