#pragma once
// The mid-grey reference bar painted over the graded picture.

#include <optional>
#include <vector>

#include "core/model/JsonCoding.hpp"
#include "core/model/Transfer.hpp"

struct MidGraySettings {
    // Stored as its number.
    enum class Ramp { none = 0, linear = 1, stops = 2 };
    static std::vector<Ramp> allRamps() { return {Ramp::none, Ramp::linear, Ramp::stops}; }

    bool bar = true;
    Ramp ramp = Ramp::none;
    double width = 1.0;
    double height = 0.2;
    double position = 0.95;
    bool blackBackground = false;
    bool useCustom = false;
    double customValue = 0.336;
    // "Measure As"; absent is automatic from the signal space at the node.
    std::optional<Transfer> transfer;

    friend bool operator==(const MidGraySettings&, const MidGraySettings&) = default;
};

template<> struct json::Coding<MidGraySettings::Ramp> {
    static Value encode(MidGraySettings::Ramp ramp) { return int(ramp); }
    static MidGraySettings::Ramp decode(const Value& value);
};

template<> struct json::Coding<MidGraySettings> {
    static Value encode(const MidGraySettings& settings);
    static MidGraySettings decode(const Value& value);
};
