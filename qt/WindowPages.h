#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>
#include <string>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class QWidget;

namespace zeltra {
class BandSliderView;
class EqGraphView;
class Form1;
class Button;
class CheckBox;
class ListBox;
class Frame;
class Label;
class Slider;
class TextBox;
class ucEQLine;
class ucSlider;
} // namespace zeltra

namespace zeltra::qt {

// The faces and sizes of the window's texts, chosen once from the fonts installed.
struct WindowFonts {
    QFont ui;      // controls and parameter captions
    QFont title;   // group titles: bold, underlined, a KaiTi face where there is one
    QFont master;  // the three master-volume captions of the top strip
    QFont status;  // the status line and the progress text: bold 12 point

    static WindowFonts choose();
};

namespace palette {
inline const QColor Caption(0, 0, 255);
inline const QColor Title(255, 0, 0);
inline const QColor Master(0, 255, 255);
inline const QColor Warning(255, 0, 0);
} // namespace palette

// The control's name as the window's code knows it: "Command13", "HcSlide1(3)".
QString controlName(const char* name, int index = -1);

// Places views on one parent at their positions in twips (15 twips are one pixel), sizes
// their texts to fit and names each after its control.
class Placer {
public:
    Placer(QWidget* parent, const WindowFonts& fonts) : parent_(parent), fonts_(fonts) {}

    QWidget* parent() const { return parent_; }
    const WindowFonts& fonts() const { return fonts_; }

    // A static caption: blue unless told otherwise; maxWidth (twips) limits it where a
    // control follows close on its right (narrowed to fit).
    QLabel* caption(int x, int y, const char* textUtf8, const QColor& colour = palette::Caption, int maxWidth = 0);
    // A group title: red, bold and underlined.
    QLabel* title(int x, int y, const char* textUtf8);
    // A caption that has a model (it changes state at run time).
    // Without a colour, the label takes its model's.
    QLabel* label(Label& model, const QString& name, int x, int y,
                  std::optional<QColor> colour = palette::Caption, const QFont* font = nullptr);

    // A value box; widest is the longest text the box will ever show.
    QLineEdit* valueBox(TextBox& model, const QString& name, int x, int y, int w, int h, const char* widest);
    QSlider* hslider(Slider& model, const QString& name, int x, int y, int w = 2295, int h = 375);
    QSlider* vslider(Slider& model, const QString& name, int x, int y, int w = 375, int h = 1695);
    // widest: the longest caption the button takes ("180" for the phase switches).
    QPushButton* button(Button& model, const QString& name, int x, int y, int w, int h, const char* widest = nullptr);
    QCheckBox* checkBox(CheckBox& model, const QString& name, int x, int y, int w, int h);
    // A list as tall as its box: the rows share the height, the font fits the rows.
    QListWidget* list(ListBox& model, const QString& name, int x, int y, int w, int h);
    QWidget* upDown(Slider& model, const QString& name, int x, int y, int w, int h);
    BandSliderView* bandSlider(ucSlider& model, const QString& name, int x, int y, int w, int h);
    EqGraphView* graph(ucEQLine& model, const QString& name, int x, int y);
    // A frame with a fill covers the controls under it (a panel shown over the pages).
    QGroupBox* frame(Frame* model, const QString& name, const QString& caption, int x, int y, int w, int h,
                     std::optional<QColor> fill = std::nullopt);

private:
    QWidget* parent_;
    const WindowFonts& fonts_;
};

// The largest font up to base whose texts fit width x height pixels, 7 pixels at the least.
QFont fitted(const QFont& base, const QStringList& texts, int width, int height);
// base, or a narrower face of it, or at last a smaller size, whose text's strokes fit width pixels.
QFont narrowed(const QFont& base, const QString& text, int width);

// The five tab pages; the placer's parent is the page, which covers the whole strip.
void buildMusicPage(Placer& page, Form1& f);
void buildMicrophonePage(Placer& page, Form1& f);
void buildEffectsPage(Placer& page, Form1& f);
void buildSurroundPage(Placer& page, Form1& f);
void buildSubwooferPage(Placer& page, Form1& f);

} // namespace zeltra::qt
