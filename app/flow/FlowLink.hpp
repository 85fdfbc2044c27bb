#pragma once
// A link curve between two successive flow cards: a cubic from the right edge of one card to the
// left edge of the next, and the distance of a point from it.

#include <QPointF>
#include <optional>
#include <vector>

struct FlowLink {
    QPointF from;
    QPointF to;

    // The horizontal offset of both control points.
    double controlOffset() const;
    QPointF control1() const;
    QPointF control2() const;
    QPointF at(double t) const;

    bool operator==(const FlowLink&) const = default;
};

namespace flow_link {

inline constexpr double smallestControlOffset = 28;
inline constexpr int distanceSamples = 24;
// A dragged card's centre must be closer than this to a link.
inline constexpr double hitDistance = 26;

// The smallest distance of the point from samples of the link's curve.
double distance(QPointF point, const FlowLink& link);

// The link a card of flow `index` centred at `centre` would drop onto: the nearest within the hit
// distance, the card's own two links left out, the earlier one of equally near links.
std::optional<int> linkUnder(QPointF centre, int index, const std::vector<FlowLink>& links);

} // namespace flow_link
