// The plug-in service installed as a user installs it: the registration watchdog finds it, and a
// host renders a full-HD frame from the installed files alone, with the build and source trees
// hidden in a mount namespace of the test's own.

#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/shell/RegistrationWatchdog.hpp"
#include "platform/fxplug/PluginRegistry.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/support/TempDir.hpp"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;
namespace registry = platform::fxplug::plugin_registry;

// A log input that reads its curve from CameraProfiles.plist, at 1920 x 1080.
const std::vector<std::string> kRender{"render",
                                       "--effect",
                                       "Quorin Pro CST",
                                       "--set",
                                       "Input Gamma=ARRI LogC3 (EI 800)",
                                       "--set",
                                       "Input Color Space=ARRI Wide Gamut 3",
                                       "--size",
                                       "1920x1080"};

std::vector<std::string> with(std::vector<std::string> head, const std::vector<std::string>& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// The sanitizers' options of this test with the suppression files they name copied into `folder`:
// the host it runs sees neither the build tree nor the source tree where they lie.
Environment sanitizerOptionsIn(const fs::path& folder)
{
    Environment options;
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"}) {
        const char* value = std::getenv(name);
        if (!value)
            continue;
        std::string text = value;
        const std::string key = "suppressions=";
        if (const size_t at = text.find(key); at != std::string::npos) {
            const size_t start = at + key.size();
            const size_t end = std::min(text.find(':', start), text.size());
            const fs::path file = text.substr(start, end - start);
            const fs::path copy = folder / file.filename();
            fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
            text.replace(start, end - start, copy.string());
        }
        options.emplace_back(name, text);
    }
    return options;
}

// Folders of the test's own, outside the build tree.
struct Install {
    TempDir root;
    fs::path prefix = root / "prefix";
    fs::path home = root / "home";
    fs::path library = prefix / "lib" / "quorin-pro" / "libQuorinProService.so";

    Environment environment() const
    {
        Environment variables{{"HOME", home.string()},
                              {"XDG_CONFIG_HOME", (home / "config").string()},
                              {"XDG_DATA_HOME", (home / "data").string()},
                              {"XDG_STATE_HOME", (home / "state").string()},
                              {"XDG_CACHE_HOME", (home / "cache").string()},
                              {"QUORIN_RESOURCES", ""},
                              {"QT_QPA_PLATFORM", "offscreen"}};
        for (auto& option : sanitizerOptionsIn(root.path()))
            variables.push_back(std::move(option));
        return variables;
    }
};

// In a mount namespace in which the build and source trees are empty folders: registers the
// library with the host, then renders with it as the registry names it.
ChildStatus registerAndRenderWithoutTheBuild(const fs::path& host, const fs::path& library,
                                             const std::vector<std::string>& render, const Environment& environment)
{
    const std::string script = "set -e; for tree in \"$0\" \"$1\"; do [ ! -d \"$tree\" ] || mount -t tmpfs none "
                               "\"$tree\"; done; [ ! -e \"$0/CMakeCache.txt\" ]; host=$2; library=$3; shift 3; "
                               "\"$host\" register --library \"$library\" --name 'Quorin Pro'; exec \"$host\" \"$@\"";
    std::vector<std::string> arguments = {"--mount", "--propagation", "private"};
    if (::geteuid() != 0)
        arguments.insert(arguments.begin(), "--map-root-user");
    arguments = with(arguments,
                     {"/bin/sh", "-c", script, QUORIN_BUILD_DIR, QUORIN_SOURCE_DIR, host.string(), library.string()});
    return runChild("/usr/bin/unshare", with(arguments, render), environment);
}

} // namespace

TEST(InstalledService, TheWatchdogFindsItAndItRendersFromItsInstalledFilesAlone)
{
    Install install;
    const ChildStatus installed =
        runChild(QUORIN_CMAKE, {"--install", QUORIN_BUILD_DIR, "--prefix", install.prefix.string()});
    ASSERT_TRUE(installed.exited && installed.exitCode == 0);

    // The record under the system support folder names the installed library.
    const auto record = RegistrationWatchdog::installedService(install.prefix / "share" / "Quorin Pro");
    ASSERT_TRUE(record) << "no plug-in record the watchdog accepts";
    EXPECT_EQ(record->library, install.library);
    for (const char* resource :
         {"QuorinPro.cl", "Logo.svg", "CameraProfiles.plist", "SaturationCompression65.bin", "ContrastShapes.bin"})
        EXPECT_TRUE(fs::exists(install.prefix / "share" / "quorin-pro" / resource)) << resource;

    // The host as a user runs it, from a folder of its own.
    const fs::path host = install.root / "fxhost";
    fs::copy_file(FXHOST_PROGRAM, host);
    const fs::path rendered = install.root / "installed.png";
    const ChildStatus run = registerAndRenderWithoutTheBuild(
        host, install.library, with(kRender, {"--output", rendered.string()}), install.environment());
    ASSERT_TRUE(run.exited);
    ASSERT_EQ(run.exitCode, 0) << "the installed service did not render with the build out of reach";

    // The host registered the installed library under the installed record's identity.
    const auto registered = registry::read(install.home / "data" / "FxPlug" / "Plugins" /
                                           (std::string(RegistrationWatchdog::kServiceIdentifier) + ".json"));
    EXPECT_EQ(registered, *record);

    // The picture the build tree's service renders, with the build's resources.
    const fs::path expected = install.root / "expected.png";
    const ChildStatus reference =
        runChild(FXHOST_PROGRAM, with(kRender, {"--library", QUORIN_SERVICE_LIBRARY, "--output", expected.string()}));
    ASSERT_TRUE(reference.exited && reference.exitCode == 0);
    const QImage fromInstall(QString::fromStdString(rendered.string()));
    const QImage fromBuild(QString::fromStdString(expected.string()));
    ASSERT_EQ(fromInstall.size(), QSize(1920, 1080));
    EXPECT_TRUE(fromInstall == fromBuild) << "the installed service renders what the built one does";
    EXPECT_NE(fromInstall.pixelColor(100, 540), fromInstall.pixelColor(1800, 540)) << "a graded ramp, not a blank";
}
