/*
 * Describes each data block of the device's load sequence as a run of rows, and applies an echo
 * mode byte to the echo controls. Rows lists every row in block order. On first call, dataBlocks
 * slices it into one DataBlock per number from FirstBlock to LastBlock and works out each block's
 * length from the furthest byte its rows or unread list touch. findDataBlock indexes that vector
 * by number. applyEchoMode looks its byte up in EchoModes and turns controls on, turns them off,
 * or leaves them as they are.
 */
#include "params/BlockTable.h"

#include <algorithm>
#include <array>
#include <vector>

namespace zeltra {

namespace {

// A band slider array with its graph.
struct Bands {
    // The sliders whose fields a band row writes, indexed by the row's band number.
    ArrayRef<ucSlider> bands;
    // The graph that a redraw row refreshes from those sliders.
    ControlRef<ucEQLine> graph;
};

constexpr Bands Microphone{all<&Form1::ucSlider1>(), ref<&Form1::ucEQLine1>()};
constexpr Bands Music{all<&Form1::ucSlider2>(), ref<&Form1::ucEQLine2>()};
constexpr Bands Echo{all<&Form1::ucSlider3>(), ref<&Form1::ucEQLine3>()};
constexpr Bands Centre{all<&Form1::ucSlider4>(), ref<&Form1::ucEQLine4>()};
constexpr Bands Surround{all<&Form1::ucSlider5>(), ref<&Form1::ucEQLine5>()};
// Graph numbers do not follow slider numbers: the subwoofer bands draw on ucEQLine11 and the
// reverb bands on ucEQLine6.
constexpr Bands Subwoofer{all<&Form1::ucSlider6>(), ref<&Form1::ucEQLine11>()};
constexpr Bands Reverb{all<&Form1::ucSlider7>(), ref<&Form1::ucEQLine6>()};

// Each row maker fills only the fields its kind reads and leaves the rest at their defaults
// through designated initialisers.
constexpr BlockRow caption(int block, std::string_view text)
{
    return {.block = block, .kind = RowKind::Caption, .name = text};
}
constexpr BlockRow param(int block, std::string_view control)
{
    return {.block = block, .kind = RowKind::Param, .name = control};
}
// byte is the field's offset within the block, and an F row reads two bytes from there. For
// example, F(0x01, Microphone, 0, 4) takes bytes 4 and 5, which is why the next band's Q sits at
// byte 6.
constexpr BlockRow band(int block, const Bands& g, int index, BandPart part, int byte)
{
    return {.block = block, .kind = RowKind::Band, .bands = g.bands, .band = index, .part = part, .byte = byte};
}
constexpr BlockRow Q(int block, const Bands& g, int index, int byte)
{
    return band(block, g, index, BandPart::Q, byte);
}
constexpr BlockRow db(int block, const Bands& g, int index, int byte)
{
    return band(block, g, index, BandPart::db, byte);
}
constexpr BlockRow F(int block, const Bands& g, int index, int byte)
{
    return band(block, g, index, BandPart::F, byte);
}
// A redraw row reads no byte. Each one follows the last band row of its group, so the graph is
// given the values just written.
constexpr BlockRow redraw(int block, const Bands& g)
{
    return {.block = block, .kind = RowKind::Redraw, .bands = g.bands, .graph = g.graph};
}
// flag selects the lock group that the loaded check enables (when unlocked) or disables.
constexpr BlockRow lockFlag(int block, std::string_view check, int flag)
{
    return {.block = block, .kind = RowKind::LockFlag, .name = check, .flag = flag};
}
// The target slider's maximum becomes the source slider's value plus offset. With offset 50 and
// the source at 30, the upper end is 80.
constexpr BlockRow upperEnd(int block, std::string_view slider, std::string_view source, int offset)
{
    return {.block = block, .kind = RowKind::UpperEnd, .name = slider, .source = source, .offset = offset};
}

// Every row of every block, in the order a block is worked through.
constexpr BlockRow Rows[] = {
    caption(0x01, "正在加载麦克风数据......"),
    Q(0x01, Microphone, 0, 2), db(0x01, Microphone, 0, 3), F(0x01, Microphone, 0, 4),
    Q(0x01, Microphone, 1, 6), db(0x01, Microphone, 1, 7),

    F(0x02, Microphone, 1, 2), Q(0x02, Microphone, 2, 4), db(0x02, Microphone, 2, 5), F(0x02, Microphone, 2, 6),

    Q(0x03, Microphone, 3, 2), db(0x03, Microphone, 3, 3), F(0x03, Microphone, 3, 4),
    Q(0x03, Microphone, 4, 6), db(0x03, Microphone, 4, 7),

    F(0x04, Microphone, 4, 2), Q(0x04, Microphone, 5, 4), db(0x04, Microphone, 5, 5), F(0x04, Microphone, 5, 6),

    Q(0x05, Microphone, 6, 2), db(0x05, Microphone, 6, 3), F(0x05, Microphone, 6, 4),
    Q(0x05, Microphone, 7, 6), db(0x05, Microphone, 7, 7),

    F(0x06, Microphone, 7, 2), Q(0x06, Microphone, 8, 4), db(0x06, Microphone, 8, 5), F(0x06, Microphone, 8, 6),

    Q(0x07, Microphone, 9, 2), db(0x07, Microphone, 9, 3), F(0x07, Microphone, 9, 4),
    Q(0x07, Microphone, 10, 6), db(0x07, Microphone, 10, 7),

    F(0x08, Microphone, 10, 2), Q(0x08, Microphone, 11, 4), db(0x08, Microphone, 11, 5),
    F(0x08, Microphone, 11, 6),

    Q(0x09, Microphone, 12, 2), db(0x09, Microphone, 12, 3), param(0x09, "Command3"),

    F(0x0A, Microphone, 12, 2), redraw(0x0A, Microphone), param(0x0A, "MdSlide1(0)"), param(0x0A, "Check1"),

    caption(0x0B, "正在加载音乐数据......"),
    Q(0x0B, Music, 0, 4), db(0x0B, Music, 0, 5), F(0x0B, Music, 0, 6),

    Q(0x0C, Music, 1, 2), db(0x0C, Music, 1, 3), F(0x0C, Music, 1, 4), Q(0x0C, Music, 2, 6), db(0x0C, Music, 2, 7),

    F(0x0D, Music, 2, 2), Q(0x0D, Music, 3, 4), db(0x0D, Music, 3, 5), F(0x0D, Music, 3, 6),

    Q(0x0E, Music, 4, 2), db(0x0E, Music, 4, 3), F(0x0E, Music, 4, 4), Q(0x0E, Music, 5, 6), db(0x0E, Music, 5, 7),

    F(0x0F, Music, 5, 2), Q(0x0F, Music, 6, 4), db(0x0F, Music, 6, 5), F(0x0F, Music, 6, 6),

    Q(0x10, Music, 7, 2), db(0x10, Music, 7, 3), F(0x10, Music, 7, 4), Q(0x10, Music, 8, 6), db(0x10, Music, 8, 7),

    F(0x11, Music, 8, 2), Q(0x11, Music, 9, 4), db(0x11, Music, 9, 5), F(0x11, Music, 9, 6),

    Q(0x12, Music, 10, 2), db(0x12, Music, 10, 3), F(0x12, Music, 10, 4), redraw(0x12, Music),
    param(0x12, "ctSlide10(0)"), param(0x12, "Command4"),

    param(0x13, "Text5"), param(0x13, "ySlide1(0)"), param(0x13, "ySlide1(1)"), param(0x13, "ySlide1(2)"),

    param(0x14, "HcSlide1(5)"), param(0x14, "HcSlide1(4)"),
    caption(0x14, "正在加载超低音数据......"),
    Q(0x14, Subwoofer, 0, 4), db(0x14, Subwoofer, 0, 5), F(0x14, Subwoofer, 0, 6),

    Q(0x15, Subwoofer, 1, 2), db(0x15, Subwoofer, 1, 3), F(0x15, Subwoofer, 1, 4),
    param(0x15, "ctSlide4(0)"), param(0x15, "ctSlide4(1)"),

    param(0x16, "Command2"),
    caption(0x16, "正在加载中置数据......"),
    Q(0x16, Centre, 0, 3), db(0x16, Centre, 0, 4), F(0x16, Centre, 0, 5), Q(0x16, Centre, 1, 7),

    db(0x17, Centre, 1, 2), F(0x17, Centre, 1, 3), Q(0x17, Centre, 2, 5),
    param(0x17, "ctSlide2(3)"), param(0x17, "ctSlide4(2)"),

    db(0x18, Centre, 2, 2), F(0x18, Centre, 2, 3), redraw(0x18, Centre),
    param(0x18, "ctSlide2(0)"), param(0x18, "ctSlide2(1)"), param(0x18, "ctSlide2(2)"),

    param(0x19, "Command14"),
    caption(0x19, "正在加载效果数据......"),
    Q(0x19, Echo, 0, 3), db(0x19, Echo, 0, 4), F(0x19, Echo, 0, 5), Q(0x19, Echo, 1, 7),

    db(0x1A, Echo, 1, 2), F(0x1A, Echo, 1, 3), Q(0x1A, Echo, 2, 5), db(0x1A, Echo, 2, 6),

    F(0x1B, Echo, 2, 2), redraw(0x1B, Echo), param(0x1B, "HcSlide1(3)"), param(0x1B, "HcSlide1(2)"),

    param(0x1C, "Command5"), param(0x1C, "HcSlide1(1)"), param(0x1C, "HcSlide1(0)"),
    {.block = 0x1C, .kind = RowKind::EchoMode, .name = "List1"},
    Q(0x1C, Reverb, 0, 6), db(0x1C, Reverb, 0, 7),

    F(0x1D, Reverb, 0, 2), Q(0x1D, Reverb, 1, 4), db(0x1D, Reverb, 1, 5), F(0x1D, Reverb, 1, 6),

    Q(0x1E, Reverb, 2, 2), db(0x1E, Reverb, 2, 3), F(0x1E, Reverb, 2, 4), Q(0x1E, Reverb, 3, 6),
    db(0x1E, Reverb, 3, 7),

    F(0x1F, Reverb, 3, 2), redraw(0x1F, Reverb), param(0x1F, "ReSlide2(3)"), param(0x1F, "ReSlide2(2)"),

    param(0x20, "Command6"), param(0x20, "ReSlide2(0)"), param(0x20, "ReSlide2(1)"), param(0x20, "List2"),
    param(0x20, "ctSlide1(1)"), param(0x20, "ctSlide1(0)"),

    caption(0x21, "正在加载环绕部分数据......."),
    Q(0x21, Surround, 0, 2), db(0x21, Surround, 0, 3), F(0x21, Surround, 0, 4),
    Q(0x21, Surround, 1, 6), db(0x21, Surround, 1, 7),

    F(0x22, Surround, 1, 2), Q(0x22, Surround, 2, 4), db(0x22, Surround, 2, 5), F(0x22, Surround, 2, 6),
    redraw(0x22, Surround),

    param(0x23, "Command15"), param(0x23, "ctSlide3(0)"), param(0x23, "ctSlide3(1)"), param(0x23, "ctSlide3(2)"),
    param(0x23, "ctSlide3(3)"), param(0x23, "ctSlide3(4)"),

    Q(0x24, Subwoofer, 2, 2), db(0x24, Subwoofer, 2, 3), F(0x24, Subwoofer, 2, 4),
    Q(0x24, Subwoofer, 3, 6), db(0x24, Subwoofer, 3, 7),

    F(0x25, Subwoofer, 3, 2), Q(0x25, Subwoofer, 4, 4), db(0x25, Subwoofer, 4, 5), F(0x25, Subwoofer, 4, 6),
    redraw(0x25, Subwoofer),

    caption(0x26, "正在加载配置部分数据......"),
    param(0x26, "ctSlide6"), param(0x26, "ctSlide7"), param(0x26, "ctSlide8"),
    // A loaded maximum volume bounds the volume and initial volume below it, as the
    // maximum's own change handler does.
    upperEnd(0x26, "Yvslide1", "ctSlide7", 50), upperEnd(0x26, "ctSlide8", "ctSlide7", 50),
    param(0x26, "Command13"), param(0x26, "Command12"), param(0x26, "ctSlide9"),
    // Byte 12 last: the echo and reverb EQs belong to the groups of flags 4 and 5, and the
    // echo sliders end as flag 5 leaves them whatever the echo mode set.
    lockFlag(0x26, "Check2(0)", 0), lockFlag(0x26, "Check2(1)", 1), lockFlag(0x26, "Check2(2)", 2),
    lockFlag(0x26, "Check2(3)", 3), lockFlag(0x26, "Check2(4)", 4),

    param(0x27, "Command11"), param(0x27, "VScroll3"), param(0x27, "ctSlide5"),
    upperEnd(0x27, "M_VSlide1", "ctSlide5", 50), upperEnd(0x27, "ctSlide6", "ctSlide5", 50),
    param(0x27, "M_VSlide1"), param(0x27, "Yvslide1"), param(0x27, "YpSlide1"), param(0x27, "ctSlide11"),
    upperEnd(0x27, "ctSlide1(0)", "ctSlide11", 0),
};

// Payload bytes that carry nothing the editor reads; whatever they hold changes nothing.
constexpr int Unread09[] = {5, 6, 7};
constexpr int Unread0A[] = {6, 7};
constexpr int Unread0B[] = {2, 3};
constexpr int Unread13[] = {6, 7};
constexpr int Unread1A[] = {7};
// Unread bytes count toward a block's length. In block 0x1A the last row, db at byte 6, would give
// a length of 7, but unread byte 7 makes it 8.
struct UnreadBytes {
    int block;
    std::span<const int> bytes;
};
// Looked up by block number; a block with no entry keeps an empty unread list.
constexpr UnreadBytes Unread[] = {
    {0x09, Unread09}, {0x0A, Unread0A}, {0x0B, Unread0B}, {0x13, Unread13}, {0x1A, Unread1A},
};

// Each entry holds the mode byte, the List1 text to select, the enable state of each HcSlide1
// slider in order, the visibility of the Label12 headings, and the enable state of Label3[22] and
// [23]. Mode 0x00 disables all six sliders and keeps the headings and captions as they are.
constexpr EchoMode EchoModes[] = {
    {0x00, "关", {Turn::Off, Turn::Off, Turn::Off, Turn::Off, Turn::Off, Turn::Off}, Turn::Keep, Turn::Keep},
    {0x01, "LR回声", {Turn::On, Turn::On, Turn::On, Turn::On, Turn::On, Turn::On}, Turn::On, Turn::On},
    {0x02, "立体声回声", {Turn::On, Turn::On, Turn::On, Turn::On, Turn::Off, Turn::Off}, Turn::Off, Turn::Off},
    {0x03, "单声道回声", {Turn::On, Turn::On, Turn::On, Turn::On, Turn::Off, Turn::Off}, Turn::Off, Turn::Off},
};

// The last byte a row reads: the catalogue's field for the rows that name a parameter.
int lastByteOf(const BlockRow& row)
{
    // Param, EchoMode and LockFlag rows take offset and width from the catalogue: a field at byte
    // 3 of size 2 ends at byte 4. A name the catalogue lacks counts 0, as do Caption, Redraw and
    // UpperEnd rows, which read nothing from the reply.
    switch (row.kind) {
    case RowKind::Param:
    case RowKind::EchoMode:
    case RowKind::LockFlag: {
        const Parameter* p = findParameter(row.name);
        return p != nullptr ? p->block.byte + p->block.size - 1 : 0;
    }
    // An F field spans two bytes; Q and db take one each.
    case RowKind::Band: return row.byte + (row.part == BandPart::F ? 1 : 0);
    default: return 0;
    }
}

// Applies one Turn through the given member setter; Keep leaves the control's current state
// untouched.
void turn(Control& control, Turn t, void (Control::*set)(bool))
{
    if (t != Turn::Keep) (control.*set)(t == Turn::On);
}


} // namespace

std::span<const DataBlock> dataBlocks()
{
    // Built once, on first call, as a function-local static; later calls return the same vector,
    // so spans into it stay valid.
    static const std::vector<DataBlock> blocks = [] {
        std::vector<DataBlock> out;
        const std::span<const BlockRow> rows(Rows);
        // A block's rows are contiguous in Rows, so its first row and the next row with another
        // number bound it. A number with no rows finds first at the end and gets an empty span.
        for (int n = FirstBlock; n <= LastBlock; ++n) {
            const auto first = std::find_if(rows.begin(), rows.end(), [&](const BlockRow& r) { return r.block == n; });
            const auto last = std::find_if(first, rows.end(), [&](const BlockRow& r) { return r.block != n; });
            DataBlock block{n, rows.subspan(static_cast<std::size_t>(first - rows.begin()),
                                            static_cast<std::size_t>(last - first)),
                            {}};
            // Should a block have two entries here, the later one is the one kept.
            for (const UnreadBytes& u : Unread)
                if (u.block == n) block.unread = u.bytes;
            // Starting at 1 means even an empty block expects the leading 0x10 byte and the block
            // number byte. Block 0x25's last row, F at byte 6, ends at 7, so its length is 8.
            int lastByte = 1;
            for (const BlockRow& row : block.rows) lastByte = std::max(lastByte, lastByteOf(row));
            for (int byte : block.unread) lastByte = std::max(lastByte, byte);
            // A length in bytes; the engine compares twice this against the received hex text,
            // which has two digits per byte.
            block.length = lastByte + 1;
            out.push_back(block);
        }
        return out;
    }();
    return blocks;
}

const DataBlock* findDataBlock(int number)
{
    // Numbers outside FirstBlock to LastBlock give null. Inside that range, the vector holds one
    // entry per number in order, so number minus FirstBlock is the index.
    if (number < FirstBlock || number > LastBlock) return nullptr;
    return &dataBlocks()[static_cast<std::size_t>(number - FirstBlock)];
}

std::span<const EchoMode> echoModes() { return EchoModes; }

void applyEchoMode(Form1& f, int byte)
{
    const auto mode = std::find_if(std::begin(EchoModes), std::end(EchoModes),
                                   [&](const EchoMode& m) { return m.byte == byte; });
    // A byte that matches no mode changes nothing: the list, sliders and captions stay as they
    // were.
    if (mode == std::end(EchoModes)) return;

    const std::vector<std::string>& entries = f.List1.items();
    // The list entry is found by its text. If List1 lacks it, the selection stays as it was, but
    // the controls below are still turned.
    const auto entry = std::find(entries.begin(), entries.end(), mode->entry);
    if (entry != entries.end()) f.List1.setSelectedIndex(static_cast<int>(entry - entries.begin()));

    // Slider i follows the mode's sliders[i].
    for (std::size_t i = 0; i < f.HcSlide1.size(); ++i) turn(f.HcSlide1[i], mode->sliders[i], &Control::setEnabled);
    for (Label& heading : f.Label12) turn(heading, mode->headings, &Control::setVisible);
    turn(f.Label3[22], mode->rightCaptions, &Control::setEnabled);
    turn(f.Label3[23], mode->rightCaptions, &Control::setEnabled);
}

} // namespace zeltra
