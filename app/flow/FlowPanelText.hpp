#pragma once
// The flow panel refresh's decisions that need no view: card tooltips, the Log text, the inspector
// title, which tab stays in front and which tool sections show.

#include <optional>
#include <string>
#include <vector>

#include "core/model/Flow.hpp"

namespace flow_panel {

// "F<n>: <tool titles>" (or ": empty flow"), a line feed and the usage hint.
std::string cardTooltip(int index, const Flow& flow);
// The history as the Log shows it: exposure readings as one line, consecutive repeats dropped.
std::vector<std::string> logLines(const std::vector<std::string>& history);
// The Log text of the selected flow (none gives an empty text).
std::string historyText(const Flow* flow);
std::string inspectorTitle(int selectedFlow, bool hasFlow);
// The flow's tool titles joined by arrows.
std::string toolChain(const Flow& flow);

// The segment of the tool selector that shows the qualifier.
inline constexpr int qualifierSegment = 3;
bool settingsTabEnabled(const Flow* flow, int toolSegment);
// The inspector tab kept in front: the Library when the chosen one is disabled.
int keptInspectorTab(int tab, bool settingsEnabled, bool hasFlow);

// The inspector's tool sections in the order of the Settings stack.
enum Section {
    cstSection,
    basicSection,
    lutSection,
    sharpenSection,
    midGraySection,
    skinSection,
    falseColorSection,
    noiseSection,
    matteSection,
    sectionCount
};
struct SectionVisibility {
    bool shown[sectionCount] = {};
    // The separator above each section.
    bool separator[sectionCount] = {};
};
SectionVisibility sectionVisibility(const Flow* flow, bool cstPresent, int toolSegment);

} // namespace flow_panel
