#pragma once

#include <QFont>
#include <QPixmap>
#include <QPointF>
#include <QVector>
#include <QWidget>

namespace zeltra {

class ucEQLine;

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

    // The fonts the model's labels are measured with.
    const QFont& labelFont() const { return labelFont_; }
    const QFont& readoutFont() const { return readoutFont_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void modelChanged();
    int handleAt(QPointF pos) const;
    QPointF insideHandle(int band, QPointF pos) const;
    const QPixmap& grid(qreal scale);
    const QPixmap& marker(qreal scale);

    ucEQLine& model_;
    QFont labelFont_;
    QFont readoutFont_;
    QPixmap grid_;
    QSizeF gridSize_;
    QPixmap marker_;
    QVector<QPointF> points_;
    int pressedBand_ = -1;
};

} // namespace zeltra
