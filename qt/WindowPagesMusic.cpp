/*
 * Lays out the music tab from Form1's controls through a Placer. Eleven band sliders sit over one
 * EQ graph, with three level rows, low cut and balance on the left, and the key value box with its
 * grid of thirteen Ybcnd buttons and the phase button in the middle.
 */
#include "form/Form1.h"
#include "qt/EqGraphView.h"
#include "qt/WindowPages.h"

#include <QLabel>
#include <QPushButton>

namespace zeltra::qt {

// Tab 0: the music EQ, the music levels to LR, low cut, balance, key and phase.
void buildMusicPage(Placer& page, Form1& f)
{
    page.title(8040, 480, "音   乐   11   段   均   衡");
    // Band i sits at x 5280 + 804·i, 855 wide; the last band, at 13320, is 735 wide.
    for (int i = 0; i < 11; ++i)
        page.bandSlider(f.ucSlider2[static_cast<std::size_t>(i)], controlName("ucSlider2", i), 5280 + 804 * i, 840,
                        i == 10 ? 735 : 855, 3615);
    EqGraphView* graph = page.graph(f.ucEQLine2, QStringLiteral("ucEQLine2"), 120, 4800);
    graph->keepClearOf(page.button(f.Command16, QStringLiteral("Command16"), 720, 6720, 735, 255));

    const char* levels[] = {"音乐到LR音量", "麦克风到LR音量", "效果到LR音量"};
    // The rows are 840 apart: captions and boxes at y 600, 1440 and 2280, with each slider 360
    // lower.
    for (int i = 0; i < 3; ++i) {
        const auto k = static_cast<std::size_t>(i);
        page.caption(120, 600 + 840 * i, levels[i]);
        page.valueBox(f.Text3[k], controlName("Text3", i), 1680, 600 + 840 * i, 615, 270, "80");
        page.hslider(f.ySlide1[k], controlName("ySlide1", i), 600, 960 + 840 * i);
    }
    page.caption(120, 3120, "音乐低切");
    page.valueBox(f.Text19[0], controlName("Text19", 0), 1680, 3075, 615, 270, "200");
    page.hslider(f.ctSlide10[0], controlName("ctSlide10", 0), 600, 3480);
    page.caption(120, 3960, "音乐平衡");
    page.valueBox(f.Text4, QStringLiteral("Text4"), 1680, 3885, 855, 270, "LR 50%");
    page.hslider(f.YpSlide1, QStringLiteral("YpSlide1"), 600, 4320);

    page.caption(3360, 600, "音乐变调");
    page.valueBox(f.Text5, QStringLiteral("Text5"), 4440, 600, 615, 270, "-6");
    // Ybcnd[0] stands alone on the first row at x 3840, between the two columns the loop fills.
    page.button(f.Ybcnd[0], controlName("Ybcnd", 0), 3840, 960, 495, 255);
    // Six rows from y 960 to 3360: Ybcnd 1 to 6 go down the left column at x 3240 and Ybcnd 7 to
    // 12 down the right column at 4440.
    for (int row = 0; row < 6; ++row) {
        const int y = 960 + 480 * row;
        page.button(f.Ybcnd[static_cast<std::size_t>(1 + row)], controlName("Ybcnd", 1 + row), 3240, y, 495, 255);
        page.button(f.Ybcnd[static_cast<std::size_t>(7 + row)], controlName("Ybcnd", 7 + row), 4440, y, 495, 255);
    }
    page.caption(3240, 3960, "音乐相位");
    page.button(f.Command4, QStringLiteral("Command4"), 4320, 3960, 615, 300, "180");
}

} // namespace zeltra::qt
