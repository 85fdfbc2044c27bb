/*
 * Builds the flow panel's and inspector's texts and decides which inspector tabs and sections can
 * be seen. The functions keep no state: each result follows from the flow and the selection values
 * passed in, and a null flow means there is none to show. toolChain feeds both the tooltip and the
 * history text, which also puts the history through logLines.
 */
#include "app/flow/FlowPanelText.hpp"

#include <algorithm>

#include "app/controls/ToolTitle.hpp"
#include "app/flow/FlowTools.hpp"

namespace flow_panel {

namespace {

constexpr const char* kArrow = " → ";
constexpr size_t kLogLines = 40;
constexpr const char* kExposureLine = "Exposure · adjusted";

bool startsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

bool endsWith(const std::string& text, std::string_view suffix)
{
    // The size test comes first because the subtraction would wrap around for a text shorter than
    // the suffix.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string joined(const std::vector<std::string>& parts, const std::string& separator)
{
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i)
        text += (i ? separator : "") + parts[i];
    return text;
}

} // namespace

std::string toolChain(const Flow& flow)
{
    std::vector<std::string> titles;
    for (const std::string& tool : flow.tools)
        titles.push_back(toolTitle(tool));
    return joined(titles, kArrow);
}

std::string cardTooltip(int index, const Flow& flow)
{
    const std::string number = "F" + std::to_string(index + 1);
    const std::string chain = toolChain(flow);
    return number + (chain.empty() ? ": empty flow" : ": " + chain) + "\n" +
        "Click to select (Ctrl or Shift for several), double-click to turn on or off; drag to move it (onto an "
        "arrow: " +
        "into that place of the order); Delete removes it";
}

std::vector<std::string> logLines(const std::vector<std::string>& history)
{
    std::vector<std::string> lines;
    for (const std::string& line : history) {
        // Exposure lines lose their value, so a run of them becomes equal lines and the test below
        // keeps one. "Exposure 0.1 EV" followed by "Exposure 0.2 EV" shows a single adjusted line;
        // a different line in between starts a new one.
        std::string shown = startsWith(line, "Exposure ") && endsWith(line, " EV") ? kExposureLine : line;
        if (lines.empty() || lines.back() != shown)
            lines.push_back(std::move(shown));
    }
    return lines;
}

std::string historyText(const Flow* flow)
{
    if (!flow)
        return "";
    std::vector<std::string> lines = logLines(flow->history.value_or(std::vector<std::string>{}));
    // The limit applies after the merging and keeps the end of the list: of 45 lines the first 5
    // go.
    if (lines.size() > kLogLines)
        lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(kLogLines));
    std::vector<std::string> parts;
    // Empty parts are left out so that no blank gap appears when the flow has only tools or only
    // history.
    for (std::string part : {toolChain(*flow), joined(lines, "\n")})
        if (!part.empty())
            parts.push_back(std::move(part));
    return joined(parts, "\n\n");
}

std::string inspectorTitle(int selectedFlow, bool hasFlow)
{
    return hasFlow ? "Inspector · F" + std::to_string(selectedFlow + 1) : "Inspector";
}

bool settingsTabEnabled(const Flow* flow, int toolSegment)
{
    // The qualifier segment enables the tab even for a flow without tools, matching the matte
    // section shown for it below.
    return flow && (!flow->tools.empty() || toolSegment == qualifierSegment);
}

int keptInspectorTab(int tab, bool settingsEnabled, bool hasFlow)
{
    // A tab that is no longer available falls back to tab 0.
    if ((tab == 1 && !settingsEnabled) || (tab == 2 && !hasFlow))
        return 0;
    return tab;
}

SectionVisibility sectionVisibility(const Flow* flow, bool cstPresent, int toolSegment)
{
    SectionVisibility v;
    const auto holds = [flow](const char* tool) { return flow && flow->holds(tool); };
    v.shown[cstSection] = cstPresent;
    v.shown[basicSection] = flow && std::any_of(flow->tools.begin(), flow->tools.end(), [](const std::string& t) {
                                // Sharpen is left out because it has a section of its own.
                                return t != Flow::sharpen && flow_tools::isBasicTool(t);
                            });
    v.shown[lutSection] = holds(Flow::lut);
    v.shown[sharpenSection] = holds(Flow::sharpen);
    v.shown[midGraySection] = holds(Flow::midGray);
    v.shown[skinSection] = holds(Flow::skinFalseColor);
    v.shown[falseColorSection] = holds(Flow::falseColor);
    v.shown[noiseSection] = holds(Flow::noiseReduction);
    v.shown[matteSection] = flow && (flow->holds(Flow::qualifier) || toolSegment == qualifierSegment);
    bool above = false;
    for (int s = 0; s < sectionCount; ++s) {
        // A separator needs a shown section somewhere above, so the first visible one has none.
        // With only the LUT and noise sections shown, just the lower of the two gets it.
        v.separator[s] = s != cstSection && v.shown[s] && above;
        above = above || v.shown[s];
    }
    return v;
}

} // namespace flow_panel
