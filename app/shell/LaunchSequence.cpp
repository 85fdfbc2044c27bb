#include "app/shell/LaunchSequence.hpp"

namespace LaunchSequence {

namespace {

void buildWindows(LaunchServices& services)
{
    // FFmpeg's decoders need no registration: every reader it has is there from the start.
    services.applyDarkLook();
    services.markAppRunning();
    services.makeMenu();
    services.makeMainWindow();
    services.startUpdates();
    services.makeWaitingView();
    services.layoutMainWindow();
    services.placeDivider();
    services.restoreWindowFrame();
    // The windows activate as they are shown, at the end.
    services.clearFocusLater();
    services.rebuildStrip();
    services.selectFirstClip();
}

// What arrived while the application was starting: a project file first, then the last project
// (unless a timeline effect waits, whose link brings its own project), then a clip effect.
void adoptHandOvers(LaunchServices& services)
{
    if (const auto file = services.takePendingTimelineFile())
        services.loadTimelineFile(*file);
    services.observeFinalCutFrames();
    if (!services.timelineLinkPending() && services.reopenLastProject() && !services.projectLinkedToTimeline())
        services.appendTimelineNotice(kNotLinkedNotice);
    if (const auto instance = services.takePendingFinalCutInstance())
        services.linkFinalCut(*instance);
}

void armTestingHooks(LaunchServices& services)
{
    // The audit is armed first, so it runs before the picture is taken.
    if (services.environment(kAuditVariable))
        services.armControlAudit();
    if (const auto path = services.environment(kPictureVariable))
        services.armWindowPicture(*path);
}

} // namespace

void run(LaunchServices& services)
{
    buildWindows(services);
    adoptHandOvers(services);
    services.installEventMonitors();
    services.refreshPluginVersion();
    services.installObservers();
    // The timeline effect is linked last, once every observer is there.
    if (const auto instance = services.takePendingTimelineLink())
        services.linkTimeline(*instance);
    services.watchPluginRegistration();
    services.setWindowsReady();
    services.updateWaitingView();
    armTestingHooks(services);
}

} // namespace LaunchSequence
