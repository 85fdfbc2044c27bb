#pragma once
// Per-channel exposure offsets with a master (tool "Advanced White Balance").

#include <optional>

#include "core/model/JsonCoding.hpp"
#include "core/model/Mat3.hpp"

struct AdvancedWhiteBalance {
    // Exposure offsets in stops; the channel offsets are scaled by intensity.
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    double master = 0.0;
    double intensity = 1.0;

    static constexpr double reach = 1.0;

    struct WheelPosition {
        double x = 0.0;
        double y = 0.0;
        friend bool operator==(const WheelPosition&, const WheelPosition&) = default;
    };

    bool isNeutral() const { return red == 0 && green == 0 && blue == 0 && master == 0; }
    WheelPosition wheel() const;
    // Sets the channel offsets (summing to 0); master and intensity stay.
    void setWheel(double x, double y);
    // Diagonal gains that keep a neutral input's luminance (only master changes it); absent when
    // neutral. The RGB-to-XYZ matrix does not enter the result.
    std::optional<Mat3> matrix(const Mat3& rgbToXYZ, const Vec3& luminance) const;
    // Every number finite.
    bool valid() const;

    friend bool operator==(const AdvancedWhiteBalance&, const AdvancedWhiteBalance&) = default;
};

template<> struct json::Coding<AdvancedWhiteBalance> {
    static Value encode(const AdvancedWhiteBalance& b);
    static AdvancedWhiteBalance decode(const Value& value);
};
