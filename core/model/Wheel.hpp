#pragma once
// One of the grade's four older colour wheels.

#include "core/model/JsonCoding.hpp"

struct Wheel {
    double x = 0.0;
    double y = 0.0;
    double exposure = 0.0;

    // Every number finite.
    bool valid() const;

    friend bool operator==(const Wheel&, const Wheel&) = default;
};

template<> struct json::Coding<Wheel> {
    static Value encode(const Wheel& w);
    static Wheel decode(const Value& value);
};
