#pragma once
// What linking a plug-in effect does to the project: the clip of a per-clip effect, found or made,
// the project rebuilt from a timeline effect's timeline, the names of linked clips and the warning
// against a per-clip effect on an adjustment layer.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/link/LinkedTimeline.hpp"
#include "core/link/Project.hpp"

namespace FinalCutLinking {

inline constexpr const char* kClipSuffix = " (Clip)";
inline constexpr const char* kTimelineLinkedNotice = " · linked to the QUORIN PRO for Timeline effect";
inline constexpr const char* kLinkedWithoutTimeline =
    "Linked to Final Cut. Drag the project from Final Cut onto the Quorin Pro panel (Window › Extensions › Quorin Pro) "
    "or onto this window.";
inline constexpr const char* kAdjustmentLayerMessage = "This adjustment layer has QUORIN PRO for Clip";
inline constexpr const char* kAdjustmentLayerDetails =
    "QUORIN PRO for Clip gives the whole layer one grade, and Final Cut does not get the grades of the clips under "
    "it. To grade each clip, replace it with QUORIN PRO for Timeline on this adjustment layer, click Open Quorin Pro "
    "there and drag the project in. The grades you made here are kept (Quorin Pro saves them) and come back.";
inline constexpr const char* kRefusedGrade = "The grade of the Final Cut effect was refused: ";
inline constexpr const char* kRefusedTimeline = "The timeline of the Final Cut effect was refused: ";

// Whether two texts name the same effect instance (ids compare by their upper-case form).
bool sameInstance(std::string_view a, std::string_view b);

// The name for the clip of a per-clip effect whose frame shows the timeline time: the unlinked
// timeline clip there, a connected one first, followed by " (Clip)".
std::optional<std::string> clipEffectName(const Project& project, std::optional<double> frameTime);
// The same from the time of the instance's frame file; nothing when it cannot be read.
std::optional<std::string> clipEffectName(const Project& project, std::string_view instance);

// "Clip", or "Clip <n>" for the n-th linked clip of a project that has some.
std::string newClipName(const Project& project);
// The grade of a linked clip whose effect stored none.
Grade newClipGrade();

// The clip linked to the instance, its grade replaced by the one read; or a new clip with that
// grade (or newClipGrade) and that name (or newClipName), appended. The clip's index, and whether it
// was added.
struct ClipLink {
    std::size_t index = 0;
    bool added = false;
};
ClipLink linkClip(Project& project, const std::string& instance, const std::optional<Grade>& grade,
                  const std::optional<std::string>& name);

// The project of a timeline effect's timeline: its editable clips, the stored project's selection
// when its clip is still there.
Project timelineProject(const FinalCutLink::LinkedTimeline& timeline, const std::string& instance,
                        const std::optional<Project>& stored);

// A linked clip still named as made ("Clip...", not yet " (Clip)") takes the timeline clip's name.
bool takesTimelineName(const std::string& name);

// Whether the video element holding the instance id in the dropped FCPXML is an adjustment layer.
bool onAdjustmentLayer(std::string_view fcpxml, std::string_view instance);

} // namespace FinalCutLinking
