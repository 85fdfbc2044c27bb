#pragma once
// The on-player shape editor's edits as plain functions over shapes: what a drag of each grip
// makes of the shape it started from, and the insertion and removal of curve and lasso points.
// Coordinates as in WindowOverlayGeometry (picture points, y upwards).

#include <optional>

#include "app/controls/WindowOverlayGeometry.hpp"

namespace window_overlay {

constexpr double kMaximumSize = 1000;
constexpr double kRotateStep = 15;
constexpr double kMinimumExtent = 0.002;
// The fewest points a lasso or curve keeps when a point is removed.
constexpr size_t kFewestPoints = 3;

// The shape with the half extents (local units) about its centre: size and aspect from them.
PowerWindow withHalf(const PowerWindow& w, Half h, QSizeF size);

struct Drag {
    Grip grip;
    QPointF start;
    // The shape at the press.
    PowerWindow startWindow;
};
// The shape a drag to p makes of `current`, computed from the shape at the press; none when the
// step changes nothing (a point that no longer exists).
std::optional<PowerWindow> dragged(const Drag& drag, const PowerWindow& current, QPointF p, bool shift, QSizeF size);

// The shape with a point inserted after control point `after` at the press p (its local place
// divided by the half extents); none at kInsertLimit control points or more.
std::optional<PowerWindow> insertPoint(const PowerWindow& w, int after, QPointF p, QSizeF size);
// The shape without control point i; none when it would keep fewer than three or has no such point.
std::optional<PowerWindow> removePoint(const PowerWindow& w, int i);

// x rounded to that many decimals.
double rounded(double x, int decimals);

} // namespace window_overlay
