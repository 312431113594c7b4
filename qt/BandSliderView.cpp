/*
 * Draws and drives one EQ band's control: the gain box, a fader track with a draggable thumb, and
 * the frequency and Q boxes. Every position is a twips constant turned into pixels by px, and Qt's
 * mouse buttons, modifiers and keys are translated into ucSlider's codes before they reach the
 * model's user entry points. The model reports changes through subscribe, and sync then rereads
 * every text, enabled state, the thumb's top and the cursor; place sets the geometry at
 * construction and on each resize, and the layout stays fixed in twips whatever width the control
 * gets.
 */
#include "qt/BandSliderView.h"

#include "qt/Twips.h"
#include "widgets/ucSlider.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace zeltra {

namespace {

using qt::px;
using qt::TwipsPerPixel;

// The parts, in twips from the control's top left, whatever width the window gives the
// control; the widest part (the pictures under the frequency and Q boxes) is 735 twips,
// which every width the window uses can hold.
const QRect GainPicture(0, 0, 630, 360);
// Inset inside GainPicture (box 100..535 across and 60..255 down, picture 630 by 360), so the
// picture's rounded frame shows around the box.
const QRect GainBox(100, 60, 435, 195);
// The thumb is a child of this widget, so the model's thumbTop is measured from the track's top
// (420 twips) and not from the control's.
const QRect Track(60, 420, 600, 2295);
constexpr int ThumbX = 60, ThumbWidth = 285, ThumbHeight = 225;
constexpr int GrooveX = 180;
// Starts 45 twips below the track's bottom (420 + 2295 = 2715); QPicture follows straight on at
// 3120, and its bottom at 3480 stays inside the design height of 3525.
const QRect FPicture(0, 2760, 735, 360);
const QRect FBox(60, 2820, 615, 195);
const QRect QPicture(0, 3120, 735, 360);
const QRect QBox(60, 3180, 615, 195);

QRect toPixels(const QRect& twips)
{
    return {px(twips.x()), px(twips.y()), px(twips.width()), px(twips.height())};
}

const QColor Background(240, 240, 240);
const char* const EnterTip = "手动输入按回车键有效";

// Only one button is reported for a press; any button other than these three comes through as 0.
int vbButton(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return ucSlider::LeftButton;
    case Qt::RightButton: return ucSlider::RightButton;
    case Qt::MiddleButton: return ucSlider::MiddleButton;
    default: return 0;
    }
}

// During a move several buttons may be held, so this builds a bit set rather than picking one
// button.
int vbButtons(Qt::MouseButtons b)
{
    return (b & Qt::LeftButton ? ucSlider::LeftButton : 0) |
           (b & Qt::RightButton ? ucSlider::RightButton : 0) |
           (b & Qt::MiddleButton ? ucSlider::MiddleButton : 0);
}

int vbShift(Qt::KeyboardModifiers m)
{
    return (m & Qt::ShiftModifier ? ucSlider::ShiftMask : 0) |
           (m & Qt::ControlModifier ? ucSlider::CtrlMask : 0) |
           (m & Qt::AltModifier ? ucSlider::AltMask : 0);
}

// Up and Down become the model's own codes; any other key outside printable ASCII becomes 0. Qt
// gives a letter its capital's code, so a and A arrive the same.
int vbKeyCode(int key)
{
    switch (key) {
    case Qt::Key_Up: return ucSlider::KeyUp;
    case Qt::Key_Down: return ucSlider::KeyDown;
    case Qt::Key_Left: return 37;
    case Qt::Key_Right: return 39;
    default: return key >= 0x20 && key <= 0x7E ? key : 0;
    }
}

// The thumb's middle for a gain, in twips from the track's top: its top for that gain plus half of
// 225, which is 112.5.
double thumbCentre(double db) { return ucSlider::topFor(db) + ThumbHeight / 2.0; }

// The fader's track: a groove along the thumb's travel with a tick every 3 dB.
class TrackWidget : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Background);
        // The groove runs between the thumb's middles at the two end gains, so the line across the
        // thumb lies on the groove at both ends.
        const int grooveTop = px(thumbCentre(ucSlider::MaxDB));
        const int grooveBottom = px(thumbCentre(ucSlider::MinDB));
        p.fillRect(px(GrooveX), grooveTop, 2, grooveBottom - grooveTop, QColor(90, 90, 90));
        // The ticks start 3 pixels right of the thumb's right edge, so the thumb never hides them.
        const int tickLeft = px(ThumbX + ThumbWidth) + 3;
        p.setPen(QColor(120, 120, 120));
        // Nine ticks, from -12 to 12 dB; the 0 dB tick is 8 pixels long and the others 4.
        for (int db = -12; db <= 12; db += 3) {
            const int y = px(thumbCentre(db));
            p.drawLine(tickLeft, y, tickLeft + (db == 0 ? 8 : 4), y);
        }
    }
};

