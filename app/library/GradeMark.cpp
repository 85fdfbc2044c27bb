/*
 * Decides the mark by comparison. Each flow that is not bypassed has its settings reduced by
 * plain(), and the result is compared with a default grade reduced the same way. The first flow
 * that differs, or that carries a transform, settles the answer.
 */
#include "app/library/GradeMark.hpp"

#include <algorithm>

namespace {

// The corrections that count: colour management and the graph fields set to fixed values, disabled
// stages neutralised and neutral primaries dropped.
Grade plain(const Grade& grade)
{
    Grade g = grade.enabledCorrections();
    g.kolorInput.reset();
    g.kolorOutput.reset();
    g.workingSpace.reset();
    g.outputTransfer.reset();
    g.outputGamut.reset();
    g.highlightMapping.reset();
    g.cst.reset();
    g.flows.reset();
    // Cleared only after enabledCorrections() has run on the grade, so the setting itself does not
    // count as a difference.
    g.disabledStages.reset();
    g.transfer = Transfer::srgb;
    g.gamut = Gamut::rec709;
    if (g.primaries && g.primaries->isNeutral())
        g.primaries.reset();
    return g;
}

bool hasTransformTool(const Flow& flow)
{
    return std::any_of(flow.tools.begin(), flow.tools.end(),
                       [](const std::string& tool) { return tool == Flow::input || tool == Flow::output; });
}

} // namespace

bool hasGrade(const Grade& grade)
{
    if (!grade.flows)
        return false;
    // Built once, on the first call that gets here, and through plain() so that the fixed values
    // match on both sides.
    static const Grade reference = plain(Grade());
    for (const Flow& flow : *grade.flows) {
        if (flow.isBypassed())
            continue;
        // cst is tested separately because plain() clears it, and the tools because they lie
        // outside the compared settings.
        if (flow.settings.cst || hasTransformTool(flow) || !(plain(flow.settings) == reference))
            return true;
    }
    return false;
}
