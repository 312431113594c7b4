#pragma once

// The command frames that carry the processor's parameters, as tables: for each code its
// group, item and where its value is read from when the frame is built.

#include "params/Catalogue.h"
#include "toolkit/SerialPort.h"

#include <cstdint>
#include <span>

namespace zeltra {

// One band of an equaliser: count 7, item 01, then band number (CommandIndex), Q, gain and the
// FrequencyCode of the band slider CommandIndex - firstDeviceBand of the code's EQ group.
struct BandFrame {
    int code;
    std::uint8_t group;
};

enum class FrameShape {
    Byte,      // 10 bytes: one value byte
    Word,      // 11 bytes: one 16-bit value, high byte first
    ItemValue, // 9 bytes: the item byte carries the value (memory slot)
    Lock,      // 14 bytes: the five LockFlags
};

// Where a value is read from when the frame is built.
enum class FrameSource {
    Zero,        // the EQ resets carry no value
    Arg,         // CommandArg
    Index,       // CommandIndex
    Position,    // the slider's position
    FromHundred, // 100 minus the slider's position (effect ratio)
    Text,        // nearest((Val(text) + offset) * factor)
    IndexedText, // the same, from the text box at CommandIndex of `texts`
    Slot,        // nearest(Val(SlotText))
    LockFlags,   // the five panel-lock flags
};

// The item byte is CommandArg (the LR, centre and surround levels).
inline constexpr int ItemFromArg = -1;

struct ValueFrame {
    int code;
    std::uint8_t group;
    int item; // or ItemFromArg
    FrameShape shape = FrameShape::Byte;
    FrameSource source = FrameSource::Zero;
    ControlRef<Slider> slider{};
    ControlRef<TextBox> text{};
    ArrayRef<TextBox> texts{};
    double offset = 0;
    double factor = 1;
};

std::span<const BandFrame> bandFrames();
std::span<const ValueFrame> valueFrames();

// Whether the code is one of the parameter codes of the two tables.
bool isParamCode(int code);

// The frame of a parameter code, built from the window's controls and fields as they are now.
// Empty for a code of neither table, and for a CommandIndex that names no member of the
// band sliders or text boxes the code reads. A value outside 0..255 (0..65535 for a 16-bit
// value) is held at the nearer end, never wrapped.
Bytes buildParamFrame(const Form1& form, int code);

} // namespace zeltra
