#pragma once
// Application updates and the plug-in registration watchdog, both for the released application
// only. A found update is announced by a small cloud button in the main window's header and by the
// link folder's "update-available" notice, which the plug-in shows as a badge. Main thread only.

#include <QAction>
#include <QPixmap>
#include <QPushButton>
#include <optional>
#include <string>

#include "platform/updater/UpdaterController.hpp"

namespace Updates {

inline constexpr const char* kReleasedIdentifier = "com.quorinpro.app";
inline constexpr const char* kButtonTip =
    "A new version of Quorin Pro is available: click to see what's new and install it";
inline constexpr const char* kMenuTitle = "Check for Updates…";
inline constexpr const char* kNoUpdaterTip = "Updates are checked only in the installed Quorin Pro";
inline constexpr int kWatchInterval = 60;

bool isReleasedApplication();

// Announces what the updater found: shows the button and writes the notice, or takes both back.
class Announcer : public platform::updater::UserDriverDelegate {
public:
    bool supportsGentleScheduledUpdateReminders() const override { return true; }
    bool standardUserDriverShouldHandleShowingScheduledUpdate(const platform::updater::UpdateItem&, bool) const override
    {
        return false;
    }
    void standardUserDriverWillHandleShowingUpdate(bool handleShowingUpdate, const platform::updater::UpdateItem& item,
                                                   const platform::updater::UpdateState& state) override;
    void standardUserDriverWillFinishUpdateSession() override;
};

// The notice at launch, given whether there is an updater: with one, a notice naming the running
// version is removed; without one, "Preview" is announced when `preview` is set, else the notice
// goes. True when the button is to show.
bool settleNotice(bool hasController, const std::optional<std::string>& running, bool preview);

// The updater; none in builds without an update feed and key.
platform::updater::UpdaterController* controller();
// Made on first use; placed in the main window's header.
QPushButton* button();
// The cloud with the arrow cut out of it, at `size` points.
QPixmap cloudImage(double size);

// Settles the notice and wires the button; once at launch, after the main window exists.
void start();
// "Check for Updates…", disabled with a tip when there is no updater.
QAction* menuItem(QObject* parent);
// Checks for updates when there is an updater.
void showUpdate();

// Checks the registration now, after each start and quit of a host editor and every 60 s.
void watchPluginRegistration();
void ensurePluginRegistered(bool followUp);

} // namespace Updates
