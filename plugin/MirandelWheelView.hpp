#pragma once
// One colour wheel of the filter's panel: its puck is the wheel's hidden point parameter, written
// to the host as the user drags (a double click centres it). Position x and y run -1...1 with y
// upwards; the parameter holds (x + 1) / 2, (y + 1) / 2.

#include <QPointF>
#include <QWidget>
#include <functional>

#include "platform/fxplug/PROAPIAccessing.hpp"

class MirandelWheelView : public QWidget {
public:
    // Pixels between the wheel's rim and the view's shorter edge.
    static constexpr double kInset = 7.0;
    static constexpr double kAccessibilityStep = 0.1;

    MirandelWheelView(platform::fxplug::PROAPIAccessing* manager, size_t index, QWidget* parent = nullptr);

    size_t index() const { return m_index; }
    QPointF position() const { return m_position; }
    // Run after each write the host accepted.
    void setChanged(std::function<void()> changed) { m_changed = std::move(changed); }

    // The puck from the parameter (the centre when it cannot be read).
    void readPosition();
    // The puck under a point of the view, pulled onto the rim from outside; the centre with reset.
    void updateFromPoint(QPointF point, bool reset);
    // Writes the position; the puck moves only when the host accepts it.
    bool applyPosition(QPointF position);

    // What assistive technology reads and does.
    QString accessibleValue() const;
    void accessibilityIncrement();
    void accessibilityDecrement();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    double radius() const;
    void nudge(double dx);

    platform::fxplug::PROAPIAccessing* m_manager;
    size_t m_index;
    QPointF m_position;
    std::function<void()> m_changed;
};
