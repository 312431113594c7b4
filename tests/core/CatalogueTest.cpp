/*
 * Checks the parameter catalogue against the form that the link fixture builds. Every catalogue
 * entry must find itself by name and match the fresh form's start value, slider range, value-box
 * text, button states and list size. Further tests pin down single captions, visibility and volume
 * limits of the fresh window, and check that setValue writes a control together with its value
 * box. The last tests check that the catalogue, the EQ groups and the frame tables cover one
 * shared set of codes, and that no two values share a payload byte or a preset line.
 */
#include "LinkFixture.h"

#include "link/ParamFrames.h"
#include "params/Catalogue.h"

#include <set>

namespace zeltra::testing {
namespace {

using CatalogueTest = LinkFixture;

// The window as it starts must show what the catalogue says it starts with, and each value
// box must already read as the display of its slider's start position.
TEST_F(CatalogueTest, FreshWindowShowsEveryStartValueOfTheCatalogue)
{
    // Collects control names so that a name listed twice fails the insert, whose second member is
    // false on a repeat.
    std::set<std::string_view> names;
    for (const Parameter& p : parameters()) {
        SCOPED_TRACE(std::string(p.control));
        EXPECT_TRUE(names.insert(p.control).second) << "listed twice";
        // Compared by address, so lookup by name must return the catalogue's own entry and not an
        // equal copy.
        EXPECT_EQ(findParameter(p.control), &p);
        EXPECT_EQ(valueOf(form, p), p.start);
        if (p.slider) {
            const Slider& s = p.slider(form);
            EXPECT_EQ(s.min(), p.min);
            EXPECT_EQ(s.max(), p.max);
        }
        if (p.text) {
            EXPECT_EQ(p.text(form).text(), p.startText);
            // ASSERT ends the test here if a text-box parameter has no display function, because
            // the next line calls through it.
            ASSERT_NE(p.display, nullptr);
            EXPECT_EQ(p.display(p.start), std::string(p.startText));
        }
        if (p.button) {
            EXPECT_EQ(p.button(form).caption(), p.startText);
            // A button steps through one state per value in min..max. For example, min 0 and max 2
            // need three states.
            EXPECT_EQ(static_cast<int>(p.states.size()), p.max - p.min + 1);
        }
        if (p.list) {
            // A list holds the entries 0..max, hence max + 1 items.
            EXPECT_EQ(static_cast<int>(p.list(form).items().size()), p.max + 1);
        }
    }
    // A name that matches no entry must give null rather than a near match.
    EXPECT_EQ(findParameter("HcSlide1(9)"), nullptr);
}

TEST_F(CatalogueTest, StartValuesAsTheWindowShowsThem)
{
    // Only the microphone phase starts at 180.
    EXPECT_EQ(form.Command3.caption(), "180");
    for (const Button* phase : {&form.Command2, &form.Command4, &form.Command5, &form.Command6, &form.Command14,
                                &form.Command15})
        EXPECT_EQ(phase->caption(), "0");
    EXPECT_EQ(form.ctSlide1[1].value(), 0);
    EXPECT_EQ(form.Text8[1].text(), "混响 100%");
    EXPECT_EQ(form.ctSlide5.value(), 30);
    EXPECT_EQ(form.Text13.text(), "80");
    EXPECT_EQ(form.Text15.text(), "80");
    EXPECT_EQ(form.ctSlide11.value(), 50);
    EXPECT_EQ(form.Text21.text(), "50");
    // Upper limits between the volumes, as they stand before any edit.
    EXPECT_EQ(form.ctSlide1[0].max(), 50);
    EXPECT_EQ(form.M_VSlide1.max(), 80);
    EXPECT_EQ(form.ctSlide6.max(), 80);
    EXPECT_EQ(form.Yvslide1.max(), 80);
    EXPECT_EQ(form.ctSlide8.max(), 80);
    EXPECT_EQ(form.Command11.caption(), "自动");
    EXPECT_EQ(form.Command12.caption(), "开");
    EXPECT_EQ(form.Command13.caption(), "BGM");
    EXPECT_EQ(form.VScroll3.value(), 1);
    EXPECT_EQ(form.Text18.text(), "1s");
    EXPECT_EQ(form.Check1.caption(), " 反馈抑制");
    EXPECT_FALSE(form.Check1.checked());
    EXPECT_EQ(form.List1.selectedIndex(), -1);
    EXPECT_EQ(form.List2.items().at(2), "房间 A");
}

TEST_F(CatalogueTest, HiddenControlsAndPanels)
{
    // The surround delay travels with the set but is never shown.
    EXPECT_FALSE(form.ctSlide3[3].visible());
    EXPECT_FALSE(form.Text10[3].visible());
    EXPECT_TRUE(form.ctSlide3[4].visible());
    EXPECT_FALSE(form.Frame4.visible());
    EXPECT_FALSE(form.Frame6.visible());
    EXPECT_EQ(form.Command17.caption(), "回声均衡");
    EXPECT_TRUE(form.Command20.visible());
    EXPECT_FALSE(form.Command21.visible());
    EXPECT_EQ(form.mOption[0].caption(), "  模式1");
    EXPECT_EQ(form.mOption[7].caption(), "  模式8");
    EXPECT_EQ(form.mOption[8].caption(), "  效果1");
    EXPECT_EQ(form.mOption[15].caption(), "  效果8");
    EXPECT_EQ(form.Check2[4].caption(), "效果参数");
    EXPECT_EQ(form.Ybcnd[0].caption(), "<>");
    EXPECT_EQ(form.Ybcnd[6].caption(), "b6");
    EXPECT_EQ(form.Ybcnd[7].caption(), "#1");
    EXPECT_EQ(form.Label12[2].caption(), "R");
    EXPECT_TRUE(form.Label3[22].visible() && form.Label3[22].enabled());
}

TEST_F(CatalogueTest, SetValueWritesTheControlAndItsValueBoxTogether)
{
    // On an unknown name this records a failure and returns before dereferencing null. After each
    // write it reads the value back through valueOf, so every call is also a round trip.
    const auto set = [&](std::string_view name, int value) {
        const Parameter* p = findParameter(name);
        EXPECT_NE(p, nullptr) << name;
        if (p == nullptr) return;
        setValue(form, *p, value);
        EXPECT_EQ(valueOf(form, *p), value) << name;
    };
    set("HcSlide1(2)", 300);
    EXPECT_EQ(form.Text7[2].text(), "490HZ");
    set("HcSlide1(2)", 473); // no display above 472: the box keeps its text
    EXPECT_EQ(form.Text7[2].text(), "490HZ");
    set("ctSlide4(1)", 250);
    EXPECT_EQ(form.Text12[1].text(), "390HZ");
    set("ctSlide4(2)", 100);
    // This slider uses a different display from ctSlide4(1): position 100 shows as "120", with no
    // HZ suffix.
    EXPECT_EQ(form.Text12[2].text(), "120");
    set("Text5", -3);
    EXPECT_EQ(form.Text5.text(), "-3");
    set("Command13", 2);
    EXPECT_EQ(form.Command13.caption(), "AUX");
    set("Command3", 0);
    EXPECT_EQ(form.Command3.caption(), "0");
    set("Command11", 0);
    EXPECT_EQ(form.Command11.caption(), "手动");
    set("List1", 2);
    EXPECT_EQ(form.List1.selectedIndex(), 2);
    set("Check2(3)", 1);
    EXPECT_TRUE(form.Check2[3].checked());

    // A caption that is no state of the button reads as its first state.
    form.Command13.setCaption("???");
    // Command13 reads 2 as "AUX" above, so its fallback first state here is value 1.
    EXPECT_EQ(valueOf(form, *findParameter("Command13")), 1);
}

// The catalogue, the EQ groups and the frame tables describe the same set of codes.
TEST_F(CatalogueTest, EveryParameterCodeHasItsFrameAndEveryFrameItsParameter)
{
    std::set<int> fromCatalogue{70}; // the slot frame carries no parameter
    for (const Parameter& p : parameters()) fromCatalogue.insert(p.code);
    for (const EqGroup& g : eqGroups()) {
        fromCatalogue.insert(g.bandCode);
        fromCatalogue.insert(g.resetCode);
    }
    std::set<int> fromFrames;
    for (const BandFrame& f : bandFrames()) fromFrames.insert(f.code);
    for (const ValueFrame& f : valueFrames()) fromFrames.insert(f.code);
    // Comparing the whole sets catches a code that has no frame and also a frame that has no code.
    EXPECT_EQ(fromCatalogue, fromFrames);
}

TEST_F(CatalogueTest, EqGroups)
{
    struct Expected {
        int bands, bandCode, firstDeviceBand, resetCode, lastPresetLine;
    };
    // Each row gives bands, band code, first device band, reset code and last preset line, in the
    // order of eqGroups().
    const Expected expected[] = {{13, 2, 0, 73, 40},  {11, 9, 0, 74, 76},  {5, 19, 0, 58, 100}, {3, 24, 0, 13, 114},
                                 {3, 36, 0, 7, 130}, {4, 17, 3, 6, 156}, {3, 30, 0, 14, 179}};
    ASSERT_EQ(eqGroups().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const EqGroup& g = eqGroups()[i];
        const Expected& e = expected[i];
        SCOPED_TRACE(std::string(g.name));
        EXPECT_EQ(static_cast<int>(g.bands(form).size()), e.bands);
        EXPECT_EQ(g.bandCode, e.bandCode);
        EXPECT_EQ(g.firstDeviceBand, e.firstDeviceBand);
        EXPECT_EQ(g.resetCode, e.resetCode);
        EXPECT_EQ(g.reset(form).caption(), "REST");
        EXPECT_EQ(g.presetLine + 3 * e.bands - 1, e.lastPresetLine);
        EXPECT_EQ(eqGroupOfCode(g.bandCode), &g);
        // Only the group with band code 19 is held to 400 Hz; every other group is held to 20000
        // Hz.
        EXPECT_EQ(g.frequencyLimit, g.bandCode == 19 ? 400 : 20000);
    }
}

// Each value has its own byte of the payload that the load reads, and its own preset line.
TEST_F(CatalogueTest, BlockFieldsAndPresetLinesDoNotOverlap)
{
    std::set<std::pair<int, int>> bytes;
    std::set<int> lines;
    for (const Parameter& p : parameters()) {
        SCOPED_TRACE(std::string(p.control));
        // The last payload byte depends on the block: 12 for 0x26, 8 for 0x27 and 7 for every
        // other block. Fields start at byte 2.
        const int lastByte = p.block.block == 0x26 ? 12 : p.block.block == 0x27 ? 8 : 7;
        EXPECT_GE(p.block.block, 0x01);
        EXPECT_LE(p.block.block, 0x27);
        EXPECT_GE(p.block.byte, 2);
        EXPECT_LE(p.block.byte + p.block.size - 1, lastByte);
        for (int b = 0; b < p.block.size; ++b)
            EXPECT_TRUE(bytes.insert({p.block.block, p.block.byte + b}).second) << "byte used twice";
        for (int line : {p.presetLine, p.presetTextLine}) {
            // A preset line of 0 means the parameter has no such line.
            if (line == 0) continue;
            EXPECT_TRUE(line >= 2 && line <= 191);
            EXPECT_TRUE(lines.insert(line).second) << "line " << line << " used twice";
        }
    }
    for (const EqGroup& g : eqGroups())
        for (int line = g.presetLine; line < g.presetLine + 3 * static_cast<int>(g.bands(form).size()); ++line)
            EXPECT_TRUE(lines.insert(line).second) << g.name << " line " << line;
    // With the header, the file's 191 lines are all accounted for.
    EXPECT_EQ(lines.size(), 190u);
}

} // namespace
} // namespace zeltra::testing
