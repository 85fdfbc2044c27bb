// The flow selection: the selected clip's flows, card clicks with Ctrl and Shift, tool routing.

#include <algorithm>

#include "app/flow/FlowEditor.hpp"
#include "app/flow/FlowTools.hpp"

size_t FlowEditor::currentClip() const
{
    const auto& clips = m_project.clips;
    if (m_project.selected)
        for (size_t i = 0; i < clips.size(); ++i)
            if (clips[i].id == *m_project.selected)
                return i;
    // Index 0 also covers a missing selection, an id that matches no clip and an empty project, so
    // callers test for an empty clip list before indexing with it.
    return 0;
}

std::vector<Flow> FlowEditor::flows() const
{
    if (m_project.clips.empty())
        return {};
    // Callers get a copy, which stays as it was while a later edit changes the grade.
    return m_project.clips[currentClip()].grade.flows.value_or(std::vector<Flow>{});
}

bool FlowEditor::validFlow(int index) const
{
    if (index < 0 || m_project.clips.empty())
        return false;
    const auto& list = m_project.clips[currentClip()].grade.flows;
    return list && index < static_cast<int>(list->size());
}

std::set<int> FlowEditor::selectedFlows() const
{
    // Without a valid main selection the extra flows do not count either.
    if (!validFlow(m_state.selectedFlow))
        return {};
    std::set<int> chosen = m_state.extraSelectedFlows;
    chosen.insert(m_state.selectedFlow);
    return chosen;
}

Grade FlowEditor::selectedSettings() const
{
    if (!validFlow(m_state.selectedFlow))
        return Grade();
    return (*m_project.clips[currentClip()].grade.flows)[static_cast<size_t>(m_state.selectedFlow)].settings;
}

void FlowEditor::selectFlow(int tag, std::optional<Modifiers> modifiers)
{
    m_host.focusFlowDocument();
    const bool valid = validFlow(m_state.selectedFlow);
    if (modifiers && modifiers->command && valid) {
        std::set<int> chosen = selectedFlows();
        // With Ctrl a chosen flow is removed only while another remains, so a click on the sole
        // chosen flow keeps it.
        if (chosen.count(tag) && chosen.size() >= 2)
            chosen.erase(tag);
        else
            chosen.insert(tag);
        // If the main flow was the one removed, the lowest remaining takes over. With main 2 and
        // extra 4, Ctrl on 2 makes 4 the main flow with no extras.
        if (!chosen.count(m_state.selectedFlow))
            m_state.selectedFlow = *chosen.begin();
        // The extra set is stored without the main flow here, as in the Shift and marquee paths.
        chosen.erase(m_state.selectedFlow);
        m_state.extraSelectedFlows = std::move(chosen);
        m_host.refreshFlow(false);
        m_host.syncControls();
        return;
    }
    if (modifiers && modifiers->shift && valid) {
        std::set<int> range;
        // The main flow is the fixed end of the range and does not change, so the controls need no
        // sync. With main 1, Shift on 4 gives the extras 2, 3 and 4, replacing earlier ones.
        for (int i = std::min(tag, m_state.selectedFlow); i <= std::max(tag, m_state.selectedFlow); ++i)
            if (i != m_state.selectedFlow)
                range.insert(i);
        m_state.extraSelectedFlows = std::move(range);
        m_host.refreshFlow(false);
        return;
    }
    m_state.extraSelectedFlows.clear();
    // A tag outside the flows is stored too and acts as clearing the selection; only the tool
    // routing is skipped for it.
    m_state.selectedFlow = tag;
    if (validFlow(tag)) {
        const Flow flow = flows()[static_cast<size_t>(tag)];
        // The last tool in the flow's list decides which controls are shown.
        if (!flow.tools.empty())
            showTool(flow.tools.back());
        if (std::any_of(flow.tools.begin(), flow.tools.end(),
                        [](const std::string& t) { return flow_tools::isInspectorTool(t); }))
            m_host.showInspectorTab(1);
    }
    m_host.refreshFlow(false);
    m_host.syncControls();
    m_host.requestRender();
}

void FlowEditor::marquee(std::vector<int> hits)
{
    std::sort(hits.begin(), hits.end());
    // A marquee that hits nothing drops the extras but keeps the main flow.
    if (hits.empty()) {
        m_state.extraSelectedFlows.clear();
    } else {
        // The main flow survives if it was hit; otherwise the lowest hit replaces it, and only
        // then do the controls need a sync.
        if (std::find(hits.begin(), hits.end(), m_state.selectedFlow) == hits.end()) {
            m_state.selectedFlow = hits.front();
            m_host.syncControls();
        }
        m_state.extraSelectedFlows = std::set<int>(hits.begin(), hits.end());
        m_state.extraSelectedFlows.erase(m_state.selectedFlow);
    }
    m_host.refreshFlow(false);
}

void FlowEditor::editNodeLabel(int tag)
{
    // The tag is taken as it is: one outside the flows counts as no selection.
    m_state.selectedFlow = tag;
    m_host.refreshFlow(true);
    m_host.syncControls();
    m_host.focusFlowLabel();
}

void FlowEditor::showTool(const std::string& tool)
{
    const ToolRoute route = ToolRoute::of(tool);
    if (route.then == ToolRoute::Then::settingsTab) {
        m_host.showInspectorTab(1);
        return;
    }
    // A tool with neither a settings tab nor a segment changes nothing in the panel.
    if (route.segment)
        m_host.showTool(route);
}
