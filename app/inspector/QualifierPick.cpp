/*
 * Finds the colours a flow's qualifier works on by cutting a copy of the grade off at that flow
 * and running source colours through an engine prepared from it.
 */
#include "app/inspector/QualifierPick.hpp"

#include <algorithm>

#include "core/engine/Prepared.hpp"

namespace qualifier_pick {

Grade probeGrade(const Grade& clipGrade, int flow)
{
    Grade probe = clipGrade;
    std::vector<Flow>& flows = *probe.flows;
    // For flow 2 of five this keeps flows 0 to 2. The index must exist, since resize would
    // otherwise append default flows.
    flows.resize(std::size_t(flow) + 1);
    std::vector<std::string>& tools = flows.back().tools;
    // Only the last flow loses tools; earlier ones keep theirs because their results feed it.
    std::erase_if(tools, [](const std::string& tool) { return tool != Flow::input && tool != Flow::output; });
    return probe;
}

std::vector<RGB> probed(const Grade& clipGrade, int flow, const std::vector<RGB>& colours)
{
    // One engine serves the whole list, so the grade is prepared once and not per colour.
    const ColorEngine::Prepared prepared(probeGrade(clipGrade, flow));
    std::vector<RGB> mapped;
    mapped.reserve(colours.size());
    std::transform(colours.begin(), colours.end(), std::back_inserter(mapped),
                   [&prepared](const RGB& colour) { return prepared.outputRGB(colour); });
    return mapped;
}

QString pickStatus(const QualifierSettings& q)
{
    return QString::asprintf("HSL Mask: hue %.1f (width %.1f), saturation %.1f\u2013%.1f, luminance %.1f\u2013%.1f",
                             q.hueCenter, q.hueWidth, q.satLow, q.satHigh, q.lumLow, q.lumHigh);
}

} // namespace qualifier_pick
