/*
 * Ties effect instances in Final Cut to clips of a project. linkClip finds or creates the clip of
 * one instance, clipEffectName derives a name from the clip at a frame time, and timelineProject
 * builds a whole project from a linked timeline. Instances are stored in canonical form where they
 * have one and compared through sameInstance. The functions work on their arguments alone and keep
 * no state.
 */
#include "app/timeline/FinalCutLinking.hpp"

#include <algorithm>
#include <cmath>

#include "core/link/FrameFile.hpp"
#include "core/link/LinkFolder.hpp"

namespace FinalCutLinking {
namespace {

bool endsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

} // namespace

bool sameInstance(std::string_view a, std::string_view b)
{
    const auto ca = FinalCutLink::canonicalInstance(a);
    const auto cb = FinalCutLink::canonicalInstance(b);
    // Canonical forms are compared only when both texts have one; otherwise the raw texts must be
    // equal.
    return ca && cb ? *ca == *cb : a == b;
}

std::optional<std::string> clipEffectName(const Project& project, std::optional<double> frameTime)
{
    if (!frameTime || !std::isfinite(*frameTime))
        return std::nullopt;
    const double t = *frameTime;
    std::vector<const ClipRecord*> candidates;
    // Clips that already carry an instance of their own are left out, as are clips with no place
    // on the timeline.
    for (const ClipRecord& clip : project.clips)
        if (!clip.finalCutInstance && clip.timelineStart)
            candidates.push_back(&clip);
    const ClipRecord* found = nullptr;
    for (const ClipRecord* clip : candidates) {
        const auto piece = clip->cut(t);
        // A clip whose piece at this time has a lane wins over one without, even if the latter
        // comes earlier in the project. Only when there is none does the first clip containing the
        // time count.
        if (piece && piece->lane) {
            found = clip;
            break;
        }
    }
    if (!found) {
        const auto holds = std::find_if(candidates.begin(), candidates.end(),
                                        [t](const ClipRecord* clip) { return clip->contains(t); });
        if (holds == candidates.end())
            return std::nullopt;
        found = *holds;
    }
    return found->name + kClipSuffix;
}

std::optional<std::string> clipEffectName(const Project& project, std::string_view instance)
{
    // A frame that cannot be read makes readTimedFrame throw, which here simply means there is no
    // name.
    try {
        return clipEffectName(project, FinalCutLink::readTimedFrame(instance).time);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string newClipName(const Project& project)
{
    // Only linked clips are counted: none gives "Clip", two give "Clip 3".
    const auto count = std::count_if(project.clips.begin(), project.clips.end(),
                                     [](const ClipRecord& clip) { return clip.finalCutInstance.has_value(); });
    return count > 0 ? "Clip " + std::to_string(count + 1) : "Clip";
}

Grade newClipGrade()
{
    Grade grade;
    grade.flows = std::vector<Flow>{};
    grade.workingSpace = WorkingSpace::davinci;
    grade.outputTransfer = Transfer::gamma24;
    grade.outputGamut = Gamut::rec709;
    return grade;
}

ClipLink linkClip(Project& project, const std::string& instance, const std::optional<Grade>& grade,
                  const std::optional<std::string>& name)
{
    for (std::size_t i = 0; i < project.clips.size(); ++i) {
        ClipRecord& clip = project.clips[i];
        if (clip.finalCutInstance && sameInstance(*clip.finalCutInstance, instance)) {
            // A known clip keeps its name whatever name was passed, and its grade changes only
            // when one is given. The false tells the caller that nothing was added.
            if (grade)
                clip.grade = *grade;
            return {i, false};
        }
    }
    ClipRecord clip;
    clip.id = Uuid::random();
    // The default name is worked out before the new clip is appended, so the clip does not count
    // itself.
    clip.name = name.value_or(newClipName(project));
    clip.finalCutInstance = FinalCutLink::canonicalInstance(instance).value_or(instance);
    clip.grade = grade.value_or(newClipGrade());
    project.clips.push_back(std::move(clip));
    return {project.clips.size() - 1, true};
}

Project timelineProject(const FinalCutLink::LinkedTimeline& timeline, const std::string& instance,
                        const std::optional<Project>& stored)
{
    const std::vector<ClipRecord>& clips = timeline.editable();
    Project project;
    project.version = 1;
    const std::optional<Uuid> kept = stored ? stored->selected : std::nullopt;
    // The stored selection is kept only if its id is still among the clips. Otherwise the first
    // clip is selected, or none when the list is empty.
    const bool keptThere =
        kept && std::any_of(clips.begin(), clips.end(), [&](const ClipRecord& clip) { return clip.id == *kept; });
    if (keptThere)
        project.selected = kept;
    else if (!clips.empty())
        project.selected = clips.front().id;
    project.clips = clips;
    project.timelineName = timeline.name;
    project.finalCutTimeline = FinalCutLink::canonicalInstance(instance).value_or(instance);
    project.groups = timeline.groups;
    return project;
}

// Names made by newClipName pass, while those from clipEffectName do not, because they end in the
// clip suffix.
bool takesTimelineName(const std::string& name) { return name.starts_with("Clip") && !endsWith(name, kClipSuffix); }

bool onAdjustmentLayer(std::string_view fcpxml, std::string_view instance)
{
    // find reports an empty text at position 0, so without this check an empty instance would
    // count as found.
    if (instance.empty())
        return false;
    const std::size_t at = fcpxml.find(instance);
    if (at == std::string_view::npos)
        return false;
    // From the first occurrence of the instance the search goes backwards to the nearest "<video "
    // tag, and only that tag's own text is examined.
    const std::size_t start = fcpxml.rfind("<video ", at);
    if (start == std::string_view::npos)
        return false;
    const std::size_t close = fcpxml.find('>', start);
    const std::string_view tag = fcpxml.substr(start, close == std::string_view::npos ? close : close - start + 1);
    // The role text has no closing quote, so roles that merely begin with "adjustments" match as
    // well.
    return tag.find("role=\"adjustments") != std::string_view::npos || tag.find("Adjustment") != std::string_view::npos;
}

} // namespace FinalCutLinking