// The thumb: drags and keys go to the model, which decides the steps.
class ThumbWidget : public QWidget {
public:
    ThumbWidget(ucSlider& model, QWidget* parent) : QWidget(parent), model_(model)
    {
        setFocusPolicy(Qt::StrongFocus);
        // With tracking on, moves arrive with no button held; the model decides from the buttons
        // and modifiers whether a move drags.
        setMouseTracking(true); // Alt drags with no button held
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QLinearGradient shade(r.topLeft(), r.bottomLeft());
        const bool on = isEnabled();
        shade.setColorAt(0, on ? QColor(250, 250, 250) : QColor(235, 235, 235));
        shade.setColorAt(1, on ? QColor(170, 170, 170) : QColor(205, 205, 205));
        p.setBrush(shade);
        p.setPen(on ? QColor(80, 80, 80) : QColor(160, 160, 160));
        p.drawRoundedRect(r, 2, 2);
        p.setRenderHint(QPainter::Antialiasing, false);
        const int mid = height() / 2;
        p.setPen(on ? QColor(30, 30, 30) : QColor(150, 150, 150));
        p.drawLine(2, mid, width() - 3, mid);
        if (hasFocus()) {
            p.setPen(QPen(QColor(0, 0, 0), 1, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(rect().adjusted(1, 1, -2, -2));
        }
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        // The press position is in pixels from the thumb's own top; times TwipsPerPixel it reaches
        // the model in twips.
        model_.userPressThumb(vbButton(e->button()), e->position().y() * TwipsPerPixel);
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        model_.userMoveThumb(vbButtons(e->buttons()), vbShift(e->modifiers()),
                             e->position().y() * TwipsPerPixel);
    }
    void mouseReleaseEvent(QMouseEvent*) override { model_.userReleaseThumb(); }
    void keyPressEvent(QKeyEvent* e) override { model_.userKeyOnThumb(vbKeyCode(e->key())); }
    // Focus changes repaint the thumb so its dotted focus rectangle appears or goes.
    void focusInEvent(QFocusEvent*) override { update(); }
    void focusOutEvent(QFocusEvent*) override { update(); }

private:
    ucSlider& model_;
};

// The box has no frame of its own: the view's paintEvent draws the rounded picture under it
// instead.
QLineEdit* makeBox(QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setFrame(false);
    box->setAlignment(Qt::AlignCenter);
    QPalette pal = box->palette();
    pal.setColor(QPalette::Base, Qt::white);
    box->setPalette(pal);
    return box;
}

// The largest font, up to the window's own, whose widest texts fit their boxes uncut.
QFont fittedFont(const QFont& base, std::initializer_list<std::pair<QRect, const char*>> boxes)
{
    QFont font = base;
    // pixelSize is not positive for a font set in points, so its metric height serves as the
    // starting size.
    const int start = base.pixelSize() > 0 ? base.pixelSize() : QFontMetrics(base).height();
    // Sizes are tried from at most 12 down to 7; if none fits, the loop ends with 7 set. A
    // 13-pixel window font starts the search at 12.
    for (int size = std::min(start, 12); size >= 7; --size) {
        font.setPixelSize(size);
        const QFontMetrics fm(font);
        // A line edit keeps 2 pixels of margin at each side and 1 above and below.
        const bool fits = std::all_of(boxes.begin(), boxes.end(), [&](const auto& box) {
            const QRect r = toPixels(box.first);
            return fm.horizontalAdvance(QString::fromUtf8(box.second)) <= r.width() - 4 &&
                   fm.height() <= r.height();
        });
        if (fits) break;
    }
    return font;
}

} // namespace

BandSliderView::BandSliderView(ucSlider& model, QWidget* parent)
    : QWidget(parent), model_(model), txtDB_(makeBox(this)), txtF_(makeBox(this)),
      txtQ_(makeBox(this)), track_(new TrackWidget(this)), thumb_(new ThumbWidget(model, track_))
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Background);
    setPalette(pal);
    setAutoFillBackground(true);

    // One font serves all three boxes, chosen so the widest value each box shows fits without
    // being cut.
    const QFont boxFont = fittedFont(font(), {{GainBox, "-12.0"}, {FBox, "20000"}, {QBox, "15.0"}});
    for (QLineEdit* box : {txtDB_, txtF_, txtQ_}) {
        box->setFont(boxFont);
        // The filter lets eventFilter see the boxes' presses and focus changes before the boxes
        // handle them.
        box->installEventFilter(this);
    }
    txtF_->setToolTip(QString::fromUtf8(EnterTip));
    txtQ_->setToolTip(QString::fromUtf8(EnterTip));

    // textEdited fires only for typing, not for setText, so the texts sync writes never come back
    // to the model as user input.
    connect(txtDB_, &QLineEdit::textEdited, this,
            [this](const QString& t) { model_.userTypeDB(t.toStdString()); });
    connect(txtF_, &QLineEdit::textEdited, this,
            [this](const QString& t) { model_.userTypeF(t.toStdString()); });
    connect(txtQ_, &QLineEdit::textEdited, this,
            [this](const QString& t) { model_.userTypeQ(t.toStdString()); });
    // Frequency and Q take effect only on Return, as their tooltip says; the gain goes to the
    // model with each edit.
    connect(txtF_, &QLineEdit::returnPressed, this, [this] { model_.userEnterF(); });
    connect(txtQ_, &QLineEdit::returnPressed, this, [this] { model_.userEnterQ(); });

    // The model may outlive the view; a gone view ignores its notifications.
    model_.subscribe([view = QPointer<BandSliderView>(this)] {
        if (view) view->sync();
    });
    // The control takes its design size first, so place has real geometry and sync fills the parts
    // with the model's state.
    resize(sizeHint());
    place();
    sync();
}

