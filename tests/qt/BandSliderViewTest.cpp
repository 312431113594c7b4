/*
 * Tests the Qt view of one band slider built over a ucSlider model. The fixture points the model's
 * DBChanged, FChanged and QChanged callbacks at vectors, so each test can check exactly which
 * values the view reported, then sends synthetic Qt mouse, key and focus events straight to the
 * view's parts with sendEvent. Sizes and positions are given in twips and turned into pixels at 15
 * twips per pixel, so the widths 735, 810 and 855 become 49, 54 and 57 px.
 */
#include "QtTestApp.h"
#include "qt/BandSliderView.h"
#include "widgets/ucSlider.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMouseEvent>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zeltra {
namespace {

// The button is both the cause and the only held button, as in a real press; the event is
// delivered synchronously.
void press(QWidget* w, Qt::MouseButton button, QPointF at)
{
    QMouseEvent e(QEvent::MouseButtonPress, at, w->mapToGlobal(at), button, button, {});
    QApplication::sendEvent(w, &e);
}

void release(QWidget* w, Qt::MouseButton button, QPointF at)
{
    // After a release no button is held any more, hence the empty buttons argument.
    QMouseEvent e(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), button, {}, {});
    QApplication::sendEvent(w, &e);
}

// Press then release with no modifiers; text is what a line edit inserts, left empty for keys such
// as Up.
void key(QWidget* w, int k, const QString& text = {})
{
    QKeyEvent down(QEvent::KeyPress, k, {}, text);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, k, {}, text);
    QApplication::sendEvent(w, &up);
}

void type(QLineEdit* box, const QString& text)
{
    // Cleared first so the box ends with exactly the typed text; each character is sent with its
    // code point as the key.
    box->clear();
    for (const QChar c : text) key(box, c.unicode(), QString(c));
}

class BandSliderViewFixture : public ::testing::Test {
protected:
    BandSliderViewFixture()
    {
        testing::ensureQtApp();
        // Set before the view is made, so anything the view reports while being built would also
        // be recorded.
        model.DBChanged = [this](double v) { dbEvents.push_back(v); };
        model.FChanged = [this](double v) { fEvents.push_back(v); };
        model.QChanged = [this](double v) { qEvents.push_back(v); };
        view = std::make_unique<BandSliderView>(model);
    }

    // A pointer event at a place on the track, delivered to the thumb in its own
    // coordinates as the platform does while the thumb has the pointer.
    void moveOnTrack(int trackY, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = {})
    {
        QWidget* thumb = view->thumb();
        // x 5 lies inside the thumb; y turns a track position into thumb coordinates by
        // subtracting the thumb's y, so trackY 65 with the thumb at 71 gives -6.
        const QPointF local(5, trackY - thumb->y());
        QMouseEvent move(QEvent::MouseMove, local, thumb->mapToGlobal(local), Qt::NoButton,
                         buttons, mods);
        QApplication::sendEvent(thumb, &move);
    }

    ucSlider model;
    // Declared after model, so it is destroyed first and does not outlive the model it was built
    // on.
    std::unique_ptr<BandSliderView> view;
    std::vector<double> dbEvents, fEvents, qEvents;
};

TEST_F(BandSliderViewFixture, WidestTextsFitTheirBoxesAtEveryWidthTheWindowUses)
{
    // Values meant to give the widest texts in each of the three boxes.
    model.setVal(20000, -12, 15);
    for (const int widthTwips : {735, 810, 855}) {
        view->resize(widthTwips / 15, BandSliderView::DesignHeightTwips / 15);
        for (QLineEdit* box : {view->gainBox(), view->frequencyBox(), view->qBox()}) {
            const QFontMetrics fm(box->font());
            // 4 px are kept free inside the box beside the text.
            EXPECT_LE(fm.horizontalAdvance(box->text()), box->width() - 4)
                << box->text().toStdString() << " at " << widthTwips;
            EXPECT_LE(fm.height(), box->height()) << widthTwips;
            EXPECT_TRUE(view->rect().contains(box->geometry())) << widthTwips;
        }
        EXPECT_TRUE(view->rect().contains(view->track()->geometry())) << widthTwips;
        // The parts keep their places from the control's left edge whatever its width.
        EXPECT_EQ(view->gainBox()->geometry(), QRect(7, 4, 29, 13)) << widthTwips; // 100, 60; 435 x 195
        EXPECT_EQ(view->track()->pos(), QPoint(4, 28)) << widthTwips;                // 60, 420
        EXPECT_EQ(view->qBox()->pos(), QPoint(4, 212)) << widthTwips;                // 60, 3180
    }
    // The thumb stays inside the track over its whole travel.
    for (const double db : {12.0, -12.0}) {
        model.setDb(db);
        EXPECT_TRUE(view->track()->rect().contains(view->thumb()->geometry())) << db;
    }
}

