/*
 * Builds a flow list around a grade that has none. A bypassed input transform comes first and an
 * output transform last, with a copy of the grade's own settings between them unless the grade is
 * neutral.
 */
#include "app/library/FlowConversion.hpp"

#include "core/model/CorrectionStage.hpp"

namespace {

Flow namedFlow(std::string name, std::vector<std::string> tools, Grade settings)
{
    Flow flow;
    flow.name = std::move(name);
    flow.tools = std::move(tools);
    flow.settings = std::move(settings);
    return flow;
}

// The stages a grade from before flows could hold (no advanced balance, no hue curves).
std::vector<std::string> correctionTools()
{
    using correction_stage::name;
    return {name(CorrectionStage::exposure), name(CorrectionStage::balance), name(CorrectionStage::wheels),
            name(CorrectionStage::curves), name(CorrectionStage::contrast)};
}

} // namespace

bool convertToFlows(Grade& grade)
{
    if (grade.flows)
        return false;
    // Compared before workingSpace is assigned below, so that assignment cannot affect the answer.
    const bool neutral = grade == Grade();
    Flow input = namedFlow("CST IN", {Flow::input}, Grade());
    input.bypassed = true;
    std::vector<Flow> flows{input};
    // A neutral grade ends up with two flows and a working space; any other gets three flows and
    // keeps its working space.
    if (neutral)
        grade.workingSpace = WorkingSpace::davinci;
    else
        flows.push_back(namedFlow("Corrections", correctionTools(), grade));
    flows.push_back(namedFlow("CST OUT", {Flow::output}, Grade()));
    // Assigned last: the Corrections flow copied the grade while it still had no flow list, so the
    // lists do not nest.
    grade.flows = std::move(flows);
    return true;
}
