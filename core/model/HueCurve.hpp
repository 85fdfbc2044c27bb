#pragma once
// Hue curves: control points joined by a shape-preserving cubic spline that wraps around the hue
// circle for the three hue kinds.

#include <array>
#include <optional>
#include <vector>

#include "core/model/JsonCoding.hpp"

enum class HueCurveKind { hueHue, hueSat, hueLum, lumSat };

template<> struct json::EnumNames<HueCurveKind> {
    static constexpr std::array<std::pair<HueCurveKind, const char*>, 4> table{{
        {HueCurveKind::hueHue, "Hue vs Hue"},
        {HueCurveKind::hueSat, "Hue vs Sat"},
        {HueCurveKind::hueLum, "Hue vs Lum"},
        {HueCurveKind::lumSat, "Lum vs Sat"},
    }};
};

// The properties of each kind.
namespace hueCurveKind {

struct Range {
    double lower = 0.0;
    double upper = 0.0;
};

// The value that leaves colours unchanged (a hue shift of 0 or a factor of 1).
double neutral(HueCurveKind kind);
Range range(HueCurveKind kind);
// Whether the input axis wraps around the hue circle.
bool periodic(HueCurveKind kind);
// Length of the input axis: 360 hue degrees, or 1 for luma.
double span(HueCurveKind kind);
inline std::vector<HueCurveKind> allCases() { return json::allCases<HueCurveKind>(); }

} // namespace hueCurveKind

struct HueCurve {
    static constexpr size_t maxPoints = 32;

    struct Point {
        double x = 0.0;
        double y = 0.0;
    };

    // A prepared curve: knots with values and slopes, the wrap-around knots included.
    struct Spline {
        std::vector<double> x;
        std::vector<double> y;
        std::vector<double> slope;
        HueCurveKind kind = HueCurveKind::hueHue;
        // Present when the curve has fewer than two points.
        std::optional<double> constant;

        Spline(const HueCurve& curve, HueCurveKind kind);
        double operator()(double input) const;
    };

    std::vector<double> inputs;
    std::vector<double> values;

    bool valid(HueCurveKind kind) const;
    bool isIdentity(HueCurveKind kind) const;
    // The point lists after pinning the ends of a Lum vs Sat curve to 1.
    std::vector<Point> points(HueCurveKind kind) const;
    double value(double at, HueCurveKind kind) const;

    friend bool operator==(const HueCurve&, const HueCurve&) = default;
};

template<> struct json::Coding<HueCurve> {
    static Value encode(const HueCurve& curve);
    static HueCurve decode(const Value& value);
};