TEST_F(BandSliderViewFixture, ModelChangesReachThePartsWithoutEvents)
{
    // The texts before any setVal, shown as soon as the view is built.
    EXPECT_EQ(view->frequencyBox()->text(), "20");
    EXPECT_EQ(view->qBox()->text(), "0");
    EXPECT_EQ(view->frequencyBox()->toolTip(), QString::fromUtf8("手动输入按回车键有效"));
    EXPECT_EQ(view->qBox()->toolTip(), QString::fromUtf8("手动输入按回车键有效"));

    model.setVal(1000, 12, 10.4);
    EXPECT_EQ(view->gainBox()->text(), "12.0");
    EXPECT_EQ(view->frequencyBox()->text(), "1000");
    EXPECT_EQ(view->qBox()->text(), "10.4");
    // 90 twips divided by 15 is 6 px, the thumb's place at 12 dB.
    EXPECT_EQ(view->thumb()->y(), 6); // Top 90 twips

    model.setQEnabled(false);
    EXPECT_FALSE(view->qBox()->isEnabled());
    model.setEnabled(false);
    EXPECT_FALSE(view->gainBox()->isEnabled() || view->frequencyBox()->isEnabled() ||
                 view->thumb()->isEnabled());
    model.setEnabled(true);
    // Turning the whole control back on enables the Q box too, although setQEnabled(false) came
    // earlier.
    EXPECT_TRUE(view->qBox()->isEnabled());
    // Setting values or enabled states from the model never calls back into the model's change
    // callbacks.
    EXPECT_TRUE(dbEvents.empty() && fEvents.empty() && qEvents.empty());
}

TEST_F(BandSliderViewFixture, DraggingTheThumbStepsTheGain)
{
    QWidget* thumb = view->thumb();
    // 1065 twips divided by 15 is 71 px, the thumb's place at 0 dB.
    ASSERT_EQ(thumb->y(), 71); // 0 dB, Top 1065 twips
    press(thumb, Qt::LeftButton, QPointF(5, 7));
    ASSERT_EQ(dbEvents.size(), 1u);
    EXPECT_DOUBLE_EQ(dbEvents[0], 0);

    // The pointer starts at y 7 inside the thumb at 71, so 71 + 7 - 13 = 65 on the track moves the
    // thumb 13 px up, to 58.
    moveOnTrack(71 + 7 - 13, Qt::LeftButton); // 13 px = 195 twips up: 2.4 dB
    EXPECT_EQ(model.db(), double(2.4f)); // the single-precision tenth
    EXPECT_EQ(view->gainBox()->text(), "2.4");
    EXPECT_EQ(thumb->y(), 58);
    // A point far above the track clamps at the top: 12 dB with the thumb at 6.
    moveOnTrack(-500, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(model.db(), 12);
    EXPECT_EQ(thumb->y(), 6);
    release(thumb, Qt::LeftButton, QPointF(5, 7));

    moveOnTrack(500, Qt::NoButton); // hovering does nothing
    EXPECT_DOUBLE_EQ(model.db(), 12);
    // With no button held, Alt alone makes the move drag, here to the bottom at -12 dB.
    moveOnTrack(500, Qt::NoButton, Qt::AltModifier); // with Alt alone it drags
    EXPECT_DOUBLE_EQ(model.db(), -12);
    // Four reports: 0 on the press, then 2.4, 12 and -12; the hover adds none.
    EXPECT_EQ(dbEvents.size(), 4u);
}

TEST_F(BandSliderViewFixture, KeysOnTheThumbAndTypedValuesGoToTheModel)
{
    type(view->gainBox(), "5");
    // One Up step adds 0.1 to the typed 5, and only the stepped value is reported.
    key(view->thumb(), Qt::Key_Up);
    EXPECT_EQ(view->gainBox()->text(), "5.1");
    EXPECT_EQ(dbEvents, (std::vector<double>{5.1}));

    type(view->frequencyBox(), "19");
    key(view->frequencyBox(), Qt::Key_Return);
    EXPECT_EQ(view->frequencyBox()->text(), "0") << "reverted to the stored frequency";
    type(view->frequencyBox(), "440");
    EXPECT_TRUE(fEvents.empty()) << "typing alone is no value";
    // The keypad Enter commits the typed value just as Return does.
    key(view->frequencyBox(), Qt::Key_Enter);
    EXPECT_EQ(fEvents, (std::vector<double>{440}));

    type(view->qBox(), "12.5");
    // A focus loss caused by another window becoming active is not taken as leaving the box, so
    // nothing is committed.
    QFocusEvent toOtherApp(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(view->qBox(), &toOtherApp);
    EXPECT_TRUE(qEvents.empty()) << "switching applications does not leave the box";
    QFocusEvent tabbedAway(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(view->qBox(), &tabbedAway);
    EXPECT_EQ(qEvents, (std::vector<double>{12.5}));

    // A left press on the gain box reports the current 5.1 again, while a right press on the Q box
    // reports nothing.
    press(view->gainBox(), Qt::LeftButton, QPointF(10, 5));
    press(view->qBox(), Qt::RightButton, QPointF(10, 5));
    EXPECT_EQ(dbEvents, (std::vector<double>{5.1, 5.1}));
    EXPECT_EQ(qEvents.size(), 1u);
}

} // namespace
} // namespace zeltra
