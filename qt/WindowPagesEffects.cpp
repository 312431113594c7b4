/*
 * Lays out the effects tab by handing Form1's controls to a Placer, each with its object name,
 * position and size. The echo and reverb halves each pair a selection list and a button with a row
 * of vertical sliders over value boxes, and small tables of positions drive both rows. The effect
 * ratio slider and its box go into their own group box through a second Placer that shares the
 * page's fonts. The two band-slider sets sit side by side, while their two graphs and REST buttons
 * take identical positions.
 */
#include "form/Form1.h"
#include "qt/EqGraphView.h"
#include "qt/WindowPages.h"

#include <QGroupBox>
#include <QPushButton>

namespace zeltra::qt {

// Tab 2: echo, the effect ratio, reverb, and the echo and reverb EQs sharing one graph place.
void buildEffectsPage(Placer& page, Form1& f)
{
    page.caption(360, 600, "回声");
    page.list(f.List1, QStringLiteral("List1"), 120, 840, 975, 750);
    page.button(f.Command5, QStringLiteral("Command5"), 360, 1680, 615, 300, "180");

    // The echo sliders, left to right: L level, L time, R level, R time, low cut, high cut.
    struct Column {
        // The element of Text7 and HcSlide1 this column shows. The table runs in screen order, so
        // the indices go 0, 1, 4, 5, 2, 3; for example, the third column, at slider x 3192, holds
        // HcSlide1[4].
        int index;      // HcSlide1 / Text7 index
        int captionX;   // caption under the slider
        const char* caption;
        int boxX, sliderX;
        const char* widest;
    };
    const Column columns[] = {
        {0, 1080, "回声延时", 1200, 1320, "100%"},  {1, 2040, "回声速度", 2136, 2220, "400ms"},
        {4, 3000, nullptr, 3072, 3192, "100%"},    {5, 3960, nullptr, 4008, 4125, "400ms"},
        {2, 4920, "回声低切", 4944, 5070, "1001HZ"}, {3, 5880, "回声高切", 5880, 6000, "17.95KHZ"},
    };
    for (const Column& c : columns) {
        const auto k = static_cast<std::size_t>(c.index);
        // The columns with index 4 and 5 carry no caption, because Label3[22] and Label3[23] are
        // placed at their caption spots, x 3000 and 3960 at y 3000.
        if (c.caption) page.caption(c.captionX, 3000, c.caption);
        page.valueBox(f.Text7[k], controlName("Text7", c.index), c.boxX, 840, 855, 270, c.widest);
        page.vslider(f.HcSlide1[k], controlName("HcSlide1", c.index), c.sliderX, 1200);
    }
    // The right-channel captions change state with the echo type.
    page.label(f.Label3[22], controlName("Label3", 22), 3000, 3000);
    page.label(f.Label3[23], controlName("Label3", 23), 3960, 3000);
    // Four Label12 heads at y 600, one every 960 from x 1440.
    const int headX[] = {1440, 2400, 3360, 4320};
    for (int i = 0; i < 4; ++i)
        page.label(f.Label12[static_cast<std::size_t>(i)], controlName("Label12", i), headX[i], 600);

    QGroupBox* ratio = page.frame(nullptr, QStringLiteral("Frame5"), QString(), 120, 3240, 6015, 1095);
    // A second Placer on the group box places the ratio slider and its value box into the frame,
    // using the page's fonts.
    Placer inside(ratio, page.fonts());
    inside.caption(120, 540, "效果比例");
    inside.hslider(f.ctSlide1[1], controlName("ctSlide1", 1), 960, 480, 3615, 375);
    inside.valueBox(f.Text8[1], controlName("Text8", 1), 4800, 600, 1095, 270, "回声+混响");

    page.caption(360, 4440, "混响");
    page.list(f.List2, QStringLiteral("List2"), 120, 4800, 975, 1470);
    page.button(f.Command6, QStringLiteral("Command6"), 360, 6480, 615, 300, "180");
    // Four parallel arrays read with the same i, giving the caption, box and slider x for Text9[i]
    // and ReSlide2[i]. The captions at y 6720 sit under the sliders, which start at 4920.
    const char* reverb[] = {"混响延时", "混响时间", "混响低切", "混响高切"};
    const int captionX[] = {1680, 2880, 4080, 5400};
    const int boxX[] = {1800, 3000, 4200, 5400};
    const int sliderX[] = {1920, 3120, 4320, 5520};
    const char* widest[] = {"100ms", "10s", "1001HZ", "17.95KHZ"};
    for (int i = 0; i < 4; ++i) {
        const auto k = static_cast<std::size_t>(i);
        page.caption(captionX[i], 6720, reverb[i]);
        page.valueBox(f.Text9[k], controlName("Text9", i), boxX[i], 4560, 855, 270, widest[i]);
        page.vslider(f.ReSlide2[k], controlName("ReSlide2", i), sliderX[i], 4920);
    }

    page.title(7080, 480, "回    声    均    衡");
    // The echo bands go at x 7080, 8040 and 9000; the reverb loop below starts at 10200 with the
    // same 960 step and ends at 13080.
    for (int i = 0; i < 3; ++i)
        page.bandSlider(f.ucSlider3[static_cast<std::size_t>(i)], controlName("ucSlider3", i), 7080 + 960 * i, 840, 810,
                        3525);
    page.title(10200, 480, "混       响       均        衡");
    for (int i = 0; i < 4; ++i)
        page.bandSlider(f.ucSlider7[static_cast<std::size_t>(i)], controlName("ucSlider7", i), 10200 + 960 * i, 840,
                        810, 3525);
    page.button(f.Command17, QStringLiteral("Command17"), 6360, 4440, 975, 375, "混响均衡");
    EqGraphView* echoGraph = page.graph(f.ucEQLine3, QStringLiteral("ucEQLine3"), 6360, 4920);
    // Both graphs get the same position, 6360 by 4920, so they occupy the one shared place.
    EqGraphView* reverbGraph = page.graph(f.ucEQLine6, QStringLiteral("ucEQLine6"), 6360, 4920);
    // The REST buttons lie on their graphs.
    echoGraph->keepClearOf(page.button(f.Command20, QStringLiteral("Command20"), 6960, 6840, 735, 255));
    reverbGraph->keepClearOf(page.button(f.Command21, QStringLiteral("Command21"), 6960, 6840, 735, 255));
}

} // namespace zeltra::qt
