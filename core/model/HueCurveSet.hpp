#pragma once
// The four hue curves of a grade sampled into tables, and their effect on one colour.

#include <array>
#include <map>
#include <optional>
#include <vector>

#include "core/model/HueCurve.hpp"
#include "core/model/Vec3.hpp"

struct HueCurveSet {
    static constexpr int samples = 1025;
    static constexpr Vec3 luma = kRec709Luma;
    // Chroma axes, both orthogonal to grey.
    static constexpr Vec3 u{0.7071067811865475, -0.7071067811865475, 0.0};
    static constexpr Vec3 v{0.4082482904638631, 0.4082482904638631, -0.8164965809277261};

    // In the order hueHue, hueSat, hueLum, lumSat.
    std::array<std::optional<std::vector<double>>, 4> tables;

    // No set when no curve of the table would change a colour.
    static std::optional<HueCurveSet> make(const std::optional<std::map<HueCurveKind, HueCurve>>& curves);

    RGB apply(const RGB& rgb) const;

    static double lookup(const std::vector<double>& table, double t);
    static double resolveIndex(double x);

    const std::optional<std::vector<double>>& table(HueCurveKind kind) const { return tables[size_t(kind)]; }

    friend bool operator==(const HueCurveSet&, const HueCurveSet&) = default;
};
