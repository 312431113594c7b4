/*
 * Holds the processor's settings as one payload per block from kFirstBlock to kLastBlock, each
 * sized by payloadSize, and reads and writes high-byte-first values at block positions. Named
 * controls resolve through fieldOf to layout rows, and storeField and storeBand apply host values
 * under the device's range rules. startValues builds the factory settings, and factoryEffect
 * layers each preset's effect values on top of them. toText and fromText turn a state into
 * hexadecimal lines and back, and saveFile writes that text atomically.
 */
#include "sim/DeviceState.h"

#include "params/Codecs.h"
#include "toolkit/AtomicFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <stdexcept>


namespace zeltra {

DeviceState::DeviceState()
{
    // Each payload gets its block's payloadSize in zero bytes; every later get and set relies on
    // these sizes through p.at.
    for (int b = kFirstBlock; b <= kLastBlock; ++b)
        blocks_[b - kFirstBlock].assign(static_cast<std::size_t>(payloadSize(b)), 0);
}

Bytes& DeviceState::payload(int block)
{
    // blocks_ is indexed from kFirstBlock, so block kFirstBlock is element 0.
    if (block < kFirstBlock || block > kLastBlock) throw std::out_of_range("no such block");
    return blocks_[block - kFirstBlock];
}

const Bytes& DeviceState::payload(int block) const
{
    if (block < kFirstBlock || block > kLastBlock) throw std::out_of_range("no such block");
    return blocks_[block - kFirstBlock];
}

int DeviceState::get(BlockPos at, int width) const
{
    const Bytes& p = payload(at.block);
    int value = 0;
    // Bytes accumulate high first: width 2 over 0x02 0x58 gives 2*256+88 = 600. Position byte 2 is
    // p[0], and a position past the payload throws out_of_range from at().
    for (int i = 0; i < width; ++i) value = value * 256 + p.at(at.byte - 2u + i);
    return value;
}

void DeviceState::set(BlockPos at, int width, int value)
{
    Bytes& p = payload(at.block);
    // Fills from the last byte back, shifting 8 bits each time: 600 at width 2 stores 0x02 then
    // 0x58. Bits above the width are dropped, so 300 at width 1 stores 0x2C.
    for (int i = width - 1; i >= 0; --i) {
        p.at(at.byte - 2u + i) = static_cast<std::uint8_t>(value & 0xFF);
        value >>= 8;
    }
}

// Both throw std::invalid_argument through fieldOf for a name the layout lacks.
int DeviceState::get(std::string_view control) const { return get(fieldOf(control)); }
void DeviceState::set(std::string_view control, int value) { set(fieldOf(control), value); }

const DeviceField& fieldOf(std::string_view control)
{
    // A linear search over the layout in which the first row with the name wins.
    for (const DeviceField& f : blockFields())
        if (f.control == control) return f;
    throw std::invalid_argument("no block field for " + std::string(control));
}

void storeField(DeviceState& state, const DeviceField& field, int value)
{
    // With lo 0 and hi 100, a Level of 130 stores 100. A Selector of 130 leaves the old value. A
    // Switch is stored as sent, cut to its width by set.
    switch (field.kind) {
    case FieldKind::Level:
        state.set(field, std::clamp(value, field.lo, field.hi));
        break;
    case FieldKind::Selector:
        if (value >= field.lo && value <= field.hi) state.set(field, value);
        break;
    case FieldKind::Switch:
        state.set(field, value);
        break;
    }
}

void storeBand(DeviceState& state, const EqBandField& band, int q, int gain, int code)
{
    // Only the tops are held. A negative value is not raised, and set masks it into the byte.
    state.set(band.q, 1, std::min(q, kQMax));
    state.set(band.gain, 1, std::min(gain, kGainMax));
    state.set(band.freq, 2, std::min(code, kFrequencyCodeMax));
}

void DeviceState::copyRecallBlocksFrom(const DeviceState& other)
{
    // Blocks after kLastRecallBlock keep this state's own bytes.
    for (int b = kFirstBlock; b <= kLastRecallBlock; ++b) payload(b) = other.payload(b);
}

namespace {

void setBand(DeviceState& s, const EqBandField& band, int q, int gain, int code)
{
    // Unlike storeBand, nothing is held at a top here.
    s.set(band.q, 1, q);
    s.set(band.gain, 1, gain);
    s.set(band.freq, 2, code);
}

// Band slider arrays are named "ucSliderN(i)"; the array is everything before the bracket.
std::string_view arrayOf(std::string_view control) { return control.substr(0, control.find('(')); }

int bandIndex(std::string_view control)
{
    // stoi reads the digits after the bracket and stops at ')': "ucSlider1(3)" gives 3.
    const auto open = control.find('(');
    return std::stoi(std::string(control.substr(open + 1)));
}

} // namespace

DeviceState DeviceState::startValues()
{
    DeviceState s;

    // Flat bands, spread evenly on a logarithmic axis from 20 Hz to the top of their graph,
    // the way the editor spreads its own start bands.
    std::map<std::string_view, int> bandCount;
    // Each array's size is counted first, so that every band's step can divide by its own array's
    // size.
    for (const EqBandField& band : eqBandFields()) ++bandCount[arrayOf(band.control)];
    for (const EqBandField& band : eqBandFields()) {
        const int n = bandCount[arrayOf(band.control)];
        // Five bands put index 2 at step 0.5, giving 20*sqrt(maxHz/20) Hz: 632 Hz for a 20000 Hz
        // top. A lone band sits at that same midpoint.
        const double step = n > 1 ? bandIndex(band.control) / double(n - 1) : 0.5;
        const double hz = 20.0 * std::pow(band.maxHz / 20.0, step);
        // min keeps rounding in pow from landing above maxHz. A frequency with no code stores code
        // 0.
        setBand(s, band, 104, kGainZero, frequencyCode(std::min(hz, double(band.maxHz))).value_or(0));
    }

    s.set("Command3", 0x7F); // microphone phase 180
    s.set("MdSlide1(0)", 40); // 60 Hz
    s.set("Check1", 0);

    s.set("ctSlide10(0)", 20); // 40 Hz
    s.set("Command4", 0);
    s.set("Text5", 7); // key 0
    s.set("ySlide1(0)", 70);
    s.set("ySlide1(1)", 70);
    s.set("ySlide1(2)", 60);

    s.set("List1", 1); // LR echo
    s.set("HcSlide1(0)", 40);
    s.set("HcSlide1(1)", 45); // 180 ms
    s.set("HcSlide1(4)", 40);
    s.set("HcSlide1(5)", 50); // 200 ms
    s.set("HcSlide1(2)", 100); // 120 Hz
    s.set("HcSlide1(3)", 600); // 10 kHz
    s.set("Command5", 0);

    s.set("List2", 3); // room B
    s.set("ReSlide2(0)", 20); // 20 ms
    s.set("ReSlide2(1)", 25); // 2.5 s
    s.set("ReSlide2(2)", 130); // 150 Hz
    s.set("ReSlide2(3)", 800); // 12 kHz
    s.set("Command6", 0);
    s.set("ctSlide1(1)", 50); // echo + reverb
    s.set("ctSlide1(0)", 35);

    s.set("ctSlide4(0)", 50);
    s.set("ctSlide4(1)", 100); // 120 Hz
    s.set("ctSlide4(2)", 10); // 30 Hz
    s.set("Command2", 0);

    s.set("ctSlide2(0)", 40);
    s.set("ctSlide2(1)", 45);
    s.set("ctSlide2(2)", 30);
    s.set("ctSlide2(3)", 60);
    s.set("Command14", 0);

    s.set("ctSlide3(0)", 40);
    s.set("ctSlide3(1)", 30);
    s.set("ctSlide3(2)", 35);
    s.set("ctSlide3(3)", 20);
    s.set("ctSlide3(4)", 60);
    s.set("Command15", 0);

    s.set("ctSlide6", 40);
    s.set("ctSlide7", 30); // 80
    s.set("ctSlide8", 40);
    s.set("Command13", 1); // BGM
    s.set("Command12", 0x7F);
    s.set("ctSlide9", 40); // not above the subwoofer volume
    // All five panel lock switches start off.
    for (const char* lock : {"Check2(0)", "Check2(1)", "Check2(2)", "Check2(3)", "Check2(4)"})
        s.set(lock, 0);
    s.set("Command11", 0x7F); // automatic
    s.set("VScroll3", 1);     // 2 s
    s.set("ctSlide5", 30);    // 80
    s.set("M_VSlide1", 55);
    s.set("Yvslide1", 60);
    s.set("YpSlide1", 50);
    s.set("ctSlide11", 50);
    return s;
}

DeviceState DeviceState::factoryEffect(int n)
{
    struct Effect {
        int echoMode, echoLevelL, echoTimeL, echoLevelR, echoTimeR, echoHighCut;
        int reverbType, reverbDelay, reverbTime, reverbHighCut, ratioByte, effectVolume;
        int presence; // gain step of the upper microphone bands, 0.1 dB
    };
    static constexpr Effect effects[8]{
        {1, 30, 30, 30, 35, 800, 1, 10, 12, 1000, 60, 30, 10},  // studio
        {2, 45, 55, 0, 0, 600, 2, 20, 20, 800, 40, 35, 20},     // karaoke bar
        {3, 50, 75, 0, 0, 500, 6, 40, 45, 700, 70, 32, 0},      // ballad
        {1, 35, 60, 35, 65, 700, 4, 30, 30, 900, 50, 38, 15},   // live hall
        {2, 25, 90, 0, 0, 400, 7, 60, 80, 600, 80, 28, -10},    // cathedral
        {1, 55, 40, 50, 45, 1000, 3, 15, 15, 1200, 30, 40, 30}, // rock
        {3, 40, 50, 0, 0, 650, 5, 25, 35, 850, 45, 33, 5},      // duet
        {0, 0, 0, 0, 0, 900, 1, 5, 6, 1100, 90, 20, 25},        // speech
    };
    // Checked before the table is indexed, so that effects[n - 1] stays inside its eight rows.
    if (n < 1 || n > 8) throw std::out_of_range("no such preset effect");
    const Effect& e = effects[n - 1];

    // Starts from the factory settings, so every parameter the table leaves out keeps its start
    // value.
    DeviceState s = startValues();
    s.set("List1", e.echoMode);
    s.set("HcSlide1(0)", e.echoLevelL);
    s.set("HcSlide1(1)", e.echoTimeL);
    s.set("HcSlide1(4)", e.echoLevelR);
    s.set("HcSlide1(5)", e.echoTimeR);
    s.set("HcSlide1(3)", e.echoHighCut);
    s.set("List2", e.reverbType);
    s.set("ReSlide2(0)", e.reverbDelay);
    s.set("ReSlide2(1)", e.reverbTime);
    s.set("ReSlide2(3)", e.reverbHighCut);
    s.set("ctSlide1(1)", e.ratioByte);
    s.set("ctSlide1(0)", e.effectVolume);
    for (const EqBandField& band : eqBandFields()) {
        // Only bands 8 and up of ucSlider1 take the presence step: presence -10 stores kGainZero -
        // 10.
        if (arrayOf(band.control) != "ucSlider1" || band.band < 8) continue;
        s.set(band.gain, 1, kGainZero + e.presence);
    }
    return s;
}

std::string DeviceState::toText() const
{
    std::string out = "# ZELTRA device state: block number, then its payload bytes\n";
    // Eight bytes hold " %02X" with its terminator; block numbers print as two hex digits.
    char buf[8];
    for (int b = kFirstBlock; b <= kLastBlock; ++b) {
        std::snprintf(buf, sizeof buf, "%02X:", b);
        out += buf;
        for (std::uint8_t byte : payload(b)) {
            std::snprintf(buf, sizeof buf, " %02X", byte);
            out += buf;
        }
        out += '\n';
    }
    return out;
}

namespace {

bool parseHexByte(const std::string& token, int& value)
{
    // One or two hex digits only, so the value is always 0..255.
    if (token.empty() || token.size() > 2) return false;
    value = 0;
    for (char c : token) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        value = value * 16 + d;
    }
    return true;
}

} // namespace

