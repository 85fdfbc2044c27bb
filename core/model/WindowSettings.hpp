#pragma once
// The shape masks of a node; overlapping windows unite.

#include <optional>
#include <span>
#include <vector>

#include "core/model/JsonCoding.hpp"
#include "core/model/PowerWindow.hpp"

struct WindowSettings {
    std::vector<PowerWindow> windows;
    // The window selected in the editors.
    std::optional<int> selected;

    std::vector<PowerWindow> active() const;
    bool isActive() const;
    // The count of active windows followed by their blocks.
    std::vector<double> shaderParameters() const;
    // The same for the active windows whose highlight is on.
    std::vector<double> highlightParameters() const;

    // The combined mask of a shaderParameters list; 1 when it holds no window.
    static double matte(std::span<const double> parameters, double u, double v, double ratio);

    friend bool operator==(const WindowSettings&, const WindowSettings&) = default;
};

template<> struct json::Coding<WindowSettings> {
    static Value encode(const WindowSettings& settings);
    static WindowSettings decode(const Value& value);
};
