#pragma once
// Where the flow panel's columns stand: lined up from left to right unless a flow stores its own
// place, inserting with room made on the row, and storing the places at the end of a card drag.

#include <QPointF>
#include <map>
#include <optional>
#include <vector>

#include "core/model/Grade.hpp"

namespace flow_layout {

// Horizontal distance from one column to the next in a row.
inline constexpr double flowStep = 130;
// Height of a column (card, spacing, caption); also the row tolerance when making room.
inline constexpr double flowColumnHeight = 68;
inline constexpr double firstColumnX = 24;
inline constexpr double smallestRowY = 44;
// A dragged column's x and y never fall below this.
inline constexpr double smallestDragOrigin = 8;
// The document's margins beyond the columns' extent.
inline constexpr double documentMarginRight = 60;
inline constexpr double documentMarginBottom = 40;

// y of the row of unplaced columns in a clip view of this height.
double flowRowY(double clipViewHeight);

// The origin of each flow's column.
std::vector<QPointF> flowPlaces(const std::vector<Flow>& flows, double rowY);

// Inserts the flow at index (clamped) into the grade's flows, storing every place and moving the
// columns of the new flow's row at or after it one step right, unless no flow has a place yet.
void insertFlow(Flow flow, int index, Grade& grade, double rowY);

// The origin of a dragged column: offset by the drag, rounded, never below the smallest origin.
QPointF draggedOrigin(QPointF start, QPointF offset);

// The end of a card drag: every flow stores the origin of its column (or its computed place when it
// has no column); with a link under a single dragged card, that flow moves between the two flows the
// link joins. Returns the dragged flow's new index when it moved.
std::optional<int> storeDrag(Grade& grade, const std::map<int, QPointF>& origins, const std::vector<QPointF>& places,
                             int dragged, std::optional<int> hotLink);

} // namespace flow_layout
