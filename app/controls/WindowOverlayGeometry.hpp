#pragma once
// The on-player shape editor's geometry, apart from any widget: where a shape, its outline and its
// handles lie over the picture, and what lies under a point. Positions are in picture points with y
// growing upwards (the picture's bottom edge is y 0); W and H are the picture's size on screen.
// Local coordinates measure in picture heights along the shape's rotated axes.

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "core/model/PowerWindow.hpp"
#include "core/model/WindowSettings.hpp"

namespace window_overlay {

struct Grip {
    enum class Kind { corner, axis, soft, point, move, rotate, extent };
    Kind kind = Kind::move;
    int index = 0;
    friend bool operator==(const Grip&, const Grip&) = default;
};

struct Handle {
    Grip grip;
    QPointF at;
};

struct Half {
    double x = 0;
    double y = 0;
};

// A press this close to a handle or to the centre takes it; an edge this close takes the outline.
constexpr double kHandleDistance = 7;
constexpr double kEdgeDistance = 6;
// Divisions by a half extent use at least this.
constexpr double kTiny = 0.000000001;
// Curves and lassos take new points while they have fewer control points than this.
constexpr size_t kInsertLimit = PowerWindow::maxPoints / 4;
constexpr double kCursorSide = 14;

bool selectionValid(const WindowSettings& settings);
// The selected shape when the selection is valid and that shape is switched on.
const PowerWindow* editable(const WindowSettings& settings);

QPointF centre(const PowerWindow& w, QSizeF size);
QPointF view(const PowerWindow& w, double x, double y, QSizeF size);
QPointF local(const PowerWindow& w, QPointF p, QSizeF size);
Half half(const PowerWindow& w, QSizeF size);
// A side's feather (0 top, 1 bottom, 2 left, 3 right) in local units; a missing side counts 0.
double feather(const PowerWindow& w, int side);

struct Path {
    std::vector<QPointF> points;
    bool closed = true;
};
// The outline grown by the outsets (top, bottom, left, right; local units).
Path path(const PowerWindow& w, const std::array<double, 4>& outset, QSizeF size);
// The control points, placed over the picture.
std::vector<QPointF> controlPoints(const PowerWindow& w, QSizeF size);

std::vector<Handle> handles(const PowerWindow& w, QSizeF size);
QPointF rotateHandle(const PowerWindow& w, QSizeF size);

bool inside(const PowerWindow& w, QPointF p, QSizeF size);
// The control point after which a new point goes for a press near the outline of a curve or lasso.
std::optional<int> segment(const PowerWindow& w, QPointF p, QSizeF size);

// The grip of the selected shape under p, with the selected index.
std::optional<std::pair<int, Grip>> gripAt(const WindowSettings& settings, QPointF p, QSizeF size);
// Whether a press at p belongs to the editor: a grip, or inside another enabled shape.
bool takesPress(const WindowSettings& settings, QPointF p, QSizeF size);
// The enabled shape a press at p selects, searched from the last; the selected one is skipped.
std::optional<int> shapeAt(const WindowSettings& settings, QPointF p, QSizeF size);

struct CursorArea {
    QRectF rect;
    bool openHand = false;
};
std::vector<CursorArea> cursorAreas(const WindowSettings& settings, QSizeF size);

} // namespace window_overlay
