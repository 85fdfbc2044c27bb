#pragma once
// The launch, step by step: the order of the calls that bring the application to life and the
// decisions taken between them about what was handed over while it was starting. The calls
// themselves are the controller's; LaunchServices names them, so the order can be checked alone.

#include <filesystem>
#include <optional>
#include <string>

class LaunchServices {
public:
    virtual ~LaunchServices() = default;

    virtual void applyDarkLook() = 0;
    // Tells the plug-in that the application runs.
    virtual void markAppRunning() = 0;
    virtual void makeMenu() = 0;
    // The window with its header, side panels and content, the divider share and the panels'
    // stored visibility.
    virtual void makeMainWindow() = 0;
    // Settles the update notice and wires the update button.
    virtual void startUpdates() = 0;
    virtual void makeWaitingView() = 0;
    // Lays the content out at once, so the frames the next steps read are final.
    virtual void layoutMainWindow() = 0;
    virtual void placeDivider() = 0;
    // The saved frame, or centred when none was saved; later moves are saved.
    virtual void restoreWindowFrame() = 0;
    // After this turn of the event loop: no control starts with the keyboard focus.
    virtual void clearFocusLater() = 0;
    virtual void rebuildStrip() = 0;
    virtual void selectFirstClip() = 0;

    // Each take empties its slot before the caller acts on the value.
    virtual std::optional<std::filesystem::path> takePendingTimelineFile() = 0;
    virtual std::optional<std::string> takePendingFinalCutInstance() = 0;
    virtual std::optional<std::string> takePendingTimelineLink() = 0;
    virtual bool timelineLinkPending() const = 0;

    virtual void loadTimelineFile(const std::filesystem::path& file) = 0;
    virtual void observeFinalCutFrames() = 0;
    // True when a last project was found and installed.
    virtual bool reopenLastProject() = 0;
    virtual bool projectLinkedToTimeline() const = 0;
    virtual void appendTimelineNotice(const std::string& text) = 0;
    virtual void linkFinalCut(const std::string& instance) = 0;
    virtual void installEventMonitors() = 0;
    virtual void refreshPluginVersion() = 0;
    virtual void installObservers() = 0;
    virtual void linkTimeline(const std::string& instance) = 0;
    // The plug-in registration checks: now, on host editor starts and quits, every minute.
    virtual void watchPluginRegistration() = 0;
    virtual void setWindowsReady() = 0;
    virtual void updateWaitingView() = 0;

    virtual std::optional<std::string> environment(const char* name) const = 0;
    virtual void armControlAudit() = 0;
    virtual void armWindowPicture(const std::string& path) = 0;
};

namespace LaunchSequence {

inline constexpr const char* kNotLinkedNotice = " · NOT linked to Final Cut: grades are saved in Quorin Pro only";
inline constexpr const char* kAuditVariable = "MIRANDEL_AUDIT_TOOLTIPS";
inline constexpr const char* kPictureVariable = "MIRANDEL_SCREENSHOT";

// Runs every step once, in order.
void run(LaunchServices& services);

} // namespace LaunchSequence
