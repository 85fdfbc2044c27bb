#include "app/controls/ValueSlider.hpp"

#include <algorithm>
#include <cmath>

namespace {

// Positions along the track; fine enough that a drag across any on-screen width is smooth.
constexpr int kSteps = 10000;

} // namespace

ValueSlider::ValueSlider(QWidget* parent) : ValueSlider(0, 0, 1, parent) { }

ValueSlider::ValueSlider(double value, double minimum, double maximum, QWidget* parent)
    : QSlider(Qt::Horizontal, parent)
{
    QSlider::setRange(0, kSteps);
    setRange(minimum, maximum);
    setDoubleValue(value);
    // Every user move (drags included) is an action; the position has moved by the time it arrives.
    connect(this, &QSlider::actionTriggered, this, [this] { userMoved(); });
}

double ValueSlider::doubleValue() const { return m_value; }

void ValueSlider::setDoubleValue(double value)
{
    m_value = std::isnan(value) ? m_minimum : std::clamp(value, m_minimum, m_maximum);
    const QSignalBlocker blocker(this);
    setValue(toPosition(m_value));
}

void ValueSlider::setRange(double minimum, double maximum)
{
    if (!std::isfinite(minimum) || !std::isfinite(maximum))
        return;
    m_minimum = std::min(minimum, maximum);
    m_maximum = std::max(minimum, maximum);
    setDoubleValue(m_value);
}

double ValueSlider::toDouble(int position) const
{
    return m_minimum + (m_maximum - m_minimum) * double(std::clamp(position, 0, kSteps)) / kSteps;
}

int ValueSlider::toPosition(double value) const
{
    const double span = m_maximum - m_minimum;
    return span > 0 ? int(std::lround((value - m_minimum) / span * kSteps)) : 0;
}

void ValueSlider::userMoved()
{
    const double value = toDouble(sliderPosition());
    if (value == m_value)
        return;
    m_value = value;
    if (action)
        action();
}
