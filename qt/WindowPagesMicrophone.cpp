/*
 * Lays out the microphone tab from Form1's controls: thirteen band sliders above one EQ graph, the
 * phase button next to Check1, and the low cut slider with its value box.
 */
#include "form/Form1.h"
#include "qt/EqGraphView.h"
#include "qt/WindowPages.h"

#include <QPushButton>

namespace zeltra::qt {

// Tab 1: the microphone EQ, phase, feedback suppression and low cut.
void buildMicrophonePage(Placer& page, Form1& f)
{
    page.title(5400, 480, "麦   克   风   13   段   均   衡");
    // Band i sits at x 240 + 1080·i, so the thirteenth band lands at 13200.
    for (int i = 0; i < 13; ++i)
        page.bandSlider(f.ucSlider1[static_cast<std::size_t>(i)], controlName("ucSlider1", i), 240 + 1080 * i, 840, 735,
                        3495);
    EqGraphView* graph = page.graph(f.ucEQLine1, QStringLiteral("ucEQLine1"), 120, 4920);
    graph->keepClearOf(page.button(f.Command1, QStringLiteral("Command1"), 720, 6720, 855, 255));

    page.caption(120, 4560, "麦克风相位");
    page.button(f.Command3, QStringLiteral("Command3"), 1320, 4560, 615, 300, "180");
    page.checkBox(f.Check1, QStringLiteral("Check1"), 2400, 4560, 1335, 300);

    page.caption(4800, 4560, "麦克风低切");
    page.hslider(f.MdSlide1[0], controlName("MdSlide1", 0), 6000, 4455);
    page.valueBox(f.MdTxt[0], controlName("MdTxt", 0), 8520, 4515, 615, 270, "200");
}

} // namespace zeltra::qt
