/*
 * Evaluates the cubic curve between two cards and finds which link a dragged card is over, by
 * sampling points along each curve.
 */
#include "app/flow/FlowLink.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

double FlowLink::controlOffset() const
{
    // The offset is half the horizontal gap with a floor, so close cards still get a visible bend:
    // a gap of 40 gives 28, not 20.
    return std::max(std::abs(to.x() - from.x()) * 0.5, flow_link::smallestControlOffset);
}

QPointF FlowLink::control1() const { return {from.x() + controlOffset(), from.y()}; }

QPointF FlowLink::control2() const { return {to.x() - controlOffset(), to.y()}; }

QPointF FlowLink::at(double t) const
{
    const double u = 1 - t;
    return u * u * u * from + 3 * u * u * t * control1() + 3 * u * t * t * control2() + t * t * t * to;
}

namespace flow_link {

double distance(QPointF point, const FlowLink& link)
{
    double best = std::numeric_limits<double>::infinity();
    // The inclusive bound makes the samples cover both ends of the curve.
    for (int i = 0; i <= distanceSamples; ++i) {
        const QPointF d = link.at(static_cast<double>(i) / distanceSamples) - point;
        best = std::min(best, std::hypot(d.x(), d.y()));
    }
    return best;
}

std::optional<int> linkUnder(QPointF centre, int index, const std::vector<FlowLink>& links)
{
    std::optional<int> best;
    double bestDistance = hitDistance;
    for (int k = 0; k < static_cast<int>(links.size()); ++k) {
        // Link k leaves flow k and enters flow k + 1, so the card's own links are index - 1 and
        // index.
        if (k == index || k == index - 1)
            continue;
        const double d = distance(centre, links[static_cast<size_t>(k)]);
        if (d < bestDistance) {
            bestDistance = d;
            best = k;
        }
    }
    return best;
}

} // namespace flow_link
