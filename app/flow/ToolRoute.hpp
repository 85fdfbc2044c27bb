#pragma once
// Where a tool id's controls come to the front: a grading tab with its label, or the inspector's
// Settings tab, or nowhere.

#include <optional>
#include <string>
#include <string_view>

struct ToolRoute {
    enum class Then { nothing, syncQualifier, syncQualifierAndOverlay, syncHueCurve, settingsTab };
    // The tool-selector segment and grading tab shown; none leaves them.
    std::optional<int> segment;
    std::string label;
    Then then = Then::nothing;

    bool operator==(const ToolRoute&) const = default;

    // First matching row wins; ids compare as whole, case-sensitive texts.
    static ToolRoute of(std::string_view tool);
};
