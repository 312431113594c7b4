// The simulator's frame parser: any host stream, cut anywhere. A frame split over several
// feeds is the same frame, so two devices, one fed the stream whole and one in chunks, must
// answer the same bytes and end in the same state; and every block keeps its size (the state
// file's round trip is fuzz_sim_state's).
//
// Input: [chunking seed][longest chunk][faults][stream...]; faults bit 0 garbage, bit 1 no
// acknowledgement, bit 2 drops a third of the answer's bytes (the same ones for both).

#include "fuzz_check.h"

#include "sim/DeviceModel.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace zeltra {
namespace {

void checkSizes(const DeviceState& s)
{
    for (int b = kFirstBlock; b <= kLastBlock; ++b)
        FUZZ_CHECK(static_cast<int>(s.payload(b).size()) == payloadSize(b), "a block changed its size");
}

} // namespace
} // namespace zeltra

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zeltra;
    if (size < 3) return 0;
    std::uint32_t seed = data[0] | 1u;
    const std::size_t longest = 1 + data[1] % 24;
    DeviceFaults faults;
    faults.garbage = data[2] & 1;
    faults.noAck = data[2] & 2;
    faults.dropRate = data[2] & 4 ? 1.0 / 3 : 0.0;
    faults.corruptDownloads = data[2] & 8 ? 2 : 0;
    // Four bulk frames' worth: the longest frame is 224 bytes, and a longer stream only costs
    // the parser's buffer more copying per run.
    const Bytes stream(data + 3, data + std::min<std::size_t>(size, 3 + 1024));

    // Copied rather than built: a device builds its eight preset effects, which costs more than a run.
    static const DeviceModel pristine;
    static DeviceModel whole, cut;
    whole = pristine;
    cut = pristine;
    whole.setFaults(faults);
    cut.setFaults(faults);
    const Bytes all = whole.feed(stream);

    Bytes pieces;
    for (std::size_t at = 0; at < stream.size();) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        const std::size_t n = std::min<std::size_t>(1 + seed % longest, stream.size() - at);
        const Bytes answer = cut.feed(Bytes(stream.begin() + static_cast<std::ptrdiff_t>(at),
                                            stream.begin() + static_cast<std::ptrdiff_t>(at + n)));
        pieces.insert(pieces.end(), answer.begin(), answer.end());
        at += n;
    }

    FUZZ_CHECK(all == pieces, "a stream cut into chunks was answered differently");
    FUZZ_CHECK(whole.state() == cut.state(), "a stream cut into chunks left another state");
    FUZZ_CHECK(whole.lastBulkFrame() == cut.lastBulkFrame(), "a stream cut into chunks kept another bulk frame");
    for (int m = 1; m <= DeviceModel::kModeCount; ++m) {
        FUZZ_CHECK(whole.mode(m) == cut.mode(m), "a stream cut into chunks stored other modes");
        checkSizes(whole.mode(m));
    }
    checkSizes(whole.state());
    return 0;
}
