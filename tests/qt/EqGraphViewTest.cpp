#include "QtTestApp.h"
#include "qt/EqGraphView.h"
#include "widgets/ucEQLine.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zeltra {
namespace {

void mouse(QWidget* w, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent e(type, at, w->mapToGlobal(at), button, held, {});
    QApplication::sendEvent(w, &e);
}

// A full-range graph of 900 x 130 plot pixels on screen, one band at 1 kHz, 0 dB.
class EqGraphViewTest : public ::testing::Test {
protected:
    EqGraphViewTest()
    {
        testing::ensureQtApp();
        model.resize(942, 156);
        view = std::make_unique<EqGraphView>(model);
        model.InitEQ(1);
        model.setVal(0, 1000, 0, 10.4);
        model.Changed = [this](int Index, double, double db, double) { events.push_back({Index, db}); };
    }

    // The centre of band 0's handle, in the view's coordinates.
    QPointF handleCentre() const
    {
        const EqHandle& h = model.imgP().at(0);
        return {ucEQLine::PlotLeft + h.Left + 5, ucEQLine::PlotTop + h.Top + 5};
    }
    QImage paint() const
    {
        QImage image(view->size(), QImage::Format_RGB32);
        view->render(&image);
        return image;
    }

    ucEQLine model{EqRange::Full};
    std::unique_ptr<EqGraphView> view;
    std::vector<std::pair<int, double>> events;
};

TEST_F(EqGraphViewTest, DraggingAHandleDrivesTheModel)
{
    const QPointF start = handleCentre();
    mouse(view.get(), QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(model.SelectedBand(), 0);
    EXPECT_EQ(view->cursor().shape(), Qt::CrossCursor);
    EXPECT_TRUE(events.empty());

    // 26 px up is 26 rows of the 130-row plot: +4.8 dB from the handle's centre row.
    mouse(view.get(), QEvent::MouseMove, start + QPointF(0, -26), Qt::NoButton, Qt::LeftButton);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, 0);
    EXPECT_NEAR(events[0].second, model.curve().YToGain(64.5 - 26), 1e-9);

    mouse(view.get(), QEvent::MouseButtonRelease, start + QPointF(0, -26), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(model.SelectedBand(), -1);
    EXPECT_NE(view->cursor().shape(), Qt::CrossCursor);
    EXPECT_EQ(events.size(), 1u);

    // Pressing beside the handle, or on a disabled graph, does nothing.
    mouse(view.get(), QEvent::MouseButtonPress, handleCentre() + QPointF(30, 0), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(model.SelectedBand(), -1);
    mouse(view.get(), QEvent::MouseButtonRelease, handleCentre() + QPointF(30, 0), Qt::LeftButton, Qt::NoButton);
    model.setEnabled(false);
    mouse(view.get(), QEvent::MouseButtonPress, handleCentre(), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(model.SelectedBand(), -1);
}

TEST_F(EqGraphViewTest, PaintsThePictureAndLaysOutWithRealFontMetrics)
{
    model.setDB(0, 6);
    const QImage image = paint();
    auto at = [&](double x, double y) {
        return image.pixelColor(static_cast<int>(ucEQLine::PlotLeft + x), static_cast<int>(ucEQLine::PlotTop + y));
    };
    // The bell's flank (row 41 at column 528, beside the handle on its top), grid, black.
    EXPECT_EQ(at(528, 41), QColor(50, 120, 255));
    EXPECT_EQ(at(518, 32), QColor(255, 150, 0)); // the handle
    EXPECT_EQ(at(226, 80), QColor(Qt::black));
    const double row12 = model.curve().GainToY(-12); // bright grid line, not crossed by a curve
    EXPECT_EQ(at(300, row12), QColor(0, 128, 0));

    const QFontMetricsF metrics(view->labelFont());
    const EqLabel& hz20 = model.lblF()[0];
    EXPECT_DOUBLE_EQ(hz20.Width, metrics.horizontalAdvance(QStringLiteral("20Hz")));
    EXPECT_DOUBLE_EQ(hz20.Height, metrics.height());
}

} // namespace
} // namespace zeltra
