#pragma once
// Refinement of a qualifier key: clip and clean levels, and a blur that the picture paths apply.

#include <array>

#include "core/model/JsonCoding.hpp"

struct MatteFinesse {
    double blurRadius = 0.0;
    double cleanBlack = 0.0;
    double cleanWhite = 0.0;
    double blackClip = 0.0;
    double whiteClip = 100.0;

    bool isActive() const;
    // The key after the tonal refinement, in [0, 1].
    double level(double key) const;
    // Blur sigma in pixels for a picture of this width; 1920 pixels is the reference.
    double sigma(int width) const;
    // The border a spatial pass reads around a tile.
    int margin(int width) const;
    // lo, hi, cb, cw for the GPU.
    std::array<float, 4> shaderParameters() const;

    friend bool operator==(const MatteFinesse&, const MatteFinesse&) = default;
};

template<> struct json::Coding<MatteFinesse> {
    static Value encode(const MatteFinesse& finesse);
    static MatteFinesse decode(const Value& value);
};
