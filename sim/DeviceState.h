#pragma once

#include "sim/BlockLayout.h"
#include "toolkit/SerialPort.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zeltra {

// The processor's settings as it hands them out: the payloads of the 39 data blocks.
class DeviceState {
public:
    // Every payload zero-filled, at its block's size.
    DeviceState();

    // The settings of a device fresh from the factory: within every range, EQ bands flat at
    // Q 10.4 with their frequencies spread over the band range.
    static DeviceState startValues();
    // Preset effect n (1..8): the settings of mode 8 + n.
    static DeviceState factoryEffect(int n);

    // Payload of block 0x01..0x27 (byte 2 of the block is element 0).
    Bytes& payload(int block);
    const Bytes& payload(int block) const;

    // A value of one or two bytes (high byte first) at a block position.
    int get(BlockPos at, int width = 1) const;
    void set(BlockPos at, int width, int value);
    int get(const DeviceField& field) const { return get(field.at, field.width); }
    void set(const DeviceField& field, int value) { set(field.at, field.width, value); }
    // The value a control shows, by its name in the layout ("HcSlide1(3)").
    int get(std::string_view control) const;
    void set(std::string_view control, int value);

    // What a slot store keeps: blocks 0x01..0x25.
    void copyRecallBlocksFrom(const DeviceState& other);

    bool operator==(const DeviceState&) const = default;

    // One line per block: the block number, a colon and its payload bytes, all hexadecimal
    // ("01: 68 78 00 00 68 78"). Blank lines and text after '#' are ignored; blocks the text
    // leaves out keep their start values.
    std::string toText() const;
    static std::optional<DeviceState> fromText(std::string_view text, std::string& error);
    // Replaces the file whole or not at all: a save that cannot complete leaves the old file as
    // it was (a FIFO takes the text as a stream, once a reader has it open). error names the
    // file and says why.
    bool saveFile(const std::string& path, std::string& error) const;
    // Refuses, with "path: reason" in error, a path it cannot read, a directory, an empty file
    // (what an interrupted save used to leave behind, not a state to start from), anything
    // longer than kMaxFileBytes and text that does not parse. Reads at most one byte beyond
    // the bound, so a device or a pipe that never ends is refused rather than read forever.
    // A FIFO that nobody writes to is refused at once rather than waited for.
    static std::optional<DeviceState> loadFile(const std::string& path, std::string& error);
    // A saved state is under 2 KiB; this leaves room for comments and nothing more.
    static constexpr std::size_t kMaxFileBytes = 1 << 20;

private:
    std::array<Bytes, kBlockCount> blocks_;
};

// The layout row of a control; throws std::invalid_argument for a name the layout lacks.
const DeviceField& fieldOf(std::string_view control);

// A value as the host sent it, stored the way the device takes it: a level outside its range is
// held at the nearer end, an entry number that names no entry is ignored, a switch byte is kept
// as it came.
void storeField(DeviceState& state, const DeviceField& field, int value);
// A band as the host sent it; a Q, gain or FrequencyCode above its range is held at its top.
void storeBand(DeviceState& state, const EqBandField& band, int q, int gain, int code);

} // namespace zeltra
