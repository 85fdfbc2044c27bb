// The plug-in version in the main window and the restart notice, once per version.

#include <QDialog>
#include <QMainWindow>

#include "app/shell/App.hpp"
#include "app/timeline/PluginStatus.hpp"
#include "app/timeline/SheetAlert.hpp"
#include "platform/defaults/Defaults.hpp"

namespace {

bool showsSheet(const QWidget& window)
{
    // The search covers all descendants of the window. Hidden and non-modal dialogs do not count,
    // as they do not block it.
    for (const QDialog* dialog : window.findChildren<QDialog*>())
        if (dialog->isVisible() && dialog->windowModality() != Qt::NonModal)
            return true;
    return false;
}

} // namespace

void AppDelegate::refreshPluginVersion()
{
    const auto info = FinalCutLink::readPluginInfo();
    std::string subtitle = PluginStatus::subtitle(info);
    std::optional<std::string> restart;
    if (info)
        restart = PluginStatus::finalCutNeedsRestart(info->version, info->loaded, PluginStatus::currentFacts());
    // The hint is added on every refresh that finds a restart due, while the alert below appears
    // once per version.
    if (restart)
        subtitle += PluginStatus::kRestartHint;
    pluginSubtitle->setText(QString::fromStdString(subtitle));
    if (restart)
        showRestartFinalCutAlert(*restart);
}

void AppDelegate::showRestartFinalCutAlert(const std::string& version)
{
    platform::Defaults& defaults = platform::Defaults::standard();
    // Only the last announced version is stored, so a different one is announced again.
    if (defaults.stringValue(PluginStatus::kShownForKey) == version)
        return;
    // Leaving before the version is stored means a later refresh can still show the alert once the
    // window is visible and free.
    if (!window || !window->isVisible() || showsSheet(*window))
        return;
    defaults.set(PluginStatus::kShownForKey, version);
    showSheetAlert(window.get(), PluginStatus::kRestartMessage, PluginStatus::kRestartDetails, "restartAlert");
}
