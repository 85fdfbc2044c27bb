#pragma once
// The tool ids a flow can hold and the lists that route them: the grading tabs' stages, the tools
// whose controls live in the inspector, the Basic Adjustments tools.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/CorrectionStage.hpp"
#include "core/model/Flow.hpp"

namespace flow_tools {

// The 17 tool ids, in library order.
const std::array<const char*, 17>& flowTools();
bool isFlowTool(std::string_view tool);

// The stages of the grading-tool selector's segments 0, 1 and 2.
const std::array<CorrectionStage, 3>& barStages();

// The tool id of each Basic Adjustments row.
const std::array<const char*, 6>& basicTools();
bool isBasicTool(std::string_view tool);

// Tools whose controls a flow-card click shows in the inspector's Settings tab.
bool isInspectorTool(std::string_view tool);
// Tools whose library drop switches the inspector to Settings (the qualifier is not one).
bool isSettingsTabTool(std::string_view tool);

// Whole-text comparison of tool ids; canonically equivalent Unicode spellings are equal.
bool sameTool(std::string_view a, std::string_view b);
bool holdsTool(const std::vector<std::string>& tools, std::string_view tool);

} // namespace flow_tools
