/*
 * Works out the selector's edit marks from a flow's settings, comparing values with their neutral
 * state and asking which tools the flow holds.
 */
#include "app/inspector/ToolMarks.hpp"

#include <algorithm>

namespace inspector {

namespace {

bool primariesEdited(const Grade& settings)
{
    if (settings.primaries && !settings.primaries->isNeutral())
        return true;
    return !(settings.wheels == Grade().wheels);
}

bool curvesEdited(const Grade& settings)
{
    return settings.curves && std::any_of(settings.curves->begin(), settings.curves->end(), [](const auto& entry) {
               return !entry.second.isIdentity();
           });
}

bool hueCurvesEdited(const Grade& settings)
{
    // The key goes in with the curve because identity is judged per kind of hue curve.
    return settings.hueCurves &&
        std::any_of(settings.hueCurves->begin(), settings.hueCurves->end(),
                    [](const auto& entry) { return !entry.second.isIdentity(entry.first); });
}

} // namespace

std::vector<bool> toolMarks(const Flow* flow)
{
    if (!flow)
        return {};
    const Grade& s = flow->settings;
    // Holding the shape mask is not enough for its mark: the window list must have an entry too.
    return {primariesEdited(s),
            curvesEdited(s),
            hueCurvesEdited(s),
            flow->holds(Flow::qualifier),
            s.advancedBalance && !s.advancedBalance->isNeutral(),
            flow->holds(Flow::window) && s.windows && !s.windows->windows.empty()};
}

} // namespace inspector
