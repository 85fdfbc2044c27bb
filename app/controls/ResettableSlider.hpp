#pragma once
// A slider that a double-click resets: the owner's onReset runs and the click moves nothing. Without
// onReset a double-click is an ordinary click.

#include <functional>

#include "app/controls/ValueSlider.hpp"

class ResettableSlider : public ValueSlider {
public:
    using ValueSlider::ValueSlider;

    std::function<void()> onReset;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
