#pragma once
// The controller's state that the project and the Final Cut link own: the open project, its file,
// the timeline notices and the hand-overs and pushes of the link.

#include <QImage>
#include <QLabel>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/controls/SharedUI.hpp"
#include "app/timeline/FinalCutPusher.hpp"
#include "core/link/Project.hpp"
#include "platform/dispatch/WorkItem.hpp"
#include "platform/ui/Kept.hpp"

namespace app_state {

using platform::ui::Kept;

// The open project and its file.
struct ProjectDocument {
    Project project = Project::demonstration();
    std::optional<std::filesystem::path> projectURL;
    // The stills of the current project were opened.
    bool stillsOpened = false;
    // Appended to the status line after each render.
    std::string timelineNotice;
    // A project handed over by URL before the main window existed.
    std::optional<std::filesystem::path> pendingTimelineFile;
};

struct TimelineFrame {
    QImage image;
    double seconds = 0;
};

// The link with the effects inside Final Cut.
struct FinalCutLinkState {
    // Link requests that came before the main window existed.
    std::optional<std::string> pendingFinalCutInstance;
    std::optional<std::string> pendingTimelineLink;
    // The grade and timeline pushes, with the last text exchanged with each instance; made on
    // first use, since its work runs on the controller.
    std::unique_ptr<FinalCutPusher> finalCutPush;
    // The last frame of the timeline effect with its timeline time.
    std::optional<TimelineFrame> timelineFrame;
    // The last playhead time of each source ("panel", "frame").
    std::map<std::string, double> lastFinalCutSeconds;
    // The user picked a clip here since Final Cut's playhead last moved.
    bool pickedHere = false;
    // Final Cut reported a change of the timeline since the project was installed.
    bool timelineStale = false;
    // True only while a clip is selected because Final Cut's playhead moved.
    bool followingPlayhead = false;
    // The armed reload of the frame after a playhead move within the selected clip.
    std::shared_ptr<platform::dispatch::WorkItem> playheadFrame;
    // The plug-in's version, the subtitle the main window shows.
    Kept<QLabel> pluginSubtitle{label("", 11)};
};

} // namespace app_state
