#pragma once
// Settings of the tool "Sharpen": three detail bands with coring.

#include "core/model/JsonCoding.hpp"

struct SharpenSettings {
    double amount = 0.5;
    double size = 1.0;
    double fine = 1.0;
    double medium = 1.0;
    double large = 0.0;
    double chroma = 1.0;
    double coringLevel = 0.0;
    double coringSoftness = 0.0;
    double blend = 1.0;

    // A neutral setting builds no step.
    bool isNeutral() const;
    // Every number finite.
    bool valid() const;

    friend bool operator==(const SharpenSettings&, const SharpenSettings&) = default;
};

template<> struct json::Coding<SharpenSettings> {
    static Value encode(const SharpenSettings& s);
    static SharpenSettings decode(const Value& value);
};
