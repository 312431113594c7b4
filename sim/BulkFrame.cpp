#include "sim/BulkFrame.h"

#include "link/Frame.h"
#include "sim/BlockLayout.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zeltra {

namespace {

constexpr std::size_t kCountAt = FrameHeader.size();

// Runs of band records (Q, gain, FrequencyCode high byte first) that follow each other in the
// frame. The subwoofer EQ is split in two runs, and the thirteenth microphone band is no record
// at all: the microphone phase sits between its gain and its frequency.
struct BandRun {
    std::string_view slider;
    int first;
    int count;
    std::size_t at;
};
constexpr BandRun kBandRuns[] = {
    {"ucSlider1", 0, 12, 7},  // microphone
    {"ucSlider2", 0, 11, 61}, // music
    {"ucSlider6", 0, 2, 109}, // subwoofer, first two
    {"ucSlider4", 0, 3, 120}, // centre
    {"ucSlider3", 0, 3, 136}, // echo
    {"ucSlider7", 0, 4, 156}, // reverb
    {"ucSlider5", 0, 3, 182}, // surround
    {"ucSlider6", 2, 3, 200}, // subwoofer, last three
};

struct BandBytes {
    std::string_view control;
    std::size_t q;
    std::size_t gain;
    std::size_t freq;
};
constexpr BandBytes kLoneBand{"ucSlider1(12)", 55, 56, 58};

// Single values by the control the layout knows them by; a two-byte field takes the position
// after its own as the low byte.
struct ValueAt {
    std::size_t at;
    std::string_view control;
};
constexpr ValueAt kValues[] = {
    {57, "Command3"}, {60, "MdSlide1(0)"},                                                // microphone
    {105, "Command4"}, {106, "ySlide1(0)"}, {107, "ySlide1(1)"}, {108, "ySlide1(2)"},     // music
    {117, "ctSlide4(0)"}, {118, "ctSlide4(1)"}, {119, "Command2"},                        // subwoofer
    {132, "ctSlide2(0)"}, {133, "ctSlide2(1)"}, {134, "ctSlide2(2)"}, {135, "Command14"}, // centre
    {148, "HcSlide1(3)"}, {150, "HcSlide1(2)"}, {152, "Command5"}, {153, "HcSlide1(1)"},
    {154, "HcSlide1(0)"}, {155, "List1"},                                                 // echo
    {172, "ReSlide2(3)"}, {174, "ReSlide2(2)"}, {176, "Command6"}, {177, "ReSlide2(0)"},
    {178, "ReSlide2(1)"}, {179, "List2"},                                                 // reverb
    {180, "ctSlide1(1)"}, {181, "ctSlide1(0)"},                                           // effect level
    {194, "Command15"}, {195, "ctSlide3(0)"}, {196, "ctSlide3(1)"}, {197, "ctSlide3(2)"},
    {198, "ctSlide3(3)"},                                                                 // surround
    {199, "ctSlide10(0)"}, {212, "ctSlide4(2)"}, {213, "ctSlide2(3)"}, {214, "ctSlide3(4)"},
    {215, "HcSlide1(5)"}, {216, "HcSlide1(4)"},                                           // the tail
};

int word(const Bytes& frame, std::size_t at) { return frame[at] * 256 + frame[at + 1]; }

const EqBandField& bandOf(std::string_view control)
{
    const auto bands = eqBandFields();
    const auto it =
        std::find_if(bands.begin(), bands.end(), [&](const EqBandField& b) { return b.control == control; });
    if (it == bands.end()) throw std::invalid_argument("no band field for " + std::string(control));
    return *it;
}

void applyBand(DeviceState& state, const Bytes& frame, const BandBytes& where)
{
    storeBand(state, bandOf(where.control), frame[where.q], frame[where.gain], word(frame, where.freq));
}

} // namespace

bool applyBulkFrame(DeviceState& state, const Bytes& frame)
{
    if (frame.size() != kBulkFrameSize || !std::equal(FrameHeader.begin(), FrameHeader.end(), frame.begin()) ||
        frame[kCountAt] != kBulkFrameCount)
        return false;

    for (const BandRun& run : kBandRuns) {
        for (int i = 0; i < run.count; ++i) {
            const std::string control = std::string(run.slider) + "(" + std::to_string(run.first + i) + ")";
            const std::size_t at = run.at + 4 * static_cast<std::size_t>(i);
            applyBand(state, frame, {control, at, at + 1, at + 2});
        }
    }
    applyBand(state, frame, kLoneBand);

    for (const ValueAt& v : kValues) {
        const DeviceField& field = fieldOf(v.control);
        storeField(state, field, field.width == 2 ? word(frame, v.at) : frame[v.at]);
    }
    return true;
}

} // namespace zeltra
