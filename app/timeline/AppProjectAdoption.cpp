// Adopting a timeline read from Final Cut, replacing the open project, and error alerts.

#include <QMainWindow>
#include <set>

#include "app/shell/App.hpp"
#include "app/shell/Diagnostics.hpp"
#include "app/timeline/FinalCutLinking.hpp"
#include "app/timeline/ProjectFacts.hpp"
#include "app/timeline/ProjectStore.hpp"
#include "app/timeline/SheetAlert.hpp"
#include "core/link/GradeMatch.hpp"

namespace {

// Turns a timeline read from a Final Cut document into the open project. useTimeline gathers the
// clips, groups and selection already known for that timeline, from the open project or from the
// store, and has GradeMatch apply the known clips to the new ones. replaceProject then swaps the
// result in and resets what belonged to the old project, such as thumbnails, undo steps and open
// groups. Last, the adopted project is saved and a push to Final Cut is scheduled.
constexpr const char* kImportedNotice = " · timeline imported from Final Cut";
constexpr const char* kNotLinkedNotice = " · NOT linked to Final Cut: grades are saved in Quorin Pro only";

std::vector<ClipRecord> timelineClips(const Project& project)
{
    std::vector<ClipRecord> clips;
    for (const ClipRecord& clip : project.clips)
        if (clip.timelineStart)
            clips.push_back(clip);
    return clips;
}

} // namespace

void AppDelegate::useTimeline(const FinalCutTimeline::Timeline& timeline)
{
    std::vector<ClipRecord> previous = timelineClips(project);
    std::optional<std::vector<ClipGroup>> groups = project.groups;
    std::optional<Uuid> selected = project.selected;
    const bool sameTimeline = project.timelineName == timeline.name;
    std::optional<Project> stored;
    // The open project is preferred as the source of known clips. The store is asked only when
    // another timeline is open or the open one has no clip with a timeline start.
    if (!sameTimeline || previous.empty()) {
        stored = ProjectStore::load(timeline.name);
        if (stored) {
            previous = timelineClips(*stored);
            groups = stored->groups;
            selected = stored->selected;
        }
    }
    Project adopted;
    adopted.version = 1;
    adopted.clips = GradeMatch::apply(timeline.clips, previous);
    // The first clip is only the fallback: the loop below restores the earlier selection if a clip
    // with that id is among the adopted ones.
    adopted.selected = adopted.clips.empty() ? std::nullopt : std::optional<Uuid>(adopted.clips.front().id);
    for (const ClipRecord& clip : adopted.clips)
        if (selected && clip.id == *selected) {
            adopted.selected = clip.id;
            break;
        }
    adopted.timelineName = timeline.name;
    if (sameTimeline || !ProjectFacts::fromFinalCut(project))
        adopted.finalCutTimeline = project.finalCutTimeline;
    else
        adopted.finalCutTimeline = ProjectStore::load(timeline.name).value_or(Project{}).finalCutTimeline;
    adopted.groups = groups;

    // This must come before the notices below, because replaceProject assigns timelineNotice
    // afresh and would wipe them.
    replaceProject(adopted, std::nullopt);
    if (timeline.skipped > 0)
        timelineNotice += " · " + std::to_string(timeline.skipped) + " unsupported items skipped";
    timelineNotice += adopted.finalCutTimeline ? FinalCutLinking::kTimelineLinkedNotice : kNotLinkedNotice;
    ProjectStore::save(adopted);
    scheduleFinalCutPush();
}

void AppDelegate::replaceProject(Project replacement, const std::optional<std::filesystem::path>& url)
{
    timelineStale = false;
    if (thumbnailTask)
        thumbnailTask->cancel();
    // Unsaved edits have to be written before project is overwritten, since the pending autosave
    // that would have saved them is cancelled here.
    if (dirty()) {
        if (autosave)
            autosave->cancel();
        ProjectStore::save(project);
    }
    std::set<Uuid> seen;
    // Ids must be unique within a project. The first holder keeps its id and later ones draw
    // random ids until one is new, so A, A, B becomes A, X, B.
    for (ClipRecord& clip : replacement.clips)
        while (!seen.insert(clip.id).second)
            clip.id = Uuid::random();
    project = std::move(replacement);
    projectURL = url;
    openProjectStills();
    if (window)
        window->setWindowTitle(QString::fromStdString(project.timelineName ? "Quorin Pro — " + *project.timelineName
                                                                           : std::string("Quorin Pro")));
    timelineNotice = project.timelineName ? kImportedNotice : "";
    thumbnails.clear();
    // The old project's steps would put its grades into this one.
    undoHistory.clear();
    redoHistory.clear();
    setDirty(false);
    rebuildStrip();
    loadThumbnails();
    if (const auto index = ProjectFacts::selectedClip(project))
        select(project.clips[*index].id);
    setSelectedGroup(std::nullopt);
    openGroups.clear();
    reloadGroupsPanel();
    updateWaitingView();
}

void AppDelegate::showError(const std::string& message)
{
    Diagnostics::problem(message);
    showSheetAlert(sheetWindow(), QString::fromStdString(message), {}, "errorAlert");
}
