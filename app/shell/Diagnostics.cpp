#include "app/shell/Diagnostics.hpp"

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include <sys/utsname.h>

#include "app/shell/DiagnosticsCrash.hpp"
#include "app/shell/DiagnosticsLog.hpp"
#include "platform/dispatch/SerialQueue.hpp"
#include "platform/paths/Files.hpp"
#include "platform/paths/Paths.hpp"

namespace Diagnostics {
namespace {

// Set-aside names tried before giving up on a folder that holds every one of them.
constexpr int kMaxSetAsideNames = 1000;

// Lives for the whole process and is never destroyed, so that logging from static destructors or
// other threads at exit still finds it; what is queued is written before exit completes.
platform::dispatch::SerialQueue& queue()
{
    static platform::dispatch::SerialQueue* const instance = [] {
        auto* created = new platform::dispatch::SerialQueue;
        std::atexit([] { queue().sync(); });
        return created;
    }();
    return *instance;
}

void write(std::string_view message)
{
    if (writeLine(folder(), message))
        crash::reopen(logFile());
    crash::noteOffset(localOffset(std::time(nullptr)));
}

std::string unquoted(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

// A few lines naming the system.
constexpr size_t kMaxOsReleaseBytes = 64 * 1024;

// "Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64" from os-release and the kernel.
std::string operatingSystemVersion()
{
    std::string system;
    std::string text;
    std::error_code ignored;
    if (platform::files::readWhole("/etc/os-release", text, ignored, kMaxOsReleaseBytes)) {
        constexpr std::string_view key = "PRETTY_NAME=";
        for (size_t start = 0; start < text.size();) {
            const size_t end = std::min(text.find('\n', start), text.size());
            const std::string_view line = std::string_view(text).substr(start, end - start);
            if (line.starts_with(key))
                system = unquoted(line.substr(key.size()));
            start = end + 1;
        }
    }
    utsname names{};
    const std::string kernel = ::uname(&names) == 0 ? std::string(names.sysname) + " " + names.release : "Linux";
    return system.empty() ? kernel : system + ", " + kernel;
}

} // namespace

const std::filesystem::path& folder()
{
    // Never destroyed: the flush at exit still writes into it after static destructors ran.
    static const std::filesystem::path* const path =
        new std::filesystem::path(platform::paths::logs(platform::paths::kProductName));
    return *path;
}

std::filesystem::path logFile() { return folder() / kLogName; }

BundleInfo mainBundleInfo() { return {QUORIN_SHORT_VERSION, QUORIN_BUNDLE_VERSION, QUORIN_BUNDLE_IDENTIFIER}; }

std::string appVersion(const BundleInfo& info)
{
    const std::string unknown = "?";
    const std::string& shortVersion = info.shortVersion ? *info.shortVersion : unknown;
    const std::string& version = info.version ? *info.version : unknown;
    std::string text = shortVersion + " (";
    if (version != shortVersion)
        text += version + ", ";
    text += (info.identifier ? *info.identifier : unknown) + ")";
    return text;
}

std::string appVersion() { return appVersion(mainBundleInfo()); }

void start()
{
    log("Quorin Pro " + appVersion() + " on " + operatingSystemVersion());
    crash::install(folder());
}

void log(std::string message)
{
    queue().async([message = std::move(message)] { write(message); });
}

std::string problem(std::string text)
{
    log("Error: " + text);
    return text;
}

void setAside(const std::filesystem::path& file, std::string_view because)
{
    std::error_code error;
    if (!std::filesystem::exists(file, error))
        return;
    const std::filesystem::path target =
        file.parent_path() / (file.filename().string() + ".unreadable-" + compactTimestamp(std::time(nullptr)));
    if (const std::optional<std::filesystem::path> kept =
            platform::files::moveToFreeName(file, target, error, kMaxSetAsideNames))
        log("Error: could not read " + file.string() + " (" + std::string(because) + "); kept as " +
            kept->filename().string());
    else
        log("Error: could not read " + file.string() + " nor set it aside (" + error.message() + ")");
}

void flush() { queue().sync(); }

} // namespace Diagnostics
