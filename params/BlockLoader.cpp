#include "params/BlockLoader.h"

#include "form/Form1.h"
#include "params/BlockTable.h"
#include "params/LockGroups.h"
#include "params/Codecs.h"

namespace zeltra {

namespace {

// The value a parameter's control takes for the wire number of its field; nothing when the
// byte names no state of the control (an unknown reverb type or input), which then keeps its own.
std::optional<int> decodeField(const Parameter& p, int wire)
{
    switch (p.codec) {
    case Codec::Position:
    case Codec::Position16: return decodePosition(wire);
    case Codec::EffectRatio: return decodeEffectRatio(wire);
    case Codec::HighCut: return decodeHighCut(wire);
    case Codec::MusicKey: return decodeMusicKey(wire);
    case Codec::SwitchingTime: return decodeSwitchingTime(wire);
    case Codec::Switch: return decodeSwitch(wire) ? 1 : 0;
    case Codec::Flag: return decodeFlag(wire) ? 1 : 0;
    case Codec::Selector: return decodeSelector(wire, p.min, p.max);
    }
    return std::nullopt;
}

// The catalogue's field of a row, provided it lies in this block.
const Parameter* fieldIn(int block, std::string_view control)
{
    const Parameter* p = findParameter(control);
    return p != nullptr && p->block.block == block ? p : nullptr;
}

void writeParameter(Form1& f, const Parameter& p, const std::string& rx)
{
    const std::optional<int> value = decodeField(p, readHexField(rx, p.block.byte, p.block.size));
    if (value) setValue(f, p, *value);
}

void writeBand(Form1& f, const BlockRow& row, const std::string& rx)
{
    const std::span<ucSlider> bands = row.bands(f);
    if (row.band < 0 || row.band >= static_cast<int>(bands.size())) return;
    ucSlider& band = bands[static_cast<std::size_t>(row.band)];
    switch (row.part) {
    case BandPart::Q: band.setQ(decodeQ(readHexField(rx, row.byte))); break;
    case BandPart::db: band.setDb(decodeGain(readHexField(rx, row.byte))); break;
    case BandPart::F: band.setF(frequencyFromCode(readHexField(rx, row.byte, 2))); break;
    }
}

void redraw(Form1& f, const BlockRow& row)
{
    ucEQLine& graph = row.graph(f);
    const std::span<ucSlider> bands = row.bands(f);
    // The graph's Changed handler may write band sliders back: read each band just before.
    for (std::size_t i = 0; i < bands.size(); ++i)
        graph.setVal(static_cast<int>(i), bands[i].F(), bands[i].db(), bands[i].Q());
}

} // namespace

BlockLoader::BlockLoader(Form1& form) : f_(form) {}

void BlockLoader::decode(int block, const std::string& rxHex)
{
    const DataBlock* table = findDataBlock(block);
    if (table == nullptr) return;

    for (const BlockRow& row : table->rows) {
        switch (row.kind) {
        case RowKind::Caption:
            f_.Label9.setCaption(std::string(row.name));
            break;
        case RowKind::Param:
            if (const Parameter* p = fieldIn(block, row.name)) writeParameter(f_, *p, rxHex);
            break;
        case RowKind::Band:
            writeBand(f_, row, rxHex);
            break;
        case RowKind::Redraw:
            redraw(f_, row);
            break;
        case RowKind::EchoMode:
            if (const Parameter* p = fieldIn(block, row.name))
                applyEchoMode(f_, readHexField(rxHex, p->block.byte, p->block.size));
            break;
        case RowKind::LockFlag:
            if (const Parameter* p = fieldIn(block, row.name)) {
                const bool locked = decodeFlag(readHexField(rxHex, p->block.byte, p->block.size));
                setValue(f_, *p, locked ? 1 : 0);
                setLockGroupEnabled(f_, row.flag, !locked);
            }
            break;
        case RowKind::UpperEnd: {
            const Parameter* target = findParameter(row.name);
            const Parameter* source = findParameter(row.source);
            if (target == nullptr || !target->slider || source == nullptr || !source->slider) break;
            Slider& slider = target->slider(f_);
            const int before = slider.value();
            slider.setMax(source->slider(f_).value() + row.offset);
            // A lowered upper end pulls the position down; its value box must follow, or the
            // next frame, which is built from the box, would carry the old number.
            if (slider.value() != before) setValue(f_, *target, slider.value());
            break;
        }
        }
    }
}

} // namespace zeltra
