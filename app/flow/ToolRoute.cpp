/*
 * Maps a tool id to a grading segment, a label and a follow-up action by testing fixed ids first,
 * then the bar stages, whose list position is the segment number, and last the Basic Adjustments
 * tools.
 */
#include "app/flow/ToolRoute.hpp"

#include "app/controls/ToolTitle.hpp"
#include "app/flow/FlowTools.hpp"

ToolRoute ToolRoute::of(std::string_view tool)
{
    if (tool == Flow::qualifier)
        return {3, "HSL Mask", Then::syncQualifier};
    if (tool == correction_stage::name(CorrectionStage::advancedBalance))
        return {4, std::string(tool), Then::syncQualifierAndOverlay};
    if (tool == Flow::window)
        return {5, std::string(tool), Then::syncQualifierAndOverlay};
    const auto& stages = flow_tools::barStages();
    for (int i = 0; i < static_cast<int>(stages.size()); ++i)
        if (tool == correction_stage::name(stages[static_cast<size_t>(i)]))
            return {i, toolTitle(tool), Then::syncHueCurve};
    if (flow_tools::isBasicTool(tool))
        return {std::nullopt, "", Then::settingsTab};
    // Ids that match no row, Flow::lut for one, get no segment, an empty label and Then::nothing.
    return {};
}
