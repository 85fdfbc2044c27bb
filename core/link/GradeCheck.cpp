/*
 * Answers whether grades, nodes, groups and clips stay in range, without altering them or saying
 * which test failed. The small predicates turn away NaN and infinity; valid judges one grade's own
 * values, validFlows applies it to each node, and the accepts overloads combine the two. Because a
 * node may not hold nodes, checking goes one level deep and needs no recursion.
 */
#include "core/link/GradeCheck.hpp"

#include <algorithm>
#include <cmath>

namespace GradeCheck {
namespace {

bool within(double value, double low, double high) { return std::isfinite(value) && low <= value && value <= high; }
bool withinMagnitude(double value, double limit) { return within(value, -limit, limit); }

// The count is tested before any wheel is read. Limits are inclusive: an exposure of 4.0 passes,
// 4.01 fails.
bool validWheels(const std::vector<Wheel>& wheels)
{
    return wheels.size() == 4 && std::all_of(wheels.begin(), wheels.end(), [](const Wheel& w) {
               return withinMagnitude(w.x, 1.0) && withinMagnitude(w.y, 1.0) && withinMagnitude(w.exposure, 4.0);
           });
}

bool finiteNonNegative(double value) { return std::isfinite(value) && value >= 0.0; }
bool finitePositive(double value) { return std::isfinite(value) && value > 0.0; }

// Each cut becomes a piece of the timeline link file, which holds only pieces that show something.
bool validCut(const ClipCut& cut)
{
    // Both positions may be 0, but a duration of 0 fails.
    return finiteNonNegative(cut.start) && finiteNonNegative(cut.file) && finitePositive(cut.duration);
}

} // namespace

// Leaves g.flows unread, so callers must check nodes separately. Optional parts that are absent
// pass.
bool valid(const Grade& g)
{
    if (!validWheels(g.wheels) || !withinMagnitude(g.exposure, 8.0) || !within(g.contrast, 0.1, 3.0) ||
        !within(g.saturation, 0.0, 3.0))
        return false;
    if (g.whiteBalance &&
        !(withinMagnitude(g.whiteBalance->temperature, 1.0) && withinMagnitude(g.whiteBalance->tint, 1.0)))
        return false;
    if (g.curves &&
        !std::all_of(g.curves->begin(), g.curves->end(), [](const auto& entry) { return entry.second.valid(); }))
        return false;
    if (g.primaries && !g.primaries->valid())
        return false;
    // A hue curve is checked together with its key, unlike the curves above.
    if (g.hueCurves && !std::all_of(g.hueCurves->begin(), g.hueCurves->end(), [](const auto& entry) {
            return entry.second.valid(entry.first);
        }))
        return false;
    return true;
}

bool validFlows(const std::vector<Flow>& flows)
{
    // Tests whether the optional is set, not the list's length. With no nodes at all the result is
    // true.
    return std::all_of(flows.begin(), flows.end(),
                       [](const Flow& flow) { return !flow.settings.flows && valid(flow.settings); });
}

bool accepts(const Grade& grade) { return valid(grade) && (!grade.flows || validFlows(*grade.flows)); }

bool accepts(const ClipRecord& clip)
{
    // A wrong wheel count ends the check before the cuts are walked.
    if (!finiteNonNegative(clip.seconds) || clip.grade.wheels.size() != 4)
        return false;
    if (clip.cuts && !std::all_of(clip.cuts->begin(), clip.cuts->end(), validCut))
        return false;
    if (clip.sourceIn && !finiteNonNegative(*clip.sourceIn))
        return false;
    if (clip.sourceDuration && !finitePositive(*clip.sourceDuration))
        return false;
    return accepts(clip.grade);
}

bool accepts(const ClipGroup& group)
{
    return validFlows(group.pre) && validFlows(group.post) &&
        (!group.templateFlows || validFlows(*group.templateFlows));
}

} // namespace GradeCheck
