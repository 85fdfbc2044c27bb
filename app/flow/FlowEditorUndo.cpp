// Undo and redo over the editor's two lists, and the funnel of group edits.

#include <algorithm>
#include <map>

#include "app/flow/FlowEditor.hpp"

void FlowEditor::undo()
{
    if (m_state.undoHistory.empty())
        return;
    UndoStep step = std::move(m_state.undoHistory.back());
    m_state.undoHistory.pop_back();
    m_state.redoHistory.push_back(restore(step));
}

void FlowEditor::redo()
{
    if (m_state.redoHistory.empty())
        return;
    UndoStep step = std::move(m_state.redoHistory.back());
    m_state.redoHistory.pop_back();
    m_state.undoHistory.push_back(restore(step));
}

UndoStep FlowEditor::restore(const UndoStep& step)
{
    if (const auto* saved = std::get_if<UndoStep::GradeState>(&step.state)) {
        auto& clips = m_project.clips;
        const auto found =
            std::find_if(clips.begin(), clips.end(), [&](const ClipRecord& c) { return c.id == saved->clip; });
        if (found == clips.end())
            return step;
        UndoStep inverse = UndoStep::grade(saved->clip, found->grade);
        found->grade = saved->grade;
        m_project.syncGroup(static_cast<size_t>(found - clips.begin()));
        markDirty();
        selectClip(saved->clip);
        return inverse;
    }
    const auto& saved = std::get<UndoStep::GroupsState>(step.state);
    UndoStep inverse = UndoStep::groups(m_project.clips, m_project.groups);
    for (const ClipRecord& record : saved.clips) {
        auto& clips = m_project.clips;
        const auto found =
            std::find_if(clips.begin(), clips.end(), [&](const ClipRecord& c) { return c.id == record.id; });
        if (found == clips.end())
            continue;
        if (!(found->grade == record.grade) && m_hooks.dropThumbnail)
            m_hooks.dropThumbnail(record.id);
        *found = record;
    }
    m_project.groups = saved.groups;
    markDirty();
    groupsChanged();
    return inverse;
}

void FlowEditor::editGroups(const ProjectBody& body)
{
    UndoStep step = UndoStep::groups(m_project.clips, m_project.groups);
    std::map<Uuid, Grade> before;
    for (const ClipRecord& clip : m_project.clips)
        before.emplace(clip.id, clip.grade);
    body(m_project);
    for (const ClipRecord& clip : m_project.clips) {
        const auto found = before.find(clip.id);
        if ((found == before.end() || !(found->second == clip.grade)) && m_hooks.dropThumbnail)
            m_hooks.dropThumbnail(clip.id);
    }
    push(std::move(step));
    m_state.redoHistory.clear();
    markDirty();
    groupsChanged();
}

void FlowEditor::groupsChanged()
{
    if (m_hooks.rebuildStrip)
        m_hooks.rebuildStrip();
    if (m_hooks.loadThumbnails)
        m_hooks.loadThumbnails();
    refresh(true);
    syncControls();
    requestRender();
    if (m_hooks.reloadGroupsPanel)
        m_hooks.reloadGroupsPanel();
}

void FlowEditor::selectClip(const Uuid& clip)
{
    if (m_hooks.select) {
        m_hooks.select(clip);
        return;
    }
    if (m_project.selected != clip)
        m_state.selectedFlow = 0;
    m_project.selected = clip;
    refresh(true);
    syncControls();
    requestRender();
}
