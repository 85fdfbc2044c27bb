/*
 * Paints a looping scene of three colour wheels above a picture strip. An endless animation moves
 * m_phase from 0 to 1 and requests a repaint at each change; paintEvent() derives the whole frame
 * from that phase and the widget's size, so no other drawing state is kept. Showing the widget
 * starts the animation and hiding it stops it.
 */
#include "app/shell/IntroAnimation.hpp"

#include <QConicalGradient>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <array>
#include <cmath>
#include <numbers>

#include "platform/ui/Colors.hpp"
#include "platform/ui/Fonts.hpp"

namespace {

constexpr double kTau = 2 * std::numbers::pi;

// `turn` counts whole turns and may pass 1, since sine and cosine repeat. With y pointing down the
// puck moves clockwise: at 0.25 it is straight below the centre.
void drawWheel(QPainter& painter, QPointF centre, double radius, double turn, const QString& title)
{
    QConicalGradient hues(centre, 0);
    // Seven stops for six hues: fmod brings the last one, 1.0, back to hue 0, so the colours meet
    // without a seam.
    for (int step = 0; step <= 6; ++step)
        hues.setColorAt(step / 6.0, QColor::fromHsvF(std::fmod(step / 6.0, 1.0), 0.55, 0.62));
    painter.setPen(QPen(platform::ui::calibratedWhite(0.3), 1.5));
    painter.setBrush(hues);
    painter.drawEllipse(centre, radius, radius);
    QRadialGradient fade(centre, radius);
    fade.setColorAt(0, platform::ui::calibratedWhite(0.5));
    fade.setColorAt(1, QColor(0, 0, 0, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fade);
    painter.drawEllipse(centre, radius, radius);
    // The puck wanders around the centre as a colourist would push it.
    const QPointF puck = centre + QPointF(std::cos(kTau * turn), std::sin(kTau * turn)) * radius * 0.45;
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(puck, 6, 6);
    painter.setPen(platform::ui::calibratedWhite(0.86));
    painter.setFont(platform::ui::systemFont(13));
    painter.drawText(QRectF(centre.x() - radius, centre.y() + radius + 8, 2 * radius, 20), Qt::AlignCenter, title);
}

// A landscape of bands, from grey to graded as `amount` goes from 0 to 1.
void drawPicture(QPainter& painter, const QRectF& frame, double amount, double warmth)
{
    // Saved so that the rounded clip can be dropped again before the outline is drawn; under the
    // clip the outer half of its stroke would be lost.
    painter.save();
    QPainterPath rounded;
    rounded.addRoundedRect(frame, 6, 6);
    painter.setClipPath(rounded);
    const std::array<QColor, 4> bands{QColor::fromRgbF(0.30f, 0.48f, 0.72f), QColor::fromRgbF(0.86f, 0.62f, 0.38f),
                                      QColor::fromRgbF(0.32f, 0.46f, 0.28f), QColor::fromRgbF(0.18f, 0.22f, 0.16f)};
    for (size_t band = 0; band < bands.size(); ++band) {
        const QColor colour = bands[band];
        // The weights add up to 1, so a neutral colour keeps its brightness.
        const double grey = 0.3 * colour.redF() + 0.59 * colour.greenF() + 0.11 * colour.blueF();
        // Moves a channel from grey to its own value, then shifts it. For the first band grey is
        // about 0.452; with amount 0.5 and push 0.04, red 0.30 becomes 0.452 - 0.076 + 0.04, about
        // 0.416.
        const auto mix = [&](double channel, double push) {
            return std::clamp(grey + (channel - grey) * amount + push, 0.0, 1.0);
        };
        QLinearGradient fill(frame.topLeft(), frame.topRight());
        // The left edge gains red and loses blue by `warmth`; the right edge gets no shift, so the
        // warmth fades out across the band.
        fill.setColorAt(0,
                        QColor::fromRgbF(float(mix(colour.redF(), warmth)), float(mix(colour.greenF(), 0)),
                                         float(mix(colour.blueF(), -warmth))));
        fill.setColorAt(1,
                        QColor::fromRgbF(float(mix(colour.redF(), 0)), float(mix(colour.greenF(), 0)),
                                         float(mix(colour.blueF(), 0))));
        const double top = frame.top() + frame.height() * band / double(bands.size());
        // The extra unit of height covers hairline gaps where bands meet at fractional positions.
        // The next band paints over it, and the clip cuts it off below the last.
        painter.fillRect(QRectF(frame.left(), top, frame.width(), frame.height() / bands.size() + 1), fill);
    }
    painter.restore();
    painter.setPen(QPen(platform::ui::calibratedWhite(0.3), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame, 6, 6);
}

} // namespace

IntroAnimation::IntroAnimation(QWidget* parent) : QWidget(parent)
{
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setDuration(kLoopMilliseconds);
    // A loop count of -1 repeats until stop() is called.
    m_animation.setLoopCount(-1);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_phase = value.toDouble();
        update();
    });
}

void IntroAnimation::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // After a stop, start() begins again at phase 0.
    m_animation.start();
}

void IntroAnimation::hideEvent(QHideEvent* event)
{
    m_animation.stop();
    QWidget::hideEvent(event);
}

void IntroAnimation::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), platform::ui::calibratedWhite(0.05));
    // Graded in the first half of the loop, back to grey in the second.
    const double amount = 0.5 - 0.5 * std::cos(kTau * m_phase);
    // A wheel is at most a fifth of the width across, the same as the spacing of the centres, so
    // neighbours can touch but not overlap. At 800 by 450 the radius is min(80, 75) = 75.
    const double radius = std::min(width() / 10.0, height() / 6.0);
    const double wheelsY = height() * 0.3;
    const std::array<const char*, 3> titles{"Lift", "Gamma", "Gain"};
    for (int wheel = 0; wheel < 3; ++wheel)
        drawWheel(painter, QPointF(width() * (0.3 + 0.2 * wheel), wheelsY), radius, m_phase + wheel / 3.0,
                  titles[size_t(wheel)]);
    const QRectF picture(width() * 0.2, height() * 0.56, width() * 0.6, height() * 0.36);
    // Warmth follows the grading and peaks at 0.08 in mid-loop. Phases 0, 0.25 and 0.5 give
    // amounts 0, 0.5 and 1, so the caption below reads "Graded" between phases 0.25 and 0.75.
    drawPicture(painter, picture, amount, 0.08 * amount);
    painter.setPen(platform::ui::accentColor());
    painter.setFont(platform::ui::systemFont(12));
    painter.drawText(QRectF(0, picture.bottom() + 4, width(), 20), Qt::AlignCenter,
                     amount > 0.5 ? "Graded" : "Original");
}
