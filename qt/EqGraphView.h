#pragma once

#include <QFont>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QVector>
#include <QWidget>

#include <vector>

namespace zeltra {

class ucEQLine;
struct EqLabel;

// The EQ graph on screen. It paints what the model holds (the plot's display list, the
// handles, their numbers, the readout and the axis labels) and hands the pointer to the
// model. The grid is kept rendered per plot size, so a drag repaints only the curves; the
// grid and the handle marker are rendered at the resolution of the device painted on (a
// screen at twice the density, a grab for the README), never scaled up from a coarser one.
class EqGraphView : public QWidget {
    Q_OBJECT
public:
    explicit EqGraphView(ucEQLine& model, QWidget* parent = nullptr);

    ucEQLine& model() const { return model_; }
    QSize sizeHint() const override;

    // The fonts the model's labels are measured with: the axis labels, the band numbers and
    // the readout.
    const QFont& labelFont() const { return labelFont_; }
    const QFont& numberFont() const { return numberFont_; }
    const QFont& readoutFont() const { return readoutFont_; }

    // A control the window lays on the graph (a REST button). The axis labels keep their
    // places; where one would meet another or such a control, their font gets smaller. A
    // label that the control covers at any size (its anchor lies under it) is left out.
    void keepClearOf(QWidget* sibling);
    // Whether the axis label is drawn (false: a control on the graph covers it).
    bool axisLabelShown(const EqLabel& label) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void modelChanged();
    void fitLabels();
    void measureWith(const QFont& axis);
    std::vector<QRectF> covers() const;
    int handleAt(QPointF pos) const;
    QPointF insideHandle(int band, QPointF pos) const;
    const QPixmap& grid(qreal scale);
    const QPixmap& marker(qreal scale);

    ucEQLine& model_;
    QFont labelFont_;
    QFont numberFont_;
    QFont readoutFont_;
    std::vector<QPointer<QWidget>> covers_;
    std::vector<const EqLabel*> coveredLabels_;
    QPixmap grid_;
    QSizeF gridSize_;
    QPixmap marker_;
    QVector<QPointF> points_;
    int pressedBand_ = -1;
};

} // namespace zeltra
