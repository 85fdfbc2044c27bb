/*
 * Tests a wheel for finite numbers and maps it to and from a JSON object.
 */
#include "core/model/Wheel.hpp"

#include <cmath>

bool Wheel::valid() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(exposure); }

json::Value json::Coding<Wheel>::encode(const Wheel& w)
{
    return ObjectWriter().required("x", w.x).required("y", w.y).required("exposure", w.exposure).take();
}

Wheel json::Coding<Wheel>::decode(const Value& value)
{
    // valid() isn't called here, so checking the numbers is left to the caller.
    const ObjectReader reader(value);
    Wheel w;
    w.x = reader.required<double>("x");
    w.y = reader.required<double>("y");
    w.exposure = reader.required<double>("exposure");
    return w;
}
