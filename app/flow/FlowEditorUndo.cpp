// Undo and redo over the editor's two lists, and the funnel of group edits.

#include <algorithm>
#include <map>

#include "app/flow/FlowEditor.hpp"

void FlowEditor::undo()
{
    if (m_state.undoHistory.empty())
        return;
    // The step is moved out first because pop_back destroys the element.
    UndoStep step = std::move(m_state.undoHistory.back());
    m_state.undoHistory.pop_back();
    // restore() hands back the state it replaced, so pushing that on the other list makes redo the
    // exact mirror of undo.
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
        // With the clip gone nothing is applied, and the step passes unchanged to the other list.
        if (found == clips.end())
            return step;
        // The inverse must be taken before the grade is overwritten, or it would hold the restored
        // state.
        UndoStep inverse = UndoStep::grade(saved->clip, found->grade);
        found->grade = saved->grade;
        m_project.syncGroup(static_cast<size_t>(found - clips.begin()));
        m_host.markDirty();
        m_host.select(saved->clip);
        return inverse;
    }
    const auto& saved = std::get<UndoStep::GroupsState>(step.state);
    UndoStep inverse = UndoStep::groups(m_project.clips, m_project.groups);
    for (const ClipRecord& record : saved.clips) {
        auto& clips = m_project.clips;
        const auto found =
            std::find_if(clips.begin(), clips.end(), [&](const ClipRecord& c) { return c.id == record.id; });
        // Records are matched by id: one whose clip no longer exists is skipped, and clips without
        // a record keep their present state.
        if (found == clips.end())
            continue;
        // The comparison has to precede the assignment; thumbnails are dropped only where the
        // grade really differs.
        if (!(found->grade == record.grade))
            m_host.dropThumbnail(record.id);
        *found = record;
    }
    m_project.groups = saved.groups;
    m_host.markDirty();
    groupsChanged();
    return inverse;
}

void FlowEditor::editGroups(const ProjectBody& body)
{
    // The snapshot of clips and groups is taken before the body runs and becomes the undo step.
    UndoStep step = UndoStep::groups(m_project.clips, m_project.groups);
    std::map<Uuid, Grade> before;
    for (const ClipRecord& clip : m_project.clips)
        before.emplace(clip.id, clip.grade);
    body(m_project);
    for (const ClipRecord& clip : m_project.clips) {
        const auto found = before.find(clip.id);
        // A clip added by the body has no earlier grade and counts as changed.
        if (found == before.end() || !(found->second == clip.grade))
            m_host.dropThumbnail(clip.id);
    }
    push(std::move(step));
    // The redo steps were recorded against a state that this edit has replaced.
    m_state.redoHistory.clear();
    m_host.markDirty();
    groupsChanged();
}

void FlowEditor::groupsChanged()
{
    m_host.rebuildStrip();
    m_host.loadThumbnails();
    m_host.refreshFlow(true);
    m_host.syncControls();
    m_host.requestRender();
    m_host.reloadGroupsPanel();
}
