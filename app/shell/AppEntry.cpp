#include "app/shell/AppEntry.hpp"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/App.hpp"
#include "app/shell/Diagnostics.hpp"
#include "app/shell/LegacyMigration.hpp"
#include "app/shell/TerminationSignals.hpp"
#include "app/library/StillStore.hpp"
#include "app/timeline/ProjectStore.hpp"
#include "core/link/LinkFolder.hpp"
#include "core/model/CubeLUT.hpp"
#include "platform/defaults/Defaults.hpp"
#include "platform/gpu/Gpu.hpp"
#include "platform/paths/Files.hpp"
#include "platform/paths/Paths.hpp"
#include "platform/system/Log.hpp"
#include "platform/ui/DarkLook.hpp"
#include "platform/ui/Display.hpp"
#include "platform/urls/SingleInstance.hpp"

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

// Tests that start several programs at once give each its own instance name.
std::string instanceService()
{
    const char* service = std::getenv("QUORIN_APP_SERVICE");
    return service != nullptr && *service != '\0' ? service : platform::urls::kServiceName;
}

// The arguments as URLs: URLs as given, anything else as a file path.
std::vector<std::string> openedURLs(const QStringList& arguments)
{
    std::vector<std::string> urls;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QUrl url(arguments[i], QUrl::StrictMode);
        const bool isURL = url.isValid() && url.scheme().size() > 1;
        urls.push_back((isURL ? url : QUrl::fromLocalFile(QFileInfo(arguments[i]).absoluteFilePath()))
                           .toString(QUrl::FullyEncoded)
                           .toStdString());
    }
    return urls;
}

// The folders our saves write into, each with the one file of that folder that is ours (empty: all).
std::vector<std::pair<std::filesystem::path, std::string>> savedFolders()
{
    const std::filesystem::path stills = StillStore::shared().directory();
    const std::filesystem::path defaults = platform::Defaults::standard().file();
    std::vector<std::pair<std::filesystem::path, std::string>> folders{
        {ProjectStore::folder(), ""}, {stills, ""},          {stills / "Projects", ""},
        {CubeLUT::folder(), ""},      {FinalCutLink::base(), ""}, {defaults.parent_path(), defaults.filename().string()}};
    std::error_code error;
    for (std::filesystem::directory_iterator it(FinalCutLink::base(), error), end; !error && it != end;
         it.increment(error))
        if (const auto id = FinalCutLink::instanceId(it->path().filename().string()); id && FinalCutLink::isRealDirectory(*id))
            folders.emplace_back(FinalCutLink::directory(*id), "");
    return folders;
}

// Saves killed midway (a crash, a kill, a full disk) leave their temporary files; nothing else ever
// removes them.
void removeStaleTemporaries()
{
    for (const auto& [folder, file] : savedFolders())
        if (const int removed = platform::files::removeStaleTemporaries(folder, file); removed > 0)
            Diagnostics::log("Removed " + std::to_string(removed) + " temporary files of unfinished saves in " +
                             folder.string());
}

} // namespace

std::unique_ptr<AppDelegate> Mirandel::makeController()
{
    platform::ui::applyDarkLook(*qApp);
    return std::make_unique<AppDelegate>();
}

int Mirandel::main(int argc, char** argv)
{
    platform::gpu::prepareEnvironment();
    if (!platform::ui::hasDisplay()) {
        std::fprintf(stderr, "quorin-pro: no display to show the application on (%s)\n",
                     platform::ui::kNoDisplayReason);
        return 1;
    }
    migrateLegacyDefaults();
    migrateLegacyFolder();
    Diagnostics::start();
    // Lines of the platform layers and the preview join the application's log.
    platform::system::setLogSink(
        [](platform::system::LogLevel, std::string_view line) { Diagnostics::log(std::string(line)); });

    QApplication application(argc, argv);
    QApplication::setApplicationName("Quorin Pro");
    QApplication::setOrganizationDomain("quorinpro.com");
    QGuiApplication::setDesktopFileName("quorin-pro");
    termination_signals::quitOnTermination();
    // The application holds its controller weakly; this reference keeps it until the loop returns.
    std::unique_ptr<AppDelegate> controller = makeController();
    AppDelegate* delegate = controller.get();
    // One application per session: a later start hands its URLs to the running one and ends.
    platform::urls::SingleInstance instance(instanceService());
    const std::vector<std::string> urls = openedURLs(QCoreApplication::arguments());
    const auto start = instance.start(urls, [delegate](const std::string& url) { delegate->application({url}); });
    if (start == platform::urls::SingleInstance::Start::handedOver)
        return 0;
    removeStaleTemporaries();
    if (!urls.empty())
        delegate->application(urls);
    QApplication::setQuitOnLastWindowClosed(AppDelegate::applicationShouldTerminateAfterLastWindowClosed());
    QObject::connect(&application, &QCoreApplication::aboutToQuit, delegate,
                     [delegate] { delegate->applicationWillTerminate(); });
    QTimer::singleShot(0, delegate, [delegate] { delegate->applicationDidFinishLaunching(); });
    const int status = QApplication::exec();
    controller.reset();
    Diagnostics::flush();
    return status;
}
