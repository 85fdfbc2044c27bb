#pragma once
// One shape mask: a rectangle, an ellipse, a linear gradient, a smooth closed curve or a polygon.

#include <array>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/model/JsonCoding.hpp"

// The case order is the kind index of the GPU parameters.
enum class WindowKind { linear, circle, gradient, curve, polygon };

template<> struct json::EnumNames<WindowKind> {
    static constexpr std::array<std::pair<WindowKind, const char*>, 5> table{{
        {WindowKind::linear, "Linear"},
        {WindowKind::circle, "Circle"},
        {WindowKind::gradient, "Gradient"},
        {WindowKind::curve, "Curve"},
        {WindowKind::polygon, "Polygon"},
    }};
};

namespace windowKind {
// The name shown to the user.
const char* title(WindowKind kind);
inline std::vector<WindowKind> allCases() { return json::allCases<WindowKind>(); }
} // namespace windowKind

struct PowerWindow {
    using Point = std::pair<double, double>;

    static constexpr size_t maxPoints = 64;
    // Length of a parameter block before its outline points.
    static constexpr size_t blockHeader = 14;
    // Position of the outline point count in a block.
    static constexpr size_t countPosition = 13;

    WindowKind kind = WindowKind::linear;
    double size = 50.0;
    double aspect = 50.0;
    double pan = 50.0;
    double tilt = 50.0;
    double rotate = 0.0;
    double opacity = 100.0;
    std::vector<double> soft{1.25, 1.25, 1.25, 1.25};
    bool invert = false;
    bool highlight = false;
    bool enabled = true;
    std::optional<std::vector<double>> points;

    PowerWindow() = default;
    explicit PowerWindow(WindowKind kind_) : kind(kind_) { }

    // The shape points x, y, x, y ... in the window's own frame (unit square corners at +-1).
    std::vector<double> corners() const;
    // The closed outline of a curve or polygon window.
    std::vector<Point> outline() const;
    // One block of 14 + 2m values.
    std::vector<double> shaderParameters() const;

    // The mask of one parameter block at a picture position, in [0, 1].
    static double matte(std::span<const double> block, double u, double v, double ratio);
    static double edge(double distance, double softWidth);
    static double smooth(double t);

    friend bool operator==(const PowerWindow&, const PowerWindow&) = default;
};

template<> struct json::Coding<PowerWindow> {
    static Value encode(const PowerWindow& window);
    static PowerWindow decode(const Value& value);
};
