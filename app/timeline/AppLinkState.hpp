#pragma once
// The controller's state that the project and the Final Cut link own: the open project, its file,
// the timeline notices and the hand-overs and pushes of the link.

#include <QImage>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/link/Project.hpp"
#include "platform/dispatch/WorkItem.hpp"

namespace app_state {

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
    std::optional<std::string> pendingFinalCutInstance;
    // The last text sent to each effect instance.
    std::map<std::string, std::string> finalCutSent;
    std::shared_ptr<platform::dispatch::WorkItem> finalCutPush;
    std::optional<TimelineFrame> timelineFrame;
    std::map<std::string, double> lastFinalCutSeconds;
    bool pickedHere = false;
    std::optional<std::string> pendingTimelineLink;
    bool timelineStale = false;
    bool followingPlayhead = false;
    std::shared_ptr<platform::dispatch::WorkItem> playheadFrame;
    std::shared_ptr<platform::dispatch::WorkItem> finalCutTimelinePush;
};

} // namespace app_state
