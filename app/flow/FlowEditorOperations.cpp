// The operations on existing flows: bypass, reset, rename, delete and the auto-arrange switch.

#include <algorithm>

#include "app/flow/FlowEditor.hpp"

namespace {

// Indexes are used unchecked, so callers pass only those inside the list. An unset bypass does not
// equal true and counts as active; an empty set gives true.
bool allBypassed(const std::vector<Flow>& flows, const std::set<int>& indices)
{
    return std::all_of(indices.begin(), indices.end(),
                       [&](int i) { return flows[static_cast<size_t>(i)].bypassed == true; });
}

// An edit of one flow of the grade, when the grade still has it.
template<class Change> FlowEditor::Body onFlow(int index, Change change)
{
    // Index and change are captured by value because the returned body runs after this function
    // has ended. Only the upper bound is tested, since the callers have already turned away
    // negative indexes through validFlow.
    return [index, change](Grade& grade) {
        if (!grade.flows || index >= static_cast<int>(grade.flows->size()))
            return;
        change((*grade.flows)[static_cast<size_t>(index)]);
    };
}

} // namespace

void FlowEditor::toggleSelectedFlow()
{
    if (validFlow(m_state.selectedFlow))
        toggleNode(m_state.selectedFlow);
}

void FlowEditor::toggleNode(int index)
{
    if (!validFlow(index))
        return;
    m_state.selectedFlow = index;
    // This stores an explicit true or false, whereas setBypass clears the value when turning
    // bypass off.
    editGraph(onFlow(index, [](Flow& flow) { flow.bypassed = !flow.isBypassed(); }));
}

void FlowEditor::setBypass(const std::set<int>& indices, bool on)
{
    // The whole set is changed inside one editGraph call rather than one call per flow.
    editGraph([&](Grade& grade) {
        if (!grade.flows)
            return;
        for (int i : indices)
            if (i >= 0 && i < static_cast<int>(grade.flows->size()))
                (*grade.flows)[static_cast<size_t>(i)].bypassed = on ? std::optional<bool>(true) : std::nullopt;
    });
}

void FlowEditor::toggleChosenFlows()
{
    const std::vector<Flow> list = flows();
    std::set<int> chosen;
    // Extra selected indexes are not checked when they are stored, and allBypassed would read
    // outside the list for a bad one.
    for (int i : selectedFlows())
        if (i >= 0 && i < static_cast<int>(list.size()))
            chosen.insert(i);
    if (chosen.size() < 2) {
        toggleSelectedFlow();
        return;
    }
    // A mixed choice is bypassed as a whole first; only when all are bypassed are they turned back
    // on. One bypassed and one active flow both become bypassed, and the next toggle makes both
    // active.
    setBypass(chosen, !allBypassed(list, chosen));
}

void FlowEditor::toggleAllFlows()
{
    const std::vector<Flow> list = flows();
    if (list.empty())
        return;
    std::set<int> all;
    for (int i = 0; i < static_cast<int>(list.size()); ++i)
        all.insert(i);
    setBypass(all, !allBypassed(list, all));
    m_host.syncControls();
}

void FlowEditor::resetNode(int index)
{
    if (!validFlow(index))
        return;
    m_state.selectedFlow = index;
    editGraph(onFlow(index, [](Flow& flow) {
        // Only the transforms survive a reset; the other tools leave the flow together with their
        // settings.
        std::vector<std::string> kept;
        std::copy_if(flow.tools.begin(), flow.tools.end(), std::back_inserter(kept),
                     [](const std::string& t) { return t == Flow::input || t == Flow::output; });
        // The fresh settings also wipe cst, so it is set again from the kept tools, to the
        // starting transform. Input is tested first and wins if the flow holds both.
        flow.settings = Grade();
        if (std::find(kept.begin(), kept.end(), Flow::input) != kept.end())
            flow.settings.cst = ColorSpaceTransform::input;
        else if (std::find(kept.begin(), kept.end(), Flow::output) != kept.end())
            flow.settings.cst = ColorSpaceTransform::output;
        // The list is moved only here because the lookups above still read it.
        flow.tools = std::move(kept);
        appendResetLine(flow);
    }));
    m_host.refreshFlow(true);
    m_host.syncControls();
}

