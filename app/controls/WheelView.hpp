#pragma once
// A colour wheel: a hue ring around a dark hue disc with a ball at the wheel's value. A click or a
// drag puts the ball under the pointer (on the rim when the pointer is outside), a double-click puts
// it back in the centre; each reports the new value through `changed`. Setting the value from code
// only redraws. The value's y grows upward.

#include <QWidget>
#include <functional>

#include "core/model/Wheel.hpp"

class WheelView : public QWidget {
public:
    explicit WheelView(QWidget* parent = nullptr);

    const Wheel& value() const { return m_value; }
    void setValue(const Wheel& value);

    std::function<void(const Wheel&)> changed;

    struct Geometry {
        double side = 0;   // half the shorter side of the bounds
        double margin = 0; // room for the ring and the ball
        double radius = 0; // the wheel's radius
        double ring = 0;   // the ring's width
        double ball = 0;   // the ball's radius
    };
    static Geometry geometry(double width, double height);
    // Nothing is drawn at or below this radius.
    static constexpr double kMinDrawnRadius = 8;
    // The wheel value under a point, with the point and the centre in the view's coordinates (y down).
    static Wheel valueAt(const QPointF& point, const QPointF& center, double radius, const Wheel& current);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void dragTo(const QPointF& point);
    void report();

    Wheel m_value;
};
