#pragma once
// The intro drawn at run time: the three grading wheels turning through their hues while a picture
// strip below them warms from grey into colour, on a loop. It runs only while it is shown.

#include <QVariantAnimation>
#include <QWidget>

class IntroAnimation : public QWidget {
    Q_OBJECT

public:
    explicit IntroAnimation(QWidget* parent = nullptr);

    // The loop's position, 0 at its start, just below 1 at its end.
    double phase() const { return m_phase; }
    bool running() const { return m_animation.state() == QAbstractAnimation::Running; }

    static constexpr int kLoopMilliseconds = 6000;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QVariantAnimation m_animation;
    double m_phase = 0;
};
