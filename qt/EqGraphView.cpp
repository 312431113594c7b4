#include "qt/EqGraphView.h"

#include "widgets/ucEQLine.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace zeltra {

namespace {

QColor color(Rgb c) { return QColor(c.r, c.g, c.b); }

QString text(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

int buttonValue(Qt::MouseButtons buttons)
{
    int value = 0;
    if (buttons & Qt::LeftButton) value |= mouse::LeftButton;
    if (buttons & Qt::RightButton) value |= mouse::RightButton;
    if (buttons & Qt::MiddleButton) value |= mouse::MiddleButton;
    return value;
}

void drawLabel(QPainter& p, const EqLabel& label)
{
    if (!label.Visible || label.Caption.empty()) return;
    p.drawText(QRectF(label.Left, label.Top, label.Width, label.Height),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, text(label.Caption));
}

// Axis labels closer than this run together; below the smallest size they cannot be read.
// A label may come as close as 1 pixel to a control on the graph: the gain labels end 2 pixels
// left of the plot, where a REST button may begin.
constexpr qreal LabelGap = 3;
constexpr qreal ControlGap = 1;
constexpr int SmallestLabelPixels = 8;

QRectF box(const EqLabel& label) { return {label.Left, label.Top, label.Width, label.Height}; }

// The point a label keeps at any size: the top middle of a frequency label, the right end of
// a gain label's middle row.
QPointF anchor(const EqLabel& label, bool frequency)
{
    if (frequency) return {label.Left + label.Width / 2, label.Top + 1};
    return {label.Left + label.Width - 1, label.Top + label.Height / 2};
}

bool meet(const QRectF& a, const QRectF& b, qreal gap) { return a.adjusted(-gap, -gap, gap, gap).intersects(b); }

QPixmap makeMarker(qreal scale)
{
    const int side = ucEQLine::HandleSize;
    QPixmap marker(QSize(side, side) * scale);
    marker.setDevicePixelRatio(scale);
    marker.fill(Qt::transparent);
    QPainter p(&marker);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(QColor(255, 150, 0));
    p.drawEllipse(QRectF(0.5, 0.5, side - 1, side - 1));
    return marker;
}

} // namespace

EqGraphView::EqGraphView(ucEQLine& model, QWidget* parent) : QWidget(parent), model_(model)
{
    numberFont_ = font();
    numberFont_.setPointSize(9);
    labelFont_ = numberFont_;
    readoutFont_ = numberFont_;
    readoutFont_.setBold(true);

    setAttribute(Qt::WA_OpaquePaintEvent);

    measureWith(labelFont_);

    // The model may outlive the view: the listener checks that the view is still there.
    model_.subscribe([view = QPointer<EqGraphView>(this)] {
        if (view) view->modelChanged();
    });
    resize(model_.width(), model_.height());
    fitLabels();
    modelChanged();
}

void EqGraphView::measureWith(const QFont& axis)
{
    labelFont_ = axis;
    // The model lays its labels out with the fonts they are drawn in. The measure holds
    // copies of the fonts, not the view, so it stays valid if the model outlives the view.
    model_.setTextMeasure([axis, number = numberFont_, readout = readoutFont_](const std::string& s, TextRole role) {
        const QFontMetricsF metrics(role == TextRole::Readout ? readout : role == TextRole::AxisLabel ? axis : number);
        return TextSize{metrics.horizontalAdvance(text(s)), metrics.height()};
    });
}

void EqGraphView::keepClearOf(QWidget* sibling)
{
    covers_.emplace_back(sibling);
    fitLabels();
}

std::vector<QRectF> EqGraphView::covers() const
{
    std::vector<QRectF> rects;
    for (const QPointer<QWidget>& w : covers_)
        if (w && w->parentWidget() == parentWidget()) rects.emplace_back(w->geometry().translated(-pos()));
    return rects;
}

bool EqGraphView::axisLabelShown(const EqLabel& label) const
{
    return std::find(coveredLabels_.begin(), coveredLabels_.end(), &label) == coveredLabels_.end();
}

// The largest axis font, up to the window's 9 point, at which no label meets another or a
// control laid on the graph. Labels beyond the right edge (the low-range graph's upper
// frequencies) are not seen and take no part.
void EqGraphView::fitLabels()
{
    const std::vector<QRectF> controls = covers();
    QFont font = numberFont_;
    const int largest = QFontInfo(font).pixelSize();
    for (int size = largest; size >= SmallestLabelPixels; --size) {
        if (size < largest) font.setPixelSize(size);
        measureWith(font);
        coveredLabels_.clear();
        std::vector<QRectF> shown;
        const auto take = [&](const EqLabel& label, bool frequency) {
            const QPointF kept = anchor(label, frequency);
            if (kept.x() >= width()) return;
            for (const QRectF& c : controls)
                if (c.contains(kept)) {
                    coveredLabels_.push_back(&label);
                    return;
                }
            shown.push_back(box(label));
        };
        for (const EqLabel& label : model_.lblF()) take(label, true);
        for (const EqLabel& label : model_.lblDB()) take(label, false);
        bool clear = true;
        for (std::size_t i = 0; i < shown.size() && clear; ++i) {
            for (std::size_t j = i + 1; j < shown.size() && clear; ++j) clear = !meet(shown[i], shown[j], LabelGap);
            for (const QRectF& c : controls) clear = clear && !meet(shown[i], c, ControlGap);
        }
        if (clear) break;
    }
    update();
}

QSize EqGraphView::sizeHint() const { return {model_.width(), model_.height()}; }

void EqGraphView::modelChanged()
{
    if (model_.crosshair())
        setCursor(Qt::CrossCursor);
    else
        unsetCursor();
    if (size() != QSize(model_.width(), model_.height())) resize(model_.width(), model_.height());
    update();
}

void EqGraphView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (width() != model_.width() || height() != model_.height()) model_.resize(width(), height());
    fitLabels();
}

