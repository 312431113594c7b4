#include "qt/WindowPages.h"

#include "qt/BandSliderView.h"
#include "qt/ControlViews.h"
#include "qt/EqGraphView.h"
#include "qt/MainWindow.h"
#include "widgets/ucEQLine.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

namespace zeltra::qt {

namespace {

QString firstInstalled(std::initializer_list<const char*> families)
{
    const QStringList installed = QFontDatabase::families();
    for (const char* family : families) {
        const QString name = QString::fromUtf8(family);
        if (installed.contains(name, Qt::CaseInsensitive)) return name;
    }
    return {};
}

QFont withFamily(QFont font, const QString& family)
{
    if (!family.isEmpty()) font.setFamilies({family});
    return font;
}

// The pixels a text needs in a line edit without a frame: 2 of margin at each side.
constexpr int LineEditMargin = 2;
// Blank pixels between a narrowed caption's strokes and what lies beside it.
constexpr int InkClearance = 1;

} // namespace

WindowFonts WindowFonts::choose()
{
    // Song faces as the window was drawn in; a CJK sans face where none is installed.
    const QString song = firstInstalled({"宋体", "SimSun", "NSimSun", "Noto Serif CJK SC", "AR PL UMing CN"});
    const QString sans = firstInstalled({"Microsoft YaHei", "微软雅黑", "Noto Sans CJK SC", "Source Han Sans SC",
                                         "WenQuanYi Micro Hei", "Droid Sans Fallback"});
    const QString kai = firstInstalled({"楷体_GB2312", "KaiTi_GB2312", "KaiTi", "楷体", "STKaiti", "AR PL UKai CN",
                                        "AR PL UKai TW", "AR PL KaitiM GB"});
    const QString body = song.isEmpty() ? sans : song;

    WindowFonts f;
    f.ui = withFamily(QFont(), body);
    f.ui.setPointSizeF(9);
    f.title = withFamily(f.ui, kai.isEmpty() ? body : kai);
    f.title.setPointSizeF(10.5);
    f.title.setBold(true);
    f.title.setUnderline(true);
    f.master = f.ui;
    f.master.setPointSizeF(10.5);
    f.status = f.ui;
    f.status.setPointSizeF(12);
    f.status.setBold(true);
    return f;
}

QString controlName(const char* name, int index)
{
    const QString base = QString::fromUtf8(name);
    return index < 0 ? base : QStringLiteral("%1(%2)").arg(base).arg(index);
}

QFont fitted(const QFont& base, const QStringList& texts, int width, int height)
{
    const auto fits = [&](const QFont& font) {
        const QFontMetrics fm(font);
        return std::all_of(texts.begin(), texts.end(), [&](const QString& t) {
            return fm.horizontalAdvance(t) <= width && fm.tightBoundingRect(t).height() <= height;
        });
    };
    if (fits(base)) return base;
    QFont font = base;
    for (int size = QFontInfo(base).pixelSize() - 1; size >= 7; --size) {
        font.setPixelSize(size);
        if (fits(font)) break;
    }
    return font;
}

namespace {
// From the pen's start to the last inked column, and any stroke left of the start.
int inkWidth(const QFont& font, const QString& text)
{
    const QRect ink = QFontMetrics(font).tightBoundingRect(text);
    return ink.right() + 1 - std::min(0, ink.left());
}
} // namespace

QFont narrowed(const QFont& base, const QString& text, int width)
{
    // A narrower face first, down to three quarters: the text keeps the window's height,
    // which is what makes a short caption readable; only then a smaller size.
    QFont font = base;
    for (int stretch = 100; stretch >= 75; stretch -= 5) {
        font.setStretch(stretch);
        if (inkWidth(font, text) <= width) return font;
    }
    return fitted(font, {text}, width, 100);
}

QLabel* Placer::caption(int x, int y, const char* textUtf8, const QColor& colour, int maxWidth)
{
    auto* label = new QLabel(QString::fromUtf8(textUtf8), parent_);
    label->setStyleSheet(QStringLiteral("color: rgb(%1,%2,%3);").arg(colour.red()).arg(colour.green()).arg(colour.blue()));
    label->move(px(x), px(y));
    if (maxWidth > 0) {
        // The strokes keep a pixel clear of the control that follows and of the window's edge
        // where the caption starts: the font narrows, the caption stays in its place.
        label->setFont(narrowed(fonts_.ui, label->text(), px(maxWidth) - 2 * InkClearance));
        label->setContentsMargins(InkClearance, 0, 0, 0);
        label->resize(px(maxWidth), label->sizeHint().height());
    } else {
        label->setFont(fonts_.ui);
        label->adjustSize();
    }
    return label;
}

QLabel* Placer::title(int x, int y, const char* textUtf8)
{
    QLabel* label = caption(x, y, textUtf8, palette::Title);
    label->setFont(fonts_.title);
    label->adjustSize();
    return label;
}

QLabel* Placer::label(Label& model, const QString& name, int x, int y, std::optional<QColor> colour,
                      const QFont* font)
{
    auto* view = new QLabel(parent_);
    view->setObjectName(name);
    view->setFont(font ? *font : fonts_.ui);
    view->move(px(x), px(y));
    bind(view, model, colour);
    return view;
}

QLineEdit* Placer::valueBox(TextBox& model, const QString& name, int x, int y, int w, int h, const char* widest)
{
    auto* box = new QLineEdit(parent_);
    box->setObjectName(name);
    box->setGeometry(px(x), px(y), px(w), px(h));
    box->setFrame(false);
    // Read-only, yet it takes the focus (its text can be selected and copied): the focus shows
    // as a blue frame on a tinted box.
    box->setStyleSheet(
        QStringLiteral("QLineEdit { background: white; border: 1px solid rgb(150,150,150); }"
                       "QLineEdit:focus { background: rgb(226,238,252); border-color: palette(highlight); }"
                       "QLineEdit:disabled { background: rgb(235,235,235); }"));
    // One pixel of border and the line edit's own margins on each side.
    const int room = box->width() - 2 - 2 * LineEditMargin;
    box->setFont(fitted(fonts_.ui, {QString::fromUtf8(widest), text(model.text())}, room, box->height() - 2));
    bind(box, model);
    return box;
}

namespace {
QSlider* slider(QWidget* parent, Qt::Orientation orientation, Slider& model, const QString& name, int x, int y, int w,
                int h)
{
    auto* view = new QSlider(orientation, parent);
    view->setObjectName(name);
    view->setGeometry(px(x), px(y), px(w), px(h));
    bind(view, model);
    return view;
}
} // namespace

QSlider* Placer::hslider(Slider& model, const QString& name, int x, int y, int w, int h)
{
    return slider(parent_, Qt::Horizontal, model, name, x, y, w, h);
}

QSlider* Placer::vslider(Slider& model, const QString& name, int x, int y, int w, int h)
{
    return slider(parent_, Qt::Vertical, model, name, x, y, w, h);
}

QPushButton* Placer::button(Button& model, const QString& name, int x, int y, int w, int h, const char* widest)
{
    auto* view = new QPushButton(parent_);
    view->setObjectName(name);
    view->setFont(fonts_.ui);
    view->setGeometry(px(x), px(y), px(w), px(h));
    QStyleOptionButton option;
    option.initFrom(view);
    option.rect = view->rect();
    const QRect room = view->style()->subElementRect(QStyle::SE_PushButtonContents, &option, view);
    QStringList texts{text(model.caption())};
    if (widest) texts << QString::fromUtf8(widest);
    view->setFont(fitted(fonts_.ui, texts, room.width(), room.height()));
    bind(view, model);
    return view;
}

QCheckBox* Placer::checkBox(CheckBox& model, const QString& name, int x, int y, int w, int h)
{
    auto* box = new QCheckBox(parent_);
    box->setObjectName(name);
    box->setFont(fonts_.ui);
    box->setGeometry(px(x), px(y), px(w), px(h));
    box->setStyleSheet(QStringLiteral("QCheckBox { color: rgb(%1,%2,%3); }")
                           .arg(palette::Caption.red())
                           .arg(palette::Caption.green())
                           .arg(palette::Caption.blue()));
    bind(box, model);
    return box;
}

QListWidget* Placer::list(ListBox& model, const QString& name, int x, int y, int w, int h)
{
    auto* view = new QListWidget(parent_);
    view->setObjectName(name);
    view->setGeometry(px(x), px(y), px(w), px(h));
    view->setFrameShape(QFrame::Box);
    view->setLineWidth(1);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setUniformItemSizes(true);
    bind(view, model);
    view->ensurePolished();
    // Every entry shows without scrolling: the rows share the height and the font fits a row.
    const int rows = std::max(1, view->count());
    const int inner = view->height() - 2 * view->frameWidth();
    const int rowHeight = inner / rows;
    QStringList texts;
    for (const auto& item : model.items()) texts << text(item);
    QFont font = fonts_.ui;
    for (int size = QFontInfo(font).pixelSize(); size >= 7; --size) {
        font.setPixelSize(size);
        const QFontMetrics fm(font);
        const bool fits = std::all_of(texts.begin(), texts.end(), [&](const QString& t) {
            return fm.horizontalAdvance(t) <= view->width() - 2 * view->frameWidth() - 6;
        });
        if (fits && fm.ascent() + fm.descent() <= rowHeight + 1) break;
    }
    view->setFont(font);
    for (int i = 0; i < view->count(); ++i) view->item(i)->setSizeHint(QSize(view->width() - 8, rowHeight));
    return view;
}

QWidget* Placer::upDown(Slider& model, const QString& name, int x, int y, int w, int h)
{
    auto* view = new UpDownView(parent_);
    view->setObjectName(name);
    view->setGeometry(px(x), px(y), px(w), px(h));
    bind(view, model);
    return view;
}

BandSliderView* Placer::bandSlider(ucSlider& model, const QString& name, int x, int y, int w, int h)
{
    auto* view = new BandSliderView(model, parent_);
    view->setObjectName(name);
    view->setGeometry(px(x), px(y), px(w), px(h));
    return view;
}

EqGraphView* Placer::graph(ucEQLine& model, const QString& name, int x, int y)
{
    auto* view = new EqGraphView(model, parent_);
    view->setObjectName(name);
    view->move(px(x), px(y));
    // The echo and reverb graphs take turns in one place.
    const auto show = [view = QPointer<EqGraphView>(view), &model] {
        if (view) view->setVisible(model.visible());
    };
    show();
    model.subscribe(show);
    return view;
}

namespace {
// A frame that covers what lies under it, its caption band included.
class OpaqueGroupBox : public QGroupBox {
public:
    OpaqueGroupBox(const QString& caption, const QColor& fill, QWidget* parent) : QGroupBox(caption, parent), fill_(fill)
    {
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter(this).fillRect(rect(), fill_);
        QGroupBox::paintEvent(event);
    }

private:
    QColor fill_;
};
} // namespace

QGroupBox* Placer::frame(Frame* model, const QString& name, const QString& caption, int x, int y, int w, int h,
                         std::optional<QColor> fill)
{
    QGroupBox* box = fill ? new OpaqueGroupBox(caption, *fill, parent_) : new QGroupBox(caption, parent_);
    if (!name.isEmpty()) box->setObjectName(name);
    box->setFont(fonts_.ui);
    box->setGeometry(px(x), px(y), px(w), px(h));
    // The caption on the frame's top line, so that contents placed close below it stay clear.
    box->setStyleSheet(QStringLiteral("QGroupBox { border: 1px solid rgb(160,160,160); border-radius: 3px;"
                                      " margin-top: 8px; }"
                                      "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
                                      " left: 8px; padding: 0px 3px; }"));
    if (model) bind(box, *model);
    return box;
}

} // namespace zeltra::qt
