#pragma once
// Tone curves: five fixed knots with free values, or free knots joined by a Bezier spline drawn in
// a slightly warped coordinate system; an optional intensity mixes the curve with the identity.

#include <array>
#include <optional>
#include <vector>

#include "core/model/JsonCoding.hpp"
#include "core/model/Vec3.hpp"

enum class CurveChannel { master, red, green, blue };

template<> struct json::EnumNames<CurveChannel> {
    static constexpr std::array<std::pair<CurveChannel, const char*>, 4> table{{
        {CurveChannel::master, "Master"},
        {CurveChannel::red, "Vermelho"},
        {CurveChannel::green, "Verde"},
        {CurveChannel::blue, "Azul"},
    }};
};

struct ToneCurve {
    // The five fixed knots (and the identity values over them).
    static const std::vector<double>& identity();
    // The identity as a two-knot free curve.
    static const ToneCurve& neutral();
    static constexpr Vec3 lumaWeights = kRec709Luma;
    static constexpr int tableSize = 129;
    static constexpr size_t maxKnots = 32;

    // A prepared free-knot curve: one cubic Bezier segment per pair of neighbouring knots, in the
    // warped coordinates.
    struct Spline {
        static constexpr double scale = 0.985;
        static constexpr double power = 1.02;

        std::vector<std::array<double, 4>> cx;
        std::vector<std::array<double, 4>> cy;
        double start = 0.0;
        double end = 0.0;
        double low = 0.0;
        double high = 0.0;

        Spline() = default;
        Spline(const std::vector<double>& knots, const std::vector<double>& values);
        double operator()(double x) const;

        static double bend(double v);
        static double unbend(double w);
    };

    // The GPU form: 129 samples with slopes over [start, end] and the slopes outside it.
    struct Table {
        double start = 0.0;
        double end = 0.0;
        std::vector<double> values;
        std::vector<double> slopes;
        std::array<double, 2> outside{};

        friend bool operator==(const Table&, const Table&) = default;
    };

    std::vector<double> points = identity();
    std::optional<std::vector<double>> positions;
    std::optional<double> intensity;

    const std::vector<double>& knots() const;
    double strength() const;
    bool isIdentity() const;
    bool valid() const;

    // The curve at one value, intensity included.
    double apply(double x) const;
    // The curve at full strength.
    double shape(double x) const;
    // The spline of a free-knot curve, built once so that evaluating the curve need not rebuild
    // it; none for the five fixed knots.
    std::optional<Spline> spline() const;
    // apply() with this curve's prepared spline (from spline()).
    double apply(double x, const std::optional<Spline>& prepared) const;
    std::optional<Table> table() const;

    // The master curve on luma and the colour curves on their channels (each optional).
    static RGB applyYRGB(const RGB& rgb, const ToneCurve* master, const ToneCurve* red, const ToneCurve* green,
                         const ToneCurve* blue);

    friend bool operator==(const ToneCurve&, const ToneCurve&) = default;

private:
    double shape(double x, const Spline* spline) const;
};

template<> struct json::Coding<ToneCurve> {
    static Value encode(const ToneCurve& curve);
    static ToneCurve decode(const Value& value);
};
