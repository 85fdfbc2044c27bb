#pragma once
// A horizontal slider over a range of doubles. Its action runs only for the user's moves (drags,
// clicks on the track, keys), never when the value is set from code.

#include <QSlider>
#include <functional>

class ValueSlider : public QSlider {
public:
    explicit ValueSlider(QWidget* parent = nullptr);
    ValueSlider(double value, double minimum, double maximum, QWidget* parent = nullptr);

    double doubleValue() const;
    // Clamped into the range; a value that is not a number counts as the minimum.
    void setDoubleValue(double value);
    double minValue() const { return m_minimum; }
    double maxValue() const { return m_maximum; }
    // The bounds in either order; the value is clamped into the new range.
    void setRange(double minimum, double maximum);

    std::function<void()> action;

private:
    double toDouble(int position) const;
    int toPosition(double value) const;
    void userMoved();

    double m_minimum = 0;
    double m_maximum = 1;
    double m_value = 0;
};
