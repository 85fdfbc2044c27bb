/*
 * Computes where flow columns stand and writes places into a grade. flowPlaces derives the origins
 * from stored positions, and insertFlow uses them to find room for a new flow. Until some flow has
 * a place, insertFlow stores none and the row stays computed; after that it fixes a place for
 * every flow. storeDrag also stores all places and may then reorder the flows.
 */
#include "app/flow/FlowLayout.hpp"

#include <algorithm>
#include <cmath>

namespace flow_layout {

double flowRowY(double clipViewHeight)
{
    // The column is centred vertically but kept at or below the smallest y: a height of 200 gives
    // 66, while 120 would give 26 and is raised to 44.
    return std::round(std::max((clipViewHeight - flowColumnHeight) / 2, smallestRowY));
}

std::vector<QPointF> flowPlaces(const std::vector<Flow>& flows, double rowY)
{
    std::vector<QPointF> places;
    places.reserve(flows.size());
    for (const Flow& flow : flows) {
        if (flow.position && flow.position->size() == 2)
            places.emplace_back((*flow.position)[0], (*flow.position)[1]);
        else if (!places.empty())
            places.emplace_back(places.back().x() + flowStep, places.back().y());
        else
            places.emplace_back(firstColumnX, rowY);
    }
    return places;
}

void insertFlow(Flow flow, int index, Grade& grade, double rowY)
{
    std::vector<Flow> list = grade.flows.value_or(std::vector<Flow>{});
    const int count = static_cast<int>(list.size());
    const int at = std::clamp(index, 0, count);
    const bool anyPlaced = std::any_of(list.begin(), list.end(), [](const Flow& f) { return f.position.has_value(); });
    if (!anyPlaced) {
        list.insert(list.begin() + at, std::move(flow));
        grade.flows = std::move(list);
        return;
    }
    const std::vector<QPointF> places = flowPlaces(list, rowY);
    // The new column stands one step right of its predecessor, or takes the first column's place
    // at the front. places[0] exists because a placed flow was found above.
    const QPointF place =
        index >= 1 ? places[static_cast<size_t>(std::min(index, count) - 1)] + QPointF(flowStep, 0) : places[0];
    for (int i = 0; i < count; ++i) {
        QPointF p = places[static_cast<size_t>(i)];
        // Only columns on the same row, at or right of the new place, make room; the 1 allows for
        // small differences in x. With columns at 24, 154 and 284, inserting at 1 takes 154 and
        // moves the others to 284 and 414.
        if (i >= index && std::abs(p.y() - place.y()) < flowColumnHeight && p.x() >= place.x() - 1)
            p.rx() += flowStep;
        list[static_cast<size_t>(i)].position = std::vector<double>{p.x(), p.y()};
    }
    flow.position = std::vector<double>{place.x(), place.y()};
    list.insert(list.begin() + at, std::move(flow));
    grade.flows = std::move(list);
}

QPointF draggedOrigin(QPointF start, QPointF offset)
{
    return {std::max(std::round(start.x() + offset.x()), smallestDragOrigin),
            std::max(std::round(start.y() + offset.y()), smallestDragOrigin)};
}

std::optional<int> storeDrag(Grade& grade, const std::map<int, QPointF>& origins, const std::vector<QPointF>& places,
                             int dragged, std::optional<int> hotLink)
{
    if (!grade.flows)
        return std::nullopt;
    std::vector<Flow>& flows = *grade.flows;
    for (size_t i = 0; i < flows.size(); ++i) {
        const auto found = origins.find(static_cast<int>(i));
        const QPointF p = found != origins.end() ? found->second : (i < places.size() ? places[i] : QPointF());
        flows[i].position = std::vector<double>{p.x(), p.y()};
    }
    const int count = static_cast<int>(flows.size());
    if (!hotLink || dragged < 0 || dragged >= count)
        return std::nullopt;
    const int k = *hotLink;
    // Link k joins flows k and k + 1, and the target counts positions after the dragged flow is
    // taken out. Dragging flow 4 onto link 1 gives 2; dragging flow 0 onto link 2 also gives 2,
    // since flows 2 and 3 have moved down to 1 and 2.
    const int to = std::clamp(dragged >= k ? k + 1 : k, 0, count - 1);
    Flow moving = std::move(flows[static_cast<size_t>(dragged)]);
    flows.erase(flows.begin() + dragged);
    flows.insert(flows.begin() + to, std::move(moving));
    return to;
}

} // namespace flow_layout
