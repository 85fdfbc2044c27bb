#include "app/shell/DiagnosticsPackage.hpp"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QSysInfo>
#include <QUuid>
#include <ctime>

#include "app/shell/Diagnostics.hpp"
#include "app/shell/RegistrationWatchdog.hpp"
#include "platform/fxplug/PluginRegistry.hpp"
#include "platform/gpu/Gpu.hpp"
#include "platform/paths/Files.hpp"
#include "platform/paths/Paths.hpp"
#include "platform/system/MachineFacts.hpp"
#include "platform/system/SystemLog.hpp"
#include "platform/system/ToolRunner.hpp"
#include "platform/system/ZipFolder.hpp"

namespace Diagnostics {

namespace {

namespace fs = std::filesystem;
namespace registry = platform::fxplug::plugin_registry;

constexpr const char* kServiceIdentifier = RegistrationWatchdog::kServiceIdentifier;
// Our programs as core dumps name them.
constexpr std::array<const char*, 2> kExecutables{"quorin-pro", "quorin-pro-cst"};

std::string formatTime(std::chrono::system_clock::time_point when, const char* pattern, bool utc)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm parts{};
    if (utc)
        gmtime_r(&seconds, &parts);
    else
        localtime_r(&seconds, &parts);
    char text[64] = {};
    std::strftime(text, sizeof text, pattern, &parts);
    return text;
}

std::vector<std::string> recordsOf(const std::string& identifier)
{
    std::vector<std::string> lines;
    for (const platform::fxplug::PluginRecord& record : registry::all())
        if (record.identifier == identifier)
            lines.push_back(record.identifier + "\t" + record.version + "\t" + record.library.string());
    return lines;
}

void writeText(const fs::path& file, const std::string& text)
{
    std::error_code error;
    if (!platform::files::writeAtomically(file, text, error))
        throw fs::filesystem_error("Could not write " + file.filename().string(), file, error);
}

void copyIfPresent(const fs::path& from, const fs::path& folder)
{
    std::error_code ignored;
    if (fs::is_regular_file(from, ignored))
        fs::copy_file(from, folder / from.filename(), fs::copy_options::overwrite_existing, ignored);
}

// The core dumps of our programs in the last thirty days, one file per program that has any.
void collectCoreDumps(const fs::path& package, const PackageTools& tools)
{
    std::error_code ignored;
    if (!fs::exists(tools.coredumpctl, ignored))
        return;
    for (const char* executable : kExecutables) {
        const platform::system::ToolResult listed = platform::system::runTool(
            tools.coredumpctl, {"--no-pager", "--since=-30d", "info", executable}, tools.timeout);
        // It says "No coredumps found" and fails when there are none.
        if (!listed.started || listed.exitCode != 0 || listed.output.empty())
            continue;
        fs::create_directories(package / "Crashes", ignored);
        platform::files::writeAtomically(package / "Crashes" / (std::string(executable) + "-coredumps.txt"),
                                         listed.output, ignored);
    }
}

} // namespace

SummaryFacts gatherSummaryFacts()
{
    SummaryFacts facts;
    facts.now = std::chrono::system_clock::now();
    facts.appVersion = appVersion();
    std::error_code error;
    facts.appPath = fs::read_symlink("/proc/self/exe", error).string();
    facts.system =
        QSysInfo::prettyProductName().toStdString() + " (kernel " + QSysInfo::kernelVersion().toStdString() + ")";
    facts.machine = platform::system::machineLine(platform::system::readMachineFacts());
    if (const auto device = platform::gpu::systemDefaultDevice())
        facts.gpu = device->name();
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        for (const QScreen* screen : QGuiApplication::screens())
            facts.displays.push_back(screen->name().toStdString() + " " + std::to_string(screen->geometry().width()) +
                                     "×" + std::to_string(screen->geometry().height()));
    try {
        facts.installedPlugin =
            registry::read(platform::paths::systemSupport() / "Plugins" / (std::string(kServiceIdentifier) + ".json"))
                .version;
    } catch (const platform::fxplug::PluginRegistryError&) {
        facts.installedPlugin.clear();
    }
    facts.pluginRecords = recordsOf(kServiceIdentifier);
    facts.panelRecords = recordsOf(mainBundleInfo().identifier.value_or("com.quorinpro.app") + ".extension");
    return facts;
}

std::string summaryText(const SummaryFacts& facts)
{
    std::vector<std::string> lines{"Quorin Pro diagnostics, " + formatTime(facts.now, "%Y-%m-%d %H:%M:%S +0000", true),
                                   "",
                                   "App: " + facts.appVersion,
                                   "App path: " + (facts.appPath.empty() ? std::string("?") : facts.appPath),
                                   "Linux: " + facts.system,
                                   facts.machine,
                                   "GPU: " + facts.gpu};
    std::string displays;
    for (const std::string& display : facts.displays)
        displays += (displays.empty() ? "" : ", ") + display;
    lines.push_back("Displays: " + displays);
    if (!facts.installedPlugin.empty())
        lines.push_back("Installed plug-in: " + facts.installedPlugin);
    lines.push_back("");
    lines.push_back("Plug-in registration:");
    lines.insert(lines.end(), facts.pluginRecords.begin(), facts.pluginRecords.end());
    lines.push_back("Final Cut panel:");
    lines.insert(lines.end(), facts.panelRecords.begin(), facts.panelRecords.end());
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i)
        text += (i == 0 ? "" : "\n") + lines[i];
    return text;
}

std::string summary() { return summaryText(gatherSummaryFacts()); }

std::string packageName(std::chrono::system_clock::time_point now)
{
    return "Quorin Pro Diagnostics " + formatTime(now, "%Y-%m-%d %H.%M", false);
}

fs::path makePackage(const std::string& summaryText, const fs::path& temporary, const PackageTools& tools)
{
    const std::string name = packageName(std::chrono::system_clock::now());
    const fs::path working = temporary / QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
    const fs::path package = working / name;
    fs::create_directories(package);
    // Every line logged so far is in the files copied below.
    flush();
    writeText(package / "info.txt", summaryText);
    copyIfPresent(folder() / "Quorin Pro.log", package);
    copyIfPresent(folder() / "Quorin Pro.1.log", package);
    writeText(package / "system-log.txt", platform::system::systemLogExtract(tools.journalctl, tools.timeout));
    collectCoreDumps(package, tools);
    const fs::path zip = working / (name + ".zip");
    std::string error;
    std::error_code ignored;
    if (!platform::system::zipFolder(package, zip, error) || !fs::is_regular_file(zip, ignored))
        throw PackageError(kNoPackageText);
    return zip;
}

fs::path makePackage() { return makePackage(summary(), QDir::tempPath().toStdString()); }

} // namespace Diagnostics
