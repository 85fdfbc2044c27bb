// The launch: what runs once the event loop has started, in order.

#include <QApplication>

#include "app/shell/App.hpp"
#include "core/link/AppRunning.hpp"
#include "platform/ui/DarkLook.hpp"

void AppDelegate::applicationDidFinishLaunching()
{
    // FFmpeg's decoders need no registration: every reader it has is there from the start.
    platform::ui::applyDarkLook(*qApp);
    FinalCutLink::markAppRunning(true);
    makeMenu();
    makeMainWindow();
    rebuildStrip();
    // The selected clip's picture, so the player and scopes show it from the start.
    loadSource();
    startFinalCutLink();
    armTestingHooks();
}
