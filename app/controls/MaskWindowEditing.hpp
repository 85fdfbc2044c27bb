#pragma once
// The shape-mask panel's edits as plain functions over WindowSettings: each returns the settings
// after the edit, or none when the edit does nothing (and so reports nothing).

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/model/WindowSettings.hpp"

namespace mask_window {

struct Transform {
    const char* label;
    double defaultValue;
    double lower;
    double upper;
};
// Scale, Aspect, X, Y, Rotate, Opacity: size, aspect, pan, tilt, rotate and opacity.
constexpr std::array<Transform, 6> kTransforms{{
    {"Scale", 50, 0, 1000},
    {"Aspect", 50, 0, 100},
    {"X", 50, -100, 200},
    {"Y", 50, -100, 200},
    {"Rotate", 0, -180, 180},
    {"Opacity", 100, 0, 100},
}};
constexpr std::array<const char*, 4> kSides{"Top", "Bottom", "Left", "Right"};
constexpr double kFeatherUpper = 100;

enum class Toggle { highlight, invert, enabled };

// The symbols of a kind's add button and of its rows in the list.
struct KindSymbols {
    const char* add;
    const char* row;
};
KindSymbols symbols(WindowKind kind);

bool selectionValid(const WindowSettings& settings);
// "Rectangle 2": the kind's title and its number among the shapes of that kind, from the start.
std::string name(int index, const std::vector<PowerWindow>& windows);

WindowSettings added(WindowSettings settings, WindowKind kind);
std::optional<WindowSettings> selected(WindowSettings settings, int index);
// Deleting keeps the selected shape selected, or selects the one that took its place.
std::optional<WindowSettings> removed(WindowSettings settings, int index);
std::optional<WindowSettings> toggled(WindowSettings settings, int index, Toggle which);
// A typed or scrubbed value ("," read as "."; not a number is 0), clamped into the field's range.
std::optional<WindowSettings> withTransform(WindowSettings settings, int tag, std::string_view text);
std::optional<WindowSettings> withFeather(WindowSettings settings, int side, std::string_view text);
// The selected shape's transform and feathers as a new shape of its kind has them.
std::optional<WindowSettings> reset(WindowSettings settings);

// The value a transform field shows: the selected shape's, or the default without a selection.
double transformValue(const WindowSettings& settings, int tag);
// The feather a field shows; none for a side the shape has no value for.
std::optional<double> featherValue(const WindowSettings& settings, int side);
// Whether a feather field is in use: Top for every shape, the others only for rectangles.
bool featherEnabled(const WindowSettings& settings, int side);
// "Feather" while a shape other than a rectangle is selected, else the side's name.
const char* sideLabel(const WindowSettings& settings, int side);

} // namespace mask_window