void FlowEditor::renameFlow(const std::string& name)
{
    const int index = m_state.selectedFlow;
    if (!validFlow(index))
        return;
    editGraph(onFlow(index, [&name](Flow& flow) { flow.name = name; }));
}

void FlowEditor::deleteNode(int index)
{
    if (!validFlow(index))
        return;
    const int count = static_cast<int>(flows().size());
    // The index stays the same and so lands on the flow that followed, or steps back when the last
    // one goes. With 3 flows, deleting 1 selects 1 and deleting 2 selects 1; deleting a sole flow
    // gives -1, no selection.
    m_state.selectedFlow = std::min(count - 2, index);
    editGraph([&](Grade& grade) {
        if (!grade.flows || index >= static_cast<int>(grade.flows->size()))
            return;
        grade.flows->erase(grade.flows->begin() + index);
        arrangeFlowsIfAuto(grade);
    });
    m_host.syncControls();
}

void FlowEditor::deleteMenuNode(int tag)
{
    const std::set<int> chosen = selectedFlows();
    // The menu acts on the whole selection only when its card belongs to a selection of at least
    // two; otherwise just that card's flow is deleted.
    if (chosen.count(tag) && chosen.size() >= 2)
        deleteFlows(chosen);
    else
        deleteNode(tag);
}

void FlowEditor::deleteFlows(const std::set<int>& indices)
{
    const int count = static_cast<int>(flows().size());
    std::vector<int> doomed;
    for (int i : indices)
        if (i >= 0 && i < count)
            doomed.push_back(i);
    if (doomed.empty())
        return;
    // The order is descending so that each erase leaves the smaller indexes still to come valid:
    // for 1 and 3, flow 3 goes first.
    std::sort(doomed.rbegin(), doomed.rend());
    if (doomed.size() == 1) {
        deleteNode(doomed.front());
        m_state.extraSelectedFlows.clear();
        return;
    }
    const int k = static_cast<int>(doomed.size());
    // After the sort, back() is the smallest deleted index, and the selection goes to the flow
    // that moves into it, capped at the last one left. With 5 flows, deleting 1 and 3 gives min(2,
    // 1) = 1, and deleting 3 and 4 gives min(2, 3) = 2.
    m_state.selectedFlow = k == count ? -1 : std::min(count - k - 1, doomed.back());
    m_state.extraSelectedFlows.clear();
    editGraph([&](Grade& grade) {
        if (!grade.flows)
            return;
        for (int i : doomed)
            if (i < static_cast<int>(grade.flows->size()))
                grade.flows->erase(grade.flows->begin() + i);
        arrangeFlowsIfAuto(grade);
    });
    m_host.syncControls();
}

void FlowEditor::deleteSelectedNode() { deleteFlows(selectedFlows()); }

bool FlowEditor::autoArrangeFlows() const { return m_host.autoArrange(); }

void FlowEditor::arrangeFlowsIfAuto(Grade& grade) const
{
    if (!autoArrangeFlows() || !grade.flows)
        return;
    // Without stored places, flow_layout::flowPlaces lines the columns up from left to right
    // again.
    for (Flow& flow : *grade.flows)
        flow.position.reset();
}

void FlowEditor::toggleAutoArrangeFlows()
{
    const bool on = !autoArrangeFlows();
    // The switch is set before the edit because arrangeFlowsIfAuto reads it back and does nothing
    // while it is off.
    m_host.setAutoArrange(on);
    const std::vector<Flow> list = flows();
    // No edit is made when there is no place to clear, and turning the switch off leaves the flows
    // untouched.
    if (on && std::any_of(list.begin(), list.end(), [](const Flow& f) { return f.position.has_value(); }))
        editGraph([this](Grade& grade) { arrangeFlowsIfAuto(grade); });
}
