// The simulator's state reader: any text. What it takes has every block at its size, and what
// it takes, written out again, reads back as the same state.

#include "fuzz_check.h"

#include "sim/DeviceState.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zeltra;
    std::string error;
    const auto state = DeviceState::fromText(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!state) {
        FUZZ_CHECK(!error.empty(), "a refused state gives no reason");
        return 0;
    }
    for (int b = kFirstBlock; b <= kLastBlock; ++b)
        FUZZ_CHECK(static_cast<int>(state->payload(b).size()) == payloadSize(b), "a block read at the wrong size");
    const std::string text = state->toText();
    const auto again = DeviceState::fromText(text, error);
    FUZZ_CHECK(again.has_value(), "a state's own file is refused");
    FUZZ_CHECK(*again == *state, "a state's own file reads back as another state");
    return 0;
}