std::optional<DeviceState> DeviceState::fromText(std::string_view text, std::string& error)
{
    // Starts from the start values, so a block the text leaves out keeps them.
    DeviceState s = startValues();
    std::array<bool, kBlockCount> seen{};
    std::istringstream lines{std::string(text)};
    std::string line;
    int lineNo = 0;
    // Prefixes the current line number to the reason and ends the parse with no state.
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNo) + ": " + why;
        return std::nullopt;
    };
    while (std::getline(lines, line)) {
        ++lineNo;
        // The comment is cut before the colon search, so a colon inside a comment is never read.
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        const auto colon = line.find(':');
        if (colon == std::string::npos) {
            // A line of only spaces, tabs or a carriage return is skipped, but any other text
            // without a colon is an error.
            if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
            return fail("expected a block number and a colon");
        }
        std::istringstream head(line.substr(0, colon));
        std::string numberToken, extra;
        int block = 0;
        // Exactly one token may stand before the colon. A payloadSize of 0 rejects a number that
        // names no block, so seen and blocks_ are only indexed in range.
        if (!(head >> numberToken) || (head >> extra) || !parseHexByte(numberToken, block) ||
            payloadSize(block) == 0)
            return fail("no block 01..27 before the colon");
        // A repeated block is refused rather than letting the later line win.
        if (seen[block - kFirstBlock]) return fail("block given twice");
        seen[block - kFirstBlock] = true;

        Bytes payload;
        std::istringstream tokens(line.substr(colon + 1));
        std::string token;
        while (tokens >> token) {
            int value = 0;
            if (!parseHexByte(token, value)) return fail("not a hex byte: " + token);
            payload.push_back(static_cast<std::uint8_t>(value));
        }
        // The byte count must match the block's size exactly; too few and too many both fail.
        if (static_cast<int>(payload.size()) != payloadSize(block))
            return fail("block " + numberToken + " needs " + std::to_string(payloadSize(block)) +
                        " bytes, has " + std::to_string(payload.size()));
        // s is returned only once every line has passed, so a failure midway leaves nothing half
        // applied.
        s.payload(block) = std::move(payload);
    }
    return s;
}

bool DeviceState::saveFile(const std::string& path, std::string& error) const
{
    // The text written is exactly what fromText reads back.
    return writeFileAtomically(path, toText(), error);
}

} // namespace zeltra
