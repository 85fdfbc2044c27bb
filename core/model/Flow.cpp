/*
 * Supplies the list of known tool names, the test for a tool in a node, and the JSON form of a
 * node. The two JSON functions spell out their keys separately, so a field added to one must be
 * added to the other. Since the settings are a whole Grade, which can hold further nodes, both can
 * recurse.
 */
#include "core/model/Flow.hpp"

#include <algorithm>

// Out of line: a Flow holds a Grade, which holds Flows, and clang 14 crashes instantiating both
// defaulted comparisons in one go.
bool Flow::operator==(const Flow& other) const = default;

const std::array<const char*, 17>& Flow::toolNames()
{
    // The size is part of the type: if a name is removed without lowering 17, the last entry
    // becomes a null pointer.
    static const std::array<const char*, 17> names{
        input,
        correction_stage::name(CorrectionStage::exposure),
        correction_stage::name(CorrectionStage::balance),
        correction_stage::name(CorrectionStage::advancedBalance),
        correction_stage::name(CorrectionStage::wheels),
        correction_stage::name(CorrectionStage::curves),
        correction_stage::name(CorrectionStage::contrast),
        correction_stage::name(CorrectionStage::hueCurves),
        output,
        lut,
        sharpen,
        midGray,
        skinFalseColor,
        falseColor,
        noiseReduction,
        qualifier,
        window,
    };
    return names;
}


// Compares the text exactly, including case and accents. A bypassed node still holds its tools.
bool Flow::holds(std::string_view tool) const { return std::find(tools.begin(), tools.end(), tool) != tools.end(); }

json::Value json::Coding<Flow>::encode(const Flow& flow)
{
    return ObjectWriter()
        .required("name", flow.name)
        .required("tools", flow.tools)
        .optional("bypassed", flow.bypassed)
        .optional("history", flow.history)
        .required("settings", flow.settings)
        .optional("group", flow.group)
        .optional("position", flow.position)
        .take();
}

Flow json::Coding<Flow>::decode(const Value& value)
{
    const ObjectReader reader(value);
    Flow flow;
    // Name, tools and settings must be present; the other four keys may be missing and then leave
    // their fields empty.
    flow.name = reader.required<std::string>("name");
    flow.tools = reader.required<std::vector<std::string>>("tools");
    flow.bypassed = reader.optional<bool>("bypassed");
    flow.history = reader.optional<std::vector<std::string>>("history");
    flow.settings = reader.required<Grade>("settings");
    flow.group = reader.optional<GroupPart>("group");
    flow.position = reader.optional<std::vector<double>>("position");
    return flow;
}
