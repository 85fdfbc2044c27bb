/*
 * Answers which tools exist, which selector segment or inspector area they belong to, and whether
 * a list holds one. The routing checks compare ids byte for byte against fixed lists. sameTool()
 * and holdsTool() also accept different Unicode spellings of the same text. The lists are
 * positional, so their order matters as much as their content.
 */
#include "app/flow/FlowTools.hpp"

#include <QString>
#include <algorithm>

namespace flow_tools {

namespace {

QString canonical(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).normalized(QString::NormalizationForm_C);
}

bool among(std::string_view tool, std::initializer_list<const char*> ids)
{
    return std::any_of(ids.begin(), ids.end(), [tool](const char* id) { return tool == id; });
}

} // namespace

const std::array<const char*, 17>& flowTools() { return Flow::toolNames(); }

bool isFlowTool(std::string_view tool)
{
    const auto& tools = flowTools();
    return std::any_of(tools.begin(), tools.end(), [tool](const char* id) { return tool == id; });
}

const std::array<CorrectionStage, 3>& barStages()
{
    static const std::array<CorrectionStage, 3> stages{CorrectionStage::wheels, CorrectionStage::curves,
                                                       CorrectionStage::hueCurves};
    return stages;
}

// Indexed by row, so a tool that serves two rows appears twice: rows 1 and 2 both give contrast,
// rows 3 and 4 both give balance. Removing the repeats would shift every later row.
const std::array<const char*, 6>& basicTools()
{
    static const std::array<const char*, 6> tools{
        correction_stage::name(CorrectionStage::exposure), correction_stage::name(CorrectionStage::contrast),
        correction_stage::name(CorrectionStage::contrast), correction_stage::name(CorrectionStage::balance),
        correction_stage::name(CorrectionStage::balance),  Flow::sharpen};
    return tools;
}

bool isBasicTool(std::string_view tool)
{
    const auto& tools = basicTools();
    return std::any_of(tools.begin(), tools.end(), [tool](const char* id) { return tool == id; });
}

// The qualifier is accepted here but not by isSettingsTabTool(); exposure, contrast and balance
// also pass only here, through isBasicTool().
bool isInspectorTool(std::string_view tool)
{
    return isBasicTool(tool) ||
        among(tool,
              {Flow::input, Flow::output, Flow::lut, Flow::sharpen, Flow::midGray, Flow::skinFalseColor,
               Flow::falseColor, Flow::noiseReduction, Flow::qualifier});
}

bool isSettingsTabTool(std::string_view tool)
{
    return among(tool,
                 {Flow::input, Flow::output, Flow::lut, Flow::sharpen, Flow::midGray, Flow::skinFalseColor,
                  Flow::falseColor, Flow::noiseReduction});
}

// The byte comparison settles the usual case without conversion. Otherwise both sides are
// composed, so an accented letter stored as one code point equals the same letter stored as base
// plus combining mark. Case still counts.
bool sameTool(std::string_view a, std::string_view b) { return a == b || canonical(a) == canonical(b); }

bool holdsTool(const std::vector<std::string>& tools, std::string_view tool)
{
    return std::any_of(tools.begin(), tools.end(), [tool](const std::string& held) { return sameTool(held, tool); });
}

} // namespace flow_tools
