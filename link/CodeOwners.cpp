/*
 * Maps a command code to the sender that builds its frame, by lookup in two fixed code lists, with
 * 71 as the one bulk code.
 */
#include "link/CodeOwners.h"

#include <algorithm>
#include <array>

namespace zeltra {

namespace {
constexpr std::array senderA{1,  2,  3,  5,  6,  7,  8,  9,  10, 11, 12, 17, 36, 37, 38, 40, 41, 42,
                             43, 44, 45, 46, 47, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 72, 98};
constexpr std::array senderB{13, 14, 19, 20, 21, 22, 24, 25, 28, 30, 31, 34, 59, 60,
                             61, 62, 63, 64, 66, 67, 69, 70, 73, 74, 76, 77, 78};
} // namespace

Sender senderOf(int code)
{
    // A is checked before B, so a code in both lists would go to A; a code in neither list and not
    // 71, such as 0, gives None.
    if (std::find(senderA.begin(), senderA.end(), code) != senderA.end()) return Sender::A;
    if (std::find(senderB.begin(), senderB.end(), code) != senderB.end()) return Sender::B;
    if (code == 71) return Sender::Bulk;
    return Sender::None;
}

} // namespace zeltra
