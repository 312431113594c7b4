#pragma once

#include <QWidget>

class QLineEdit;

namespace zeltra {

class ucSlider;

// The band slider on screen: the gain box, the fader track with its thumb, and the
// frequency and Q boxes. The user's actions go to the model's entry points; the model's
// changes come back through its notifications and update the parts with signals blocked.
class BandSliderView : public QWidget {
    Q_OBJECT
public:
    // The control's design size in twips; the window may give it another width.
    static constexpr int DesignWidthTwips = 810;
    static constexpr int DesignHeightTwips = 3525;

    explicit BandSliderView(ucSlider& model, QWidget* parent = nullptr);

    QSize sizeHint() const override;

    QLineEdit* gainBox() const { return txtDB_; }
    QLineEdit* frequencyBox() const { return txtF_; }
    QLineEdit* qBox() const { return txtQ_; }
    QWidget* track() const { return track_; }
    QWidget* thumb() const { return thumb_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void sync();
    void place();

    ucSlider& model_;
    QLineEdit* txtDB_;
    QLineEdit* txtF_;
    QLineEdit* txtQ_;
    QWidget* track_;
    QWidget* thumb_;
};

} // namespace zeltra