const QPixmap& EqGraphView::grid(qreal scale)
{
    const DisplayList& picture = model_.picture();
    const QSizeF size(picture.width, picture.height);
    if (grid_.isNull() || gridSize_ != size || grid_.devicePixelRatio() != scale) {
        const QSize pixels(static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height())));
        grid_ = QPixmap(pixels.expandedTo(QSize(1, 1)) * scale);
        grid_.setDevicePixelRatio(scale);
        grid_.fill(color(picture.background));
        QPainter p(&grid_);
        for (const DisplayLine& line : picture.lines) {
            p.setPen(QPen(color(line.color), line.width));
            p.drawLine(QPointF(line.from.x, line.from.y), QPointF(line.to.x, line.to.y));
        }
        gridSize_ = size;
    }
    return grid_;
}

const QPixmap& EqGraphView::marker(qreal scale)
{
    if (marker_.isNull() || marker_.devicePixelRatio() != scale) marker_ = makeMarker(scale);
    return marker_;
}

void EqGraphView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The device's pixels per pixel of ours: the screen's ratio, or the target's when the
    // view is rendered into an image of its own density.
    const qreal scale = std::max<qreal>(1, std::abs(p.deviceTransform().m11()));
    p.fillRect(rect(), Qt::black);

    p.setFont(labelFont_);
    p.setPen(QColor(255, 255, 0));
    for (const EqLabel& label : model_.lblF())
        if (axisLabelShown(label)) drawLabel(p, label);
    for (const EqLabel& label : model_.lblDB())
        if (axisLabelShown(label)) drawLabel(p, label);

    // Everything else lies on the plot and is cut off at its edges.
    const DisplayList& picture = model_.picture();
    p.translate(ucEQLine::PlotLeft, ucEQLine::PlotTop);
    p.setClipRect(QRectF(0, 0, model_.plotWidth(), model_.plotHeight()));
    p.drawPixmap(0, 0, grid(scale));

    for (const DisplayPolyline& line : picture.polylines) {
        if (line.points.size() < 2) continue;
        points_.resize(static_cast<qsizetype>(line.points.size()));
        for (std::size_t i = 0; i < line.points.size(); ++i)
            points_[static_cast<qsizetype>(i)] = QPointF(line.points[i].x, line.points[i].y);
        p.setPen(QPen(color(line.color), line.width, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
        p.drawPolyline(points_.constData(), static_cast<int>(points_.size()));
    }

    const QPixmap& handleMarker = marker(scale);
    for (const EqHandle& handle : model_.imgP()) p.drawPixmap(QPointF(handle.Left, handle.Top), handleMarker);

    p.setFont(numberFont_);
    p.setPen(Qt::white);
    for (const EqLabel& number : model_.lblP()) drawLabel(p, number);

    if (model_.Label1().Visible) {
        p.setFont(readoutFont_);
        p.setPen(QColor(255, 0, 0));
        drawLabel(p, model_.Label1());
    }
}

int EqGraphView::handleAt(QPointF pos) const
{
    const QPointF onPlot = pos - QPointF(ucEQLine::PlotLeft, ucEQLine::PlotTop);
    if (onPlot.x() < 0 || onPlot.y() < 0 || onPlot.x() >= model_.plotWidth() || onPlot.y() >= model_.plotHeight())
        return -1;
    const auto& handles = model_.imgP();
    // Later handles lie on top of earlier ones.
    for (int i = static_cast<int>(handles.size()) - 1; i >= 0; --i) {
        const QPointF inside = insideHandle(i, pos);
        if (inside.x() >= 0 && inside.y() >= 0 && inside.x() < ucEQLine::HandleSize &&
            inside.y() < ucEQLine::HandleSize)
            return i;
    }
    return -1;
}

QPointF EqGraphView::insideHandle(int band, QPointF pos) const
{
    const EqHandle& handle = model_.imgP().at(static_cast<std::size_t>(band));
    return pos - QPointF(ucEQLine::PlotLeft + handle.Left, ucEQLine::PlotTop + handle.Top);
}

void EqGraphView::mousePressEvent(QMouseEvent* event)
{
    if (pressedBand_ < 0) {
        if (!model_.plotEnabled()) return;
        pressedBand_ = handleAt(event->position());
        if (pressedBand_ < 0) return;
    }
    const QPointF at = insideHandle(pressedBand_, event->position());
    model_.handleMouseDown(pressedBand_, buttonValue(event->button()), at.x(), at.y());
}

void EqGraphView::mouseMoveEvent(QMouseEvent* event)
{
    if (pressedBand_ < 0 || pressedBand_ >= model_.PointCount()) return;
    const QPointF at = insideHandle(pressedBand_, event->position());
    model_.handleMouseMove(pressedBand_, buttonValue(event->buttons()), at.x(), at.y());
}

void EqGraphView::mouseReleaseEvent(QMouseEvent* event)
{
    if (pressedBand_ < 0) return;
    const int band = pressedBand_;
    if (event->buttons() == Qt::NoButton) pressedBand_ = -1;
    const QPointF at = band < model_.PointCount() ? insideHandle(band, event->position()) : QPointF();
    model_.handleMouseUp(band, buttonValue(event->button()), at.x(), at.y());
}

} // namespace zeltra
