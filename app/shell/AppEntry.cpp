#include "app/shell/AppEntry.hpp"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "app/shell/App.hpp"
#include "app/shell/Diagnostics.hpp"
#include "app/shell/LegacyMigration.hpp"
#include "app/shell/TerminationSignals.hpp"
#include "platform/defaults/Defaults.hpp"
#include "platform/paths/Paths.hpp"

namespace {

// The earlier product's support folder, beside the current one.
constexpr std::string_view kLegacyFolderName = "Mirandel";

void migrateLegacyDefaults()
{
    legacy_migration::migrateDefaults(platform::Defaults::standardDomain(), platform::Defaults::standard());
}

void migrateLegacyFolder()
{
    legacy_migration::migrateFolder(platform::paths::applicationSupport(kLegacyFolderName),
                                    platform::paths::productSupport());
}

bool nonEmpty(const char* variable)
{
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

// Platforms that draw without a display server (offscreen, minimal, vnc) need none; the desktop
// platforms need an X11 or Wayland display.
bool hasDisplay()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const std::string_view name = platform != nullptr ? platform : "";
    if (!name.empty() && !name.starts_with("xcb") && !name.starts_with("wayland"))
        return true;
    return nonEmpty("DISPLAY") || nonEmpty("WAYLAND_DISPLAY");
}

} // namespace

int Mirandel::main(int argc, char** argv)
{
    if (!hasDisplay()) {
        std::fputs("quorin-pro: no display to show the application on (DISPLAY and WAYLAND_DISPLAY are unset)\n",
                   stderr);
        return 1;
    }
    migrateLegacyDefaults();
    migrateLegacyFolder();
    Diagnostics::start();

    QApplication application(argc, argv);
    QApplication::setApplicationName("Quorin Pro");
    QApplication::setOrganizationDomain("quorinpro.com");
    QGuiApplication::setDesktopFileName("quorin-pro");
    termination_signals::quitOnTermination();
    // The application holds its controller weakly; this reference keeps it until the loop returns.
    auto controller = std::make_unique<AppDelegate>();
    AppDelegate* delegate = controller.get();
    QApplication::setQuitOnLastWindowClosed(AppDelegate::applicationShouldTerminateAfterLastWindowClosed());
    QObject::connect(&application, &QCoreApplication::aboutToQuit, delegate,
                     [delegate] { delegate->applicationWillTerminate(); });
    QTimer::singleShot(0, delegate, [delegate] { delegate->applicationDidFinishLaunching(); });
    const int status = QApplication::exec();
    controller.reset();
    Diagnostics::flush();
    return status;
}
