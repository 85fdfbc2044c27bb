/*
 * Replaces the painting of sliders and leaves everything else to the Fusion style underneath.
 * pixelMetric() sets the room for the knob, subControlRect() turns that into groove and handle
 * rectangles, and drawBar() and drawKnob() paint inside them, the knob last so that it covers the
 * track.
 */
#include "app/controls/MasterSliderCell.hpp"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <algorithm>
#include <cmath>

#include "platform/ui/Colors.hpp"

namespace {

constexpr double kTrackHeight = 5;
constexpr double kKnobExtraWidth = 4;
constexpr double kMaxKnobRadius = 5;

} // namespace

MasterSliderCell::MasterSliderCell(double knobHeight)
    : QProxyStyle(QStyleFactory::create("Fusion")), m_knobHeight(knobHeight)
{
}

MasterSliderCell* MasterSliderCell::install(QSlider* slider, double knobHeight)
{
    auto* style = new MasterSliderCell(knobHeight);
    // QWidget::setStyle() does not take ownership, so the parent link is what deletes the style
    // along with its slider.
    style->setParent(slider);
    slider->setStyle(style);
    return style;
}

// The width follows the height that fits: a height of 13 gives a pill 17 wide, and a rectangle
// only 9 high gives 13 by 9, both centred on the handle.
QRectF MasterSliderCell::knobRect(const QRectF& knob, double knobHeight)
{
    const double h = std::min(knob.height(), knobHeight);
    const double w = h + kKnobExtraWidth;
    return QRectF(knob.center().x() - w / 2, knob.center().y() - h / 2, w, h);
}

QRectF MasterSliderCell::trackRect(const QRectF& groove)
{
    return QRectF(groove.left(), groove.center().y() - kTrackHeight / 2, groove.width(), kTrackHeight);
}

void MasterSliderCell::drawBar(QPainter* painter, const QRectF& groove) const
{
    const QRectF track = trackRect(groove);
    QLinearGradient gradient(track.topLeft(), track.topRight());
    gradient.setColorAt(0, platform::ui::calibratedWhite(0.13));
    gradient.setColorAt(1, platform::ui::calibratedWhite(0.55));
    QPainterPath shape;
    shape.addRoundedRect(track, kTrackHeight / 2, kTrackHeight / 2);
    painter->fillPath(shape, gradient);
}

void MasterSliderCell::drawKnob(QPainter* painter, const QRectF& knob) const
{
    const QRectF pill = knobRect(knob, m_knobHeight);
    // The cap flattens the ends of tall knobs: a height of 13 would give 6.5 and gets 5, while
    // heights up to 10 keep fully round ends.
    const double radius = std::min(pill.height() / 2, kMaxKnobRadius);
    // A soft shadow one point below the knob.
    for (int ring = 2; ring >= 1; --ring) {
        // The larger ring goes first and the smaller one overlaps it, so the two translucent fills
        // add up to a darker edge close to the knob.
        QPainterPath shadow;
        shadow.addRoundedRect(pill.translated(0, 1).adjusted(-ring * 0.5, -ring * 0.5, ring * 0.5, ring * 0.5),
                              radius + ring * 0.5, radius + ring * 0.5);
        painter->fillPath(shadow, QColor(0, 0, 0, 50));
    }
    QPainterPath shape;
    shape.addRoundedRect(pill, radius, radius);
    painter->fillPath(shape, Qt::white);
}

void MasterSliderCell::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                          const QWidget* widget) const
{
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_Slider || slider == nullptr) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // Saving and restoring keeps the antialiasing hint from reaching whatever is painted next with
    // this painter.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    drawBar(painter, subControlRect(CC_Slider, slider, SC_SliderGroove, widget));
    drawKnob(painter, subControlRect(CC_Slider, slider, SC_SliderHandle, widget));
    painter->restore();
}

// The length equals the pill's width from knobRect(), 17 for a height of 13. The thickness leaves
// 2 points above and below the knob, which is as far as the shadow reaches downwards. Fractions
// round up so nothing is cut.
int MasterSliderCell::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    if (metric == PM_SliderLength)
        return int(std::ceil(m_knobHeight + kKnobExtraWidth));
    if (metric == PM_SliderThickness || metric == PM_SliderControlThickness)
        return int(std::ceil(m_knobHeight + 4));
    return QProxyStyle::pixelMetric(metric, option, widget);
}
