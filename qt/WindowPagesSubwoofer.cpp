/*
 * Lays out the subwoofer tab from Form1's controls. Three captioned sliders with value boxes and
 * the phase button stand beside five band sliders over the subwoofer EQ graph. A group box on the
 * right, filled through its own Placer, holds six slider rows built from one table, then the
 * switching time box with its up-down control and two buttons.
 */
#include "form/Form1.h"
#include "qt/EqGraphView.h"
#include "qt/WindowPages.h"

#include <QGroupBox>
#include <QPushButton>

namespace zeltra::qt {

// Tab 4: the subwoofer and its EQ; the volume limits and start-up volumes in their frame.
void buildSubwooferPage(Placer& page, Form1& f)
{
    const char* sub[] = {"超低音音量", "超低音分频", "超低音低切"};
    // Each slider goes 360 below its caption row, at y 960, 2040 and 3000.
    const int captionY[] = {600, 1680, 2640};
    const char* widest[] = {"80", "390HZ", "120"};
    for (int i = 0; i < 3; ++i) {
        const auto k = static_cast<std::size_t>(i);
        page.caption(360, captionY[i], sub[i]);
        page.valueBox(f.Text12[k], controlName("Text12", i), 1800, captionY[i], 735, 270, widest[i]);
        page.hslider(f.ctSlide4[k], controlName("ctSlide4", i), 600, captionY[i] + 360);
    }
    page.caption(360, 3720, "超低音相位");
    page.button(f.Command2, QStringLiteral("Command2"), 1680, 3720, 615, 300, "180");
    // Five bands at x 3120 + 960·i, ending at 6960.
    for (int i = 0; i < 5; ++i)
        page.bandSlider(f.ucSlider6[static_cast<std::size_t>(i)], controlName("ucSlider6", i), 3120 + 960 * i, 600, 735,
                        3495);
    EqGraphView* graph = page.graph(f.ucEQLine11, QStringLiteral("ucEQLine11"), 120, 4440);
    graph->keepClearOf(page.button(f.Command22, QStringLiteral("Command22"), 720, 6720, 735, 255));

    QGroupBox* frame = page.frame(nullptr, QStringLiteral("Frame3"), QString::fromUtf8("音量设定"), 7920, 480, 6135, 6495);
    Placer in(frame, page.fonts());
    // The row holds references, so the one table binds each row straight to Form1's slider and
    // value box.
    struct Row {
        const char* caption;
        Slider& slider;
        const char* sliderName;
        TextBox& box;
        const char* boxName;
        int y;
    };
    const Row rows[] = {
        {"麦克风最大音量", f.ctSlide5, "ctSlide5", f.Text13, "Text13", 480},
        {"麦克风初始化音量", f.ctSlide6, "ctSlide6", f.Text14, "Text14", 1320},
        {"音乐最大音量", f.ctSlide7, "ctSlide7", f.Text15, "Text15", 2160},
        {"音乐初始化音量", f.ctSlide8, "ctSlide8", f.Text16, "Text16", 3120},
        {"超低音演唱音量", f.ctSlide9, "ctSlide9", f.Text17, "Text17", 4080},
        {"效果最大音量", f.ctSlide11, "ctSlide11", f.Text21, "Text21", 4920},
    };
    for (const Row& r : rows) {
        in.caption(240, r.y, r.caption);
        // The slider starts 120 above its row's caption; for example, the first row's caption is
        // at 480 and its slider at 360.
        in.hslider(r.slider, controlName(r.sliderName), 2160, r.y - 120, 2295, 495);
        in.valueBox(r.box, controlName(r.boxName), 4920, r.y, 615, 270, "80");
    }
    in.caption(120, 5760, "超低音切换时间");
    in.valueBox(f.Text18, QStringLiteral("Text18"), 1800, 5760, 420, 270, "8s");
    // The up-down control sits directly right of Text18, on the same row at y 5760.
    in.upDown(f.VScroll3, QStringLiteral("VScroll3"), 2280, 5760, 255, 255);
    in.caption(2760, 5760, "超低音模式");
    in.button(f.Command11, QStringLiteral("Command11"), 3840, 5640, 615, 375, "手动");
    in.caption(4560, 5760, "初始化");
    in.button(f.Command12, QStringLiteral("Command12"), 5280, 5640, 615, 375, "关");
}

} // namespace zeltra::qt