QSize BandSliderView::sizeHint() const
{
    return {px(DesignWidthTwips), px(DesignHeightTwips)};
}

void BandSliderView::place()
{
    txtDB_->setGeometry(toPixels(GainBox));
    txtF_->setGeometry(toPixels(FBox));
    txtQ_->setGeometry(toPixels(QBox));
    track_->setGeometry(toPixels(Track));
    // Relative to the track, its parent, since thumbTop is measured from the track's top.
    thumb_->setGeometry(px(ThumbX), px(model_.thumbTop()), px(ThumbWidth),
                        px(ThumbHeight));
}

void BandSliderView::sync()
{
    const auto show = [](QLineEdit* box, const std::string& text, bool enabled) {
        const QString t = QString::fromStdString(text);
        const QSignalBlocker block(box);
        // Rewriting an unchanged text would move the cursor of someone typing.
        if (box->text() != t) box->setText(t);
        box->setEnabled(enabled);
    };
    show(txtDB_, model_.dbText(), model_.dbBoxEnabled());
    show(txtF_, model_.fText(), model_.fBoxEnabled());
    show(txtQ_, model_.qText(), model_.qBoxEnabled());
    thumb_->setEnabled(model_.thumbEnabled());
    thumb_->move(px(ThumbX), px(model_.thumbTop()));
    // The vertical resize cursor covers both the track and the thumb while the model asks for it.
    if (model_.resizePointer()) {
        track_->setCursor(Qt::SizeVerCursor);
        thumb_->setCursor(Qt::SizeVerCursor);
    } else {
        track_->unsetCursor();
        thumb_->unsetCursor();
    }
}

bool BandSliderView::eventFilter(QObject* watched, QEvent* event)
{
    // The filter always passes the event on, so a box still takes its press after the model has
    // seen it.
    if (event->type() == QEvent::MouseButtonPress) {
        const int button = vbButton(static_cast<QMouseEvent*>(event)->button());
        if (watched == txtDB_) model_.userPressDBBox(button);
        if (watched == txtF_) model_.userPressFBox(button);
        if (watched == txtQ_) model_.userPressQBox(button);
    } else if (event->type() == QEvent::FocusOut && watched == txtQ_) {
        // Switching to another application or opening a popup does not leave the box.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Only a real move of focus counts as leaving Q; the model's leave step does not run for a
        // window switch or a popup.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            model_.userLeaveQ();
    }
    // The picture under a box shows whether the box has the focus.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) update();
    return QWidget::eventFilter(watched, event);
}

void BandSliderView::paintEvent(QPaintEvent*)
{
    // The pictures under the three boxes; the focused box's picture is framed in the
    // highlight colour, as the window's other boxes are.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::white);
    const std::pair<QRect, const QLineEdit*> pictures[] = {{GainPicture, txtDB_}, {FPicture, txtF_}, {QPicture, txtQ_}};
    for (const auto& [picture, box] : pictures) {
        const bool focused = box->hasFocus();
        p.setPen(focused ? QPen(palette().color(QPalette::Highlight), 2) : QPen(QColor(150, 150, 150), 1));
        // Inset by 1.5 pixels so a 2-pixel pen stays inside the picture and its lines fall on
        // whole pixels.
        const QRectF r = QRectF(toPixels(picture)).adjusted(1.5, 1.5, -1.5, -1.5);
        p.drawRoundedRect(r, 3, 3);
    }
}

void BandSliderView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Positions stay in twips from the top left, so a new size moves nothing; place only reapplies
    // the same geometry.
    place();
}

} // namespace zeltra
