/*
 * Lays out the surround tab from Form1's controls as two halves built the same way. On the left
 * are the centre levels (Text11 with ctSlide2) and three centre band sliders over the centre
 * graph. On the right are the surround levels (Text10 with ctSlide3) and three surround bands over
 * the surround graph. One Row table type serves both halves.
 */
#include "form/Form1.h"
#include "qt/EqGraphView.h"
#include "qt/WindowPages.h"

#include <QLabel>
#include <QPushButton>

namespace zeltra::qt {

// Tab 3: the centre levels and EQ, the surround levels and EQ.
void buildSurroundPage(Placer& page, Form1& f)
{
    page.title(2880, 480, "中    置    参    数");
    // Rows top to bottom: centre volume, then music, microphone and effect to centre.
    struct Row {
        // index selects the element of both the value box array and the slider array; the caption
        // position comes with it.
        int index, captionX, captionY;
        const char* caption;
    };
    // The centre volume is element 3 but comes first on screen; music, microphone and effect
    // follow as 0, 1 and 2.
    const Row centre[] = {{3, 240, 480, "中置音量"},
                          {0, 120, 1560, "音乐到中置"},
                          {1, 120, 2760, "麦克风到中置"},
                          {2, 120, 3840, "效果到中置"}};
    for (const Row& r : centre) {
        const auto k = static_cast<std::size_t>(r.index);
        page.caption(r.captionX, r.captionY, r.caption);
        page.valueBox(f.Text11[k], controlName("Text11", r.index), 1440, r.captionY, 615, 270, "80");
        page.hslider(f.ctSlide2[k], controlName("ctSlide2", r.index), 360, r.captionY + 360);
    }
    page.button(f.Command14, QStringLiteral("Command14"), 6000, 600, 615, 300, "180");
    // Centre bands at x 2760, 3840 and 4920.
    for (int i = 0; i < 3; ++i)
        page.bandSlider(f.ucSlider4[static_cast<std::size_t>(i)], controlName("ucSlider4", i), 2760 + 1080 * i, 960, 855,
                        3495);
    EqGraphView* centreGraph = page.graph(f.ucEQLine4, QStringLiteral("ucEQLine4"), 0, 4800);
    centreGraph->keepClearOf(page.button(f.Command23, QStringLiteral("Command23"), 480, 6840, 735, 255));

    page.title(9840, 480, "环     绕     参    数");
    const Row surround[] = {{0, 7320, 480, "音乐到环绕"},
                            {1, 7320, 1560, "麦克风到环绕"},
                            {2, 7320, 2760, "效果到环绕"},
                            {4, 7320, 3840, "环绕总音量"}};
    // The surround table uses elements 0, 1, 2 and 4, leaving element 3 for the delay placed
    // separately below.
    for (const Row& r : surround) {
        const auto k = static_cast<std::size_t>(r.index);
        page.caption(r.captionX, r.captionY, r.caption);
        page.valueBox(f.Text10[k], controlName("Text10", r.index), 8880, r.captionY, 615, 270, "80");
        page.hslider(f.ctSlide3[k], controlName("ctSlide3", r.index), 7440, r.captionY + 360);
    }
    // The surround delay travels with the parameter set but is never shown.
    page.caption(7320, 5640, "环绕延时")->hide();
    // Element 3 is placed outside the loop; only its caption gets hide() here.
    page.valueBox(f.Text10[3], controlName("Text10", 3), 8880, 5640, 615, 270, "100");
    page.hslider(f.ctSlide3[3], controlName("ctSlide3", 3), 8040, 6000);

    page.button(f.Command15, QStringLiteral("Command15"), 12960, 480, 615, 300, "180");
    // Surround bands at x 9840, 11040 and 12240, spaced 1200 apart.
    for (int i = 0; i < 3; ++i)
        page.bandSlider(f.ucSlider5[static_cast<std::size_t>(i)], controlName("ucSlider5", i), 9840 + 1200 * i, 960, 735,
                        3495);
    EqGraphView* surroundGraph = page.graph(f.ucEQLine5, QStringLiteral("ucEQLine5"), 7200, 4800);
    surroundGraph->keepClearOf(page.button(f.Command24, QStringLiteral("Command24"), 7680, 6840, 735, 255));
}

} // namespace zeltra::qt
