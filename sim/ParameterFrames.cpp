#include "sim/ParameterFrames.h"

#include "sim/BlockLayout.h"

#include <algorithm>
#include <cstddef>

namespace zeltra {

namespace {

constexpr std::size_t kCountAt = 6;
constexpr std::size_t kGroupAt = 7;
constexpr std::size_t kItemAt = 8;
constexpr std::size_t kValuesAt = 9;
constexpr std::uint8_t kBandItem = 0x01;
constexpr std::uint8_t kBandCount = 7;
constexpr std::uint8_t kResetCount = 3;

// The reset frames of the equalisers, by the device bands each one returns to 0 dB. The echo
// and reverb EQs share group 07, so each has its own item there.
struct EqReset {
    std::uint8_t group;
    std::uint8_t item;
    std::uint8_t firstBand;
    std::uint8_t lastBand;
};
constexpr EqReset kResets[] = {
    {0x02, 0x09, 0, 12}, // microphone
    {0x03, 0x0D, 0, 10}, // music
    {0x04, 0x06, 0, 4},  // subwoofer
    {0x05, 0x07, 0, 2},  // centre
    {0x06, 0x08, 0, 2},  // surround
    {0x07, 0x13, 0, 2},  // echo
    {0x07, 0x12, 3, 6},  // reverb
};

int word(std::uint8_t high, std::uint8_t low) { return high * 256 + low; }

bool applyBand(DeviceState& state, const Bytes& frame)
{
    const std::uint8_t group = frame[kGroupAt];
    const std::uint8_t band = frame[kValuesAt];
    const auto bands = eqBandFields();
    const auto it = std::find_if(bands.begin(), bands.end(),
                                 [&](const EqBandField& b) { return b.group == group && b.band == band; });
    if (it == bands.end()) return false;
    storeBand(state, *it, frame[kValuesAt + 1], frame[kValuesAt + 2], word(frame[kValuesAt + 3], frame[kValuesAt + 4]));
    return true;
}

bool applyReset(DeviceState& state, const EqReset& reset)
{
    for (const EqBandField& b : eqBandFields())
        if (b.group == reset.group && b.band >= reset.firstBand && b.band <= reset.lastBand)
            state.set(b.gain, 1, kGainZero);
    return true;
}

// The fields one (group, item) sets; the panel lock sets five from one frame.
bool applyValues(DeviceState& state, const Bytes& frame)
{
    const std::uint8_t group = frame[kGroupAt];
    const std::uint8_t item = frame[kItemAt];
    std::size_t valueBytes = 0;
    bool any = false;
    for (const DeviceField& f : blockFields()) {
        if (f.group != group || f.item != item) continue;
        any = true;
        valueBytes = std::max<std::size_t>(valueBytes, f.valueOffset + f.width);
    }
    // The count is group, item and the value bytes; a frame of another shape is not this one.
    if (!any || std::size_t{frame[kCountAt]} != 2 + valueBytes) return false;
    for (const DeviceField& f : blockFields()) {
        if (f.group != group || f.item != item) continue;
        const std::size_t at = kValuesAt + f.valueOffset;
        storeField(state, f, f.width == 2 ? word(frame[at], frame[at + 1]) : frame[at]);
    }
    return true;
}

} // namespace

bool applyParameterFrame(DeviceState& state, const Bytes& frame)
{
    if (frame.size() <= kItemAt || frame.size() != kCountAt + 1 + frame[kCountAt]) return false;
    const std::uint8_t group = frame[kGroupAt];
    const std::uint8_t item = frame[kItemAt];
    const std::uint8_t count = frame[kCountAt];

    if (item == kBandItem && count == kBandCount) return applyBand(state, frame);
    if (count == kResetCount)
        for (const EqReset& r : kResets)
            if (r.group == group && r.item == item) return applyReset(state, r);
    return applyValues(state, frame);
}

} // namespace zeltra
