/*
 * Holds the fixed map from editor controls to bytes in the device's data blocks, plus payloadSize
 * for each block's length. The map is two constexpr tables in an unnamed namespace, reachable only
 * through blockFields and eqBandFields. Each DeviceField row gives a block and byte, a width, the
 * frame group and item that set the value, and its wire range; each EqBandField row gives the
 * three byte places of one band. Rows are grouped by page rather than by block, so finding a
 * control means searching the span by its control name. Several rows can share one frame: the five
 * Check2 rows all use group 0x08 item 0x0C, differ only by valueOffset 0 to 4, and land in bytes 8
 * to 12 of block 0x26.
 */
#include "sim/BlockLayout.h"

#include <array>

namespace zeltra {

// Counts payload bytes only; the payload starts at block byte 2, so the last payload byte is byte
// payloadSize + 1. For example, payloadSize(0x10) is 6 and payloadSize(0x26) is 11, while 0x00 and
// 0x28 give 0.
int payloadSize(int block)
{
    // Every recall block carries six payload bytes, block bytes 2 to 7, so a four-byte band record
    // often crosses a block edge. For example, ucSlider1(1) has its Q and gain at bytes 6 and 7 of
    // block 0x01 and its FrequencyCode at bytes 2 and 3 of block 0x02.
    if (block >= kFirstBlock && block <= kLastRecallBlock) return 6;
    // The rows for block 0x26 use bytes 2 to 12, the last five being the Check2 values.
    if (block == 0x26) return 11;
    // The rows for block 0x27 use bytes 2 to 8. M_VSlide1, Yvslide1 and YpSlide1 live here but are
    // set by group 0x02 and 0x03 frames, even though the block lies past kLastRecallBlock.
    if (block == 0x27) return 7;
    // Block 0, negative numbers and anything past 0x27 fall through to here.
    return 0;
}

namespace {

using K = FieldKind;

// Bytes nobody reads (0x09 bytes 5-7, 0x0A bytes 6-7, 0x0B bytes 2-3, 0x13 bytes 6-7,
// 0x1A byte 7) have no row.
constexpr std::array kFields{
    // microphone
    DeviceField{"Command3", {0x09, 4}, 1, 0x02, 0x08, 0, K::Switch, 0, 0x7F},
    DeviceField{"MdSlide1(0)", {0x0A, 4}, 1, 0x02, 0x02, 0, K::Level, 0, 155},
    DeviceField{"Check1", {0x0A, 5}, 1, 0x02, 0x0A, 0, K::Switch, 0, 0x7F},
    // music
    DeviceField{"ctSlide10(0)", {0x12, 6}, 1, 0x03, 0x0E, 0, K::Level, 0, 155},
    DeviceField{"Command4", {0x12, 7}, 1, 0x03, 0x0B, 0, K::Switch, 0, 0x7F},
    DeviceField{"Text5", {0x13, 2}, 1, 0x03, 0x0C, 0, K::Level, 1, 13},
    DeviceField{"ySlide1(0)", {0x13, 3}, 1, 0x03, 0x03, 0, K::Level, 0, 80},
    DeviceField{"ySlide1(1)", {0x13, 4}, 1, 0x03, 0x04, 0, K::Level, 0, 80},
    DeviceField{"ySlide1(2)", {0x13, 5}, 1, 0x03, 0x05, 0, K::Level, 0, 80},
    // echo
    DeviceField{"HcSlide1(5)", {0x14, 2}, 1, 0x07, 0x10, 0, K::Level, 0, 100},
    DeviceField{"HcSlide1(4)", {0x14, 3}, 1, 0x07, 0x11, 0, K::Level, 0, 100},
    DeviceField{"HcSlide1(3)", {0x1B, 4}, 2, 0x07, 0x0F, 0, K::Level, 0, 1400},
    DeviceField{"HcSlide1(2)", {0x1B, 6}, 2, 0x07, 0x0E, 0, K::Level, 0, 472},
    DeviceField{"Command5", {0x1C, 2}, 1, 0x07, 0x0B, 0, K::Switch, 0, 0x7F},
    DeviceField{"HcSlide1(1)", {0x1C, 3}, 1, 0x07, 0x0D, 0, K::Level, 0, 100},
    DeviceField{"HcSlide1(0)", {0x1C, 4}, 1, 0x07, 0x0C, 0, K::Level, 0, 100},
    DeviceField{"List1", {0x1C, 5}, 1, 0x07, 0x0A, 0, K::Selector, 0, 3},
    // reverb and effect level
    DeviceField{"ReSlide2(3)", {0x1F, 4}, 2, 0x07, 0x07, 0, K::Level, 0, 1400},
    DeviceField{"ReSlide2(2)", {0x1F, 6}, 2, 0x07, 0x06, 0, K::Level, 0, 472},
    DeviceField{"Command6", {0x20, 2}, 1, 0x07, 0x03, 0, K::Switch, 0, 0x7F},
    DeviceField{"ReSlide2(0)", {0x20, 3}, 1, 0x07, 0x04, 0, K::Level, 0, 100},
    DeviceField{"ReSlide2(1)", {0x20, 4}, 1, 0x07, 0x05, 0, K::Level, 0, 100},
    DeviceField{"List2", {0x20, 5}, 1, 0x07, 0x02, 0, K::Selector, 0, 7},
    DeviceField{"ctSlide1(1)", {0x20, 6}, 1, 0x07, 0x09, 0, K::Level, 0, 100}, // 100 - position
    DeviceField{"ctSlide1(0)", {0x20, 7}, 1, 0x07, 0x08, 0, K::Level, 0, 50},
    // subwoofer
    DeviceField{"ctSlide4(0)", {0x15, 6}, 1, 0x04, 0x02, 0, K::Level, 0, 80},
    DeviceField{"ctSlide4(1)", {0x15, 7}, 1, 0x04, 0x03, 0, K::Level, 0, 250},
    DeviceField{"Command2", {0x16, 2}, 1, 0x04, 0x04, 0, K::Switch, 0, 0x7F},
    DeviceField{"ctSlide4(2)", {0x17, 7}, 1, 0x04, 0x05, 0, K::Level, 0, 100},
    // centre
    DeviceField{"ctSlide2(3)", {0x17, 6}, 1, 0x05, 0x06, 0, K::Level, 0, 80},
    DeviceField{"ctSlide2(0)", {0x18, 5}, 1, 0x05, 0x02, 0, K::Level, 0, 80},
    DeviceField{"ctSlide2(1)", {0x18, 6}, 1, 0x05, 0x03, 0, K::Level, 0, 80},
    DeviceField{"ctSlide2(2)", {0x18, 7}, 1, 0x05, 0x04, 0, K::Level, 0, 80},
    DeviceField{"Command14", {0x19, 2}, 1, 0x05, 0x05, 0, K::Switch, 0, 0x7F},
    // surround
    DeviceField{"Command15", {0x23, 2}, 1, 0x06, 0x05, 0, K::Switch, 0, 0x7F},
    DeviceField{"ctSlide3(0)", {0x23, 3}, 1, 0x06, 0x02, 0, K::Level, 0, 80},
    DeviceField{"ctSlide3(1)", {0x23, 4}, 1, 0x06, 0x03, 0, K::Level, 0, 80},
    DeviceField{"ctSlide3(2)", {0x23, 5}, 1, 0x06, 0x04, 0, K::Level, 0, 80},
    DeviceField{"ctSlide3(3)", {0x23, 6}, 1, 0x06, 0x06, 0, K::Level, 0, 100},
    DeviceField{"ctSlide3(4)", {0x23, 7}, 1, 0x06, 0x07, 0, K::Level, 0, 80},
    // volume settings, input and panel lock (not part of a recall)
    DeviceField{"ctSlide6", {0x26, 2}, 1, 0x08, 0x02, 0, K::Level, 0, 80},
    DeviceField{"ctSlide7", {0x26, 3}, 1, 0x08, 0x03, 0, K::Level, 0, 30},
    DeviceField{"ctSlide8", {0x26, 4}, 1, 0x08, 0x04, 0, K::Level, 0, 80},
    DeviceField{"Command13", {0x26, 5}, 1, 0x08, 0x05, 0, K::Selector, 1, 3},
    DeviceField{"Command12", {0x26, 6}, 1, 0x08, 0x06, 0, K::Switch, 0, 0x7F},
    DeviceField{"ctSlide9", {0x26, 7}, 1, 0x08, 0x07, 0, K::Level, 0, 80},
    DeviceField{"Check2(0)", {0x26, 8}, 1, 0x08, 0x0C, 0, K::Switch, 0, 0x7F},
    DeviceField{"Check2(1)", {0x26, 9}, 1, 0x08, 0x0C, 1, K::Switch, 0, 0x7F},
    DeviceField{"Check2(2)", {0x26, 10}, 1, 0x08, 0x0C, 2, K::Switch, 0, 0x7F},
    DeviceField{"Check2(3)", {0x26, 11}, 1, 0x08, 0x0C, 3, K::Switch, 0, 0x7F},
    DeviceField{"Check2(4)", {0x26, 12}, 1, 0x08, 0x0C, 4, K::Switch, 0, 0x7F},
    DeviceField{"Command11", {0x27, 2}, 1, 0x08, 0x08, 0, K::Switch, 0, 0x7F},
    DeviceField{"VScroll3", {0x27, 3}, 1, 0x08, 0x09, 0, K::Level, 0, 7}, // seconds - 1
    DeviceField{"ctSlide5", {0x27, 4}, 1, 0x08, 0x01, 0, K::Level, 0, 30},
    DeviceField{"M_VSlide1", {0x27, 5}, 1, 0x02, 0x07, 0, K::Level, 0, 80},
    DeviceField{"Yvslide1", {0x27, 6}, 1, 0x03, 0x02, 0, K::Level, 0, 80},
    DeviceField{"YpSlide1", {0x27, 7}, 1, 0x03, 0x0A, 0, K::Level, 0, 100},
    DeviceField{"ctSlide11", {0x27, 8}, 1, 0x08, 0x0A, 0, K::Level, 0, 50},
};

// The highest graph frequency, stored in each band row as maxHz: the five subwoofer bands,
// ucSlider6(0) to (4), take kLow, and every other band takes kFull. Echo and reverb share group
// 0x07 with band numbers 0 to 6, so ucSlider7(i) is band 3 + i. ucSlider1(12) has its
// FrequencyCode at block 0x0A byte 2 because Command3 takes byte 4 of block 0x09.
constexpr int kFull = 20000;
constexpr int kLow = 400;

// Most bands follow each other in the block stream, but not all: the thirteenth microphone
// band has the phase between its gain and its frequency, and the subwoofer bands are split.
constexpr std::array kBands{
    EqBandField{"ucSlider1(0)", 0x02, 0, {0x01, 2}, {0x01, 3}, {0x01, 4}, kFull},
    EqBandField{"ucSlider1(1)", 0x02, 1, {0x01, 6}, {0x01, 7}, {0x02, 2}, kFull},
    EqBandField{"ucSlider1(2)", 0x02, 2, {0x02, 4}, {0x02, 5}, {0x02, 6}, kFull},
    EqBandField{"ucSlider1(3)", 0x02, 3, {0x03, 2}, {0x03, 3}, {0x03, 4}, kFull},
    EqBandField{"ucSlider1(4)", 0x02, 4, {0x03, 6}, {0x03, 7}, {0x04, 2}, kFull},
    EqBandField{"ucSlider1(5)", 0x02, 5, {0x04, 4}, {0x04, 5}, {0x04, 6}, kFull},
    EqBandField{"ucSlider1(6)", 0x02, 6, {0x05, 2}, {0x05, 3}, {0x05, 4}, kFull},
    EqBandField{"ucSlider1(7)", 0x02, 7, {0x05, 6}, {0x05, 7}, {0x06, 2}, kFull},
    EqBandField{"ucSlider1(8)", 0x02, 8, {0x06, 4}, {0x06, 5}, {0x06, 6}, kFull},
    EqBandField{"ucSlider1(9)", 0x02, 9, {0x07, 2}, {0x07, 3}, {0x07, 4}, kFull},
    EqBandField{"ucSlider1(10)", 0x02, 10, {0x07, 6}, {0x07, 7}, {0x08, 2}, kFull},
    EqBandField{"ucSlider1(11)", 0x02, 11, {0x08, 4}, {0x08, 5}, {0x08, 6}, kFull},
    EqBandField{"ucSlider1(12)", 0x02, 12, {0x09, 2}, {0x09, 3}, {0x0A, 2}, kFull},

    EqBandField{"ucSlider2(0)", 0x03, 0, {0x0B, 4}, {0x0B, 5}, {0x0B, 6}, kFull},
    EqBandField{"ucSlider2(1)", 0x03, 1, {0x0C, 2}, {0x0C, 3}, {0x0C, 4}, kFull},
    EqBandField{"ucSlider2(2)", 0x03, 2, {0x0C, 6}, {0x0C, 7}, {0x0D, 2}, kFull},
    EqBandField{"ucSlider2(3)", 0x03, 3, {0x0D, 4}, {0x0D, 5}, {0x0D, 6}, kFull},
    EqBandField{"ucSlider2(4)", 0x03, 4, {0x0E, 2}, {0x0E, 3}, {0x0E, 4}, kFull},
    EqBandField{"ucSlider2(5)", 0x03, 5, {0x0E, 6}, {0x0E, 7}, {0x0F, 2}, kFull},
    EqBandField{"ucSlider2(6)", 0x03, 6, {0x0F, 4}, {0x0F, 5}, {0x0F, 6}, kFull},
    EqBandField{"ucSlider2(7)", 0x03, 7, {0x10, 2}, {0x10, 3}, {0x10, 4}, kFull},
    EqBandField{"ucSlider2(8)", 0x03, 8, {0x10, 6}, {0x10, 7}, {0x11, 2}, kFull},
    EqBandField{"ucSlider2(9)", 0x03, 9, {0x11, 4}, {0x11, 5}, {0x11, 6}, kFull},
    EqBandField{"ucSlider2(10)", 0x03, 10, {0x12, 2}, {0x12, 3}, {0x12, 4}, kFull},

    EqBandField{"ucSlider6(0)", 0x04, 0, {0x14, 4}, {0x14, 5}, {0x14, 6}, kLow},
    EqBandField{"ucSlider6(1)", 0x04, 1, {0x15, 2}, {0x15, 3}, {0x15, 4}, kLow},
    EqBandField{"ucSlider6(2)", 0x04, 2, {0x24, 2}, {0x24, 3}, {0x24, 4}, kLow},
    EqBandField{"ucSlider6(3)", 0x04, 3, {0x24, 6}, {0x24, 7}, {0x25, 2}, kLow},
    EqBandField{"ucSlider6(4)", 0x04, 4, {0x25, 4}, {0x25, 5}, {0x25, 6}, kLow},

    EqBandField{"ucSlider4(0)", 0x05, 0, {0x16, 3}, {0x16, 4}, {0x16, 5}, kFull},
    EqBandField{"ucSlider4(1)", 0x05, 1, {0x16, 7}, {0x17, 2}, {0x17, 3}, kFull},
    EqBandField{"ucSlider4(2)", 0x05, 2, {0x17, 5}, {0x18, 2}, {0x18, 3}, kFull},

    EqBandField{"ucSlider3(0)", 0x07, 0, {0x19, 3}, {0x19, 4}, {0x19, 5}, kFull},
    EqBandField{"ucSlider3(1)", 0x07, 1, {0x19, 7}, {0x1A, 2}, {0x1A, 3}, kFull},
    EqBandField{"ucSlider3(2)", 0x07, 2, {0x1A, 5}, {0x1A, 6}, {0x1B, 2}, kFull},
    EqBandField{"ucSlider7(0)", 0x07, 3, {0x1C, 6}, {0x1C, 7}, {0x1D, 2}, kFull},
    EqBandField{"ucSlider7(1)", 0x07, 4, {0x1D, 4}, {0x1D, 5}, {0x1D, 6}, kFull},
    EqBandField{"ucSlider7(2)", 0x07, 5, {0x1E, 2}, {0x1E, 3}, {0x1E, 4}, kFull},
    EqBandField{"ucSlider7(3)", 0x07, 6, {0x1E, 6}, {0x1E, 7}, {0x1F, 2}, kFull},

    EqBandField{"ucSlider5(0)", 0x06, 0, {0x21, 2}, {0x21, 3}, {0x21, 4}, kFull},
    EqBandField{"ucSlider5(1)", 0x06, 1, {0x21, 6}, {0x21, 7}, {0x22, 2}, kFull},
    EqBandField{"ucSlider5(2)", 0x06, 2, {0x22, 4}, {0x22, 5}, {0x22, 6}, kFull},
};

} // namespace

// Returns a view over the constexpr table, which has static storage, so the span stays valid for
// the whole program without a copy. A two-byte row such as HcSlide1(3) at block 0x1B byte 4 holds
// its value high byte first in bytes 4 and 5, as its top value of 1400 exceeds one byte.
std::span<const DeviceField> blockFields() { return kFields; }
// The same for the band table. Its rows follow block order within each equaliser, except that the
// subwoofer bands jump from block 0x15 to block 0x24.
std::span<const EqBandField> eqBandFields() { return kBands; }

} // namespace zeltra
