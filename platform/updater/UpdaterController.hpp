#pragma once
// What the application sees of the update framework: a controller that checks for updates and a
// delegate that decides how a found update is announced.

#include <string>

namespace platform::updater {

struct UpdateItem {
    std::string version;        // compared with the running version
    std::string displayVersion; // shown to the user and written into the notice file
    std::string archiveUrl;
};

struct UpdateState {
    bool userInitiated = false;
};

class UserDriverDelegate {
public:
    virtual ~UserDriverDelegate() = default;
    virtual bool supportsGentleScheduledUpdateReminders() const = 0;
    virtual bool standardUserDriverShouldHandleShowingScheduledUpdate(const UpdateItem& item,
                                                                      bool immediateFocus) const = 0;
    // handleShowingUpdate says whether the framework shows the update itself.
    virtual void standardUserDriverWillHandleShowingUpdate(bool handleShowingUpdate, const UpdateItem& item,
                                                           const UpdateState& state) = 0;
    virtual void standardUserDriverWillFinishUpdateSession() = 0;
};

class UpdaterController {
public:
    virtual ~UpdaterController() = default;
    virtual void checkForUpdates() = 0;
};

} // namespace platform::updater
