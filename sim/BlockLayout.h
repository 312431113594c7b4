#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace zeltra {

// Where every parameter lives in the 39 data blocks the device hands out. Block bytes are
// numbered as on the wire: byte 0 is 0x10, byte 1 the block number, the payload starts at 2.
// The same table names the parameter frame (group, item) that sets each value, so that frames
// and the bulk download can be applied to the blocks by looking a parameter up here.

constexpr int kFirstBlock = 0x01;
constexpr int kLastBlock = 0x27;
constexpr int kBlockCount = kLastBlock - kFirstBlock + 1;
// The last block a recall reads; the slots and modes hold the settings up to here.
constexpr int kLastRecallBlock = 0x25;

// Payload bytes of a block: 6 for 0x01..0x25, 11 for 0x26, 7 for 0x27; 0 for no block.
int payloadSize(int block);

// One byte (or the first of several) in a block.
struct BlockPos {
    std::uint8_t block;
    std::uint8_t byte; // 2.. (block bytes, not payload index)
};

enum class FieldKind {
    Level,    // a slider position or a code, lo..hi
    Switch,   // 0x7F or 0x00
    Selector, // entry number of a list or button, lo..hi
};

// A single-value parameter: its bytes (high byte first when width is 2), the frame that sets
// it and the range of its wire value.
struct DeviceField {
    std::string_view control; // the editor control that shows it
    BlockPos at;
    std::uint8_t width;       // 1 or 2
    std::uint8_t group;       // parameter frame group ...
    std::uint8_t item;        // ... and item
    std::uint8_t valueOffset; // first of its bytes among the frame's value bytes (panel lock)
    FieldKind kind;
    int lo;
    int hi;
};

// One band of a device equaliser: where its Q byte, gain byte and two-byte FrequencyCode are.
// The echo and reverb EQs are one seven-band equaliser of group 07 on the device.
struct EqBandField {
    std::string_view control; // band slider, e.g. "ucSlider7(0)"
    std::uint8_t group;       // band frame group (item 01)
    std::uint8_t band;        // band number in the frame
    BlockPos q;
    BlockPos gain;
    BlockPos freq;
    int maxHz; // highest frequency of the graph the band sits on (20000, or 400 low range)
};

constexpr int kQMax = 150;         // Q 15.0
constexpr int kGainMax = 240;      // +12.0 dB
constexpr int kGainZero = 120;     // 0.0 dB
constexpr int kFrequencyCodeMax = 2855; // 20000 Hz

std::span<const DeviceField> blockFields();
std::span<const EqBandField> eqBandFields();

} // namespace zeltra
