#pragma once

// The 39 data blocks the processor hands out, as data: for each block the rows in the order
// they are worked through and the payload bytes nobody reads. A parameter's byte position,
// codec and display come from the catalogue; this table adds the order, the progress
// captions, the EQ band fields, the graph redraws and the few rows that do more than write
// one control.

#include "params/Catalogue.h"

#include <array>
#include <span>
#include <string_view>

namespace zeltra {

enum class RowKind {
    Caption,  // progress caption of Label9: `name`
    Param,    // the catalogue's parameter `name`, decoded by its codec and written by setValue
    Band,     // one part of band slider `bands[band]` at `byte`
    Redraw,   // setVal of every band of `graph` from its band sliders, band 0 upwards
    EchoMode, // List1 by the entry's text and the echo controls' states (catalogue's "List1")
    LockFlag, // the catalogue's check box `name`, then the enabled state of lock group `flag`
    UpperEnd, // upper end of the slider `name` = position of the slider `source` + `offset`
};

enum class BandPart { Q, db, F };

struct BlockRow {
    int block = 0;
    RowKind kind = RowKind::Caption;
    std::string_view name{};
    // Band rows (F takes two bytes from `byte`).
    ArrayRef<ucSlider> bands{};
    int band = 0;
    BandPart part = BandPart::Q;
    int byte = 0;
    // Redraw rows.
    ControlRef<ucEQLine> graph{};
    // LockFlag rows: 0..4, the order of the flags.
    int flag = 0;
    // UpperEnd rows.
    std::string_view source{};
    int offset = 0;
};

struct DataBlock {
    int number = 0;
    std::span<const BlockRow> rows;
    std::span<const int> unread; // payload bytes that no row reads
    int length = 0;              // bytes of the whole reply: 0x10, the number and the payload
};

constexpr int FirstBlock = 0x01;
constexpr int LastBlock = 0x27;

// Blocks 0x01..0x27 in order.
std::span<const DataBlock> dataBlocks();
// Null for a number outside 0x01..0x27.
const DataBlock* findDataBlock(int number);

// The echo modes of block 0x1C byte 5: the List1 entry the byte selects by its text and what
// it does to the echo controls.
enum class Turn : signed char { Keep, Off, On };
struct EchoMode {
    int byte;
    std::string_view entry;
    std::array<Turn, 6> sliders; // HcSlide1(0..5) enabled
    Turn headings;               // Label12(0..3) shown
    Turn rightCaptions;          // Label3(22), Label3(23) enabled
};
std::span<const EchoMode> echoModes();
// Applies the row of `byte`; a byte without a row changes nothing.
void applyEchoMode(Form1& form, int byte);

} // namespace zeltra
