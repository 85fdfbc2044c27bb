#pragma once
// Settings of the tool "Noise Reduction".

#include "core/model/JsonCoding.hpp"

struct NoiseSettings {
    // Patch-size class 0, 1 or 2 (larger counts as 2, negative as 0).
    int radius = 1;
    double luma = 20.0;
    double chroma = 30.0;
    // 1 is the full effect, 0 none.
    double blend = 1.0;

    bool isNeutral() const;
    // The inspector's blend control works on the inverted value.
    double resolveBlend() const { return 1.0 - blend; }
    void setResolveBlend(double value) { blend = 1.0 - value; }
    // Every number finite.
    bool valid() const;

    friend bool operator==(const NoiseSettings&, const NoiseSettings&) = default;
};

template<> struct json::Coding<NoiseSettings> {
    static Value encode(const NoiseSettings& s);
    static NoiseSettings decode(const Value& value);
};
