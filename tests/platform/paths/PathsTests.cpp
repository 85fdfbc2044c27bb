/*
 * Checks how folders are derived from environment variables, the user database and the place of
 * the running program, and how private folders are created. The path tests set the variables
 * through ScopedEnv and compare the result with a path written out by hand. As the environment and
 * the umask belong to the whole process, each change has to be undone before another test looks.
 * The PrivateFolder tests work on real folders and read the permission bits back with stat.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/paths/Paths.hpp"
#include "tests/support/TempDir.hpp"

namespace {

using platform::paths::kProductName;
using testing_support::ScopedEnv;
using testing_support::TempDir;
namespace fs = std::filesystem;

// The mask keeps the set-id and sticky bits as well, so a folder with one of them does not pass as
// 0700. If stat fails, the expectation is recorded and the zeroed struct gives 0.
mode_t permissions(const fs::path& path)
{
    struct stat info { };
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Sets every variable the paths read, so no test sees the ctest-wide values.
struct Home {
    // Must stay the first member: the HOME guard below reads its path when it is constructed.
    // Members are destroyed in reverse, so the guards end before the folder does.
    TempDir dir;
    ScopedEnv home{"HOME", dir.path().string()};
    // The XDG variables are set to empty, which the paths treat like unset; a test that needs a
    // value puts another guard over this one.
    ScopedEnv data{"XDG_DATA_HOME", ""};
    ScopedEnv config{"XDG_CONFIG_HOME", ""};
    ScopedEnv state{"XDG_STATE_HOME", ""};
    ScopedEnv cache{"XDG_CACHE_HOME", ""};
};

TEST(Paths, XdgFoldersFollowTheirVariablesAndOtherwiseTheirDefaults)
{
    const Home h;
    struct Case {
        const char* variable;
        // dataHome also has an overload that takes a home folder. This pointer type picks the one
        // without arguments.
        fs::path (*folder)();
        const char* fallback;
    };
    const Case cases[] = {
        {"XDG_DATA_HOME", platform::paths::dataHome, ".local/share"},
        {"XDG_CONFIG_HOME", platform::paths::configHome, ".config"},
        {"XDG_STATE_HOME", platform::paths::stateHome, ".local/state"},
        {"XDG_CACHE_HOME", platform::paths::cacheHome, ".cache"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable);
        EXPECT_EQ(c.folder(), h.dir.path() / c.fallback); // empty: ignored
        {
            const ScopedEnv absolute(c.variable, "/somewhere/else");
            EXPECT_EQ(c.folder(), "/somewhere/else");
        }
        {
            // The XDG rules say a relative value is invalid and must be ignored.
            const ScopedEnv relative(c.variable, "relative/folder");
            EXPECT_EQ(c.folder(), h.dir.path() / c.fallback);
        }
        ::unsetenv(c.variable);
        // Not set at all is a case of its own, since getenv then returns null and not an empty
        // string.
        EXPECT_EQ(c.folder(), h.dir.path() / c.fallback);
    }
}

TEST(Paths, TheDataFolderOfAnyHomeFollowsTheOneRule)
{
    const Home h;
    // The argument takes the place of HOME, which points to the temporary folder here.
    EXPECT_EQ(platform::paths::dataHome("/home/editor"), "/home/editor/.local/share");
    const ScopedEnv moved("XDG_DATA_HOME", "/moved/data");
    // An absolute XDG_DATA_HOME wins even over a home folder the caller names.
    EXPECT_EQ(platform::paths::dataHome("/home/editor"), "/moved/data");
    EXPECT_EQ(platform::paths::dataHome(), "/moved/data");
}

TEST(Paths, HomeFallsBackToTheUserDatabase)
{
    const ScopedEnv home("HOME", "/home/someone");
    EXPECT_EQ(platform::paths::home(), "/home/someone");
    ::unsetenv("HOME");
    // The user database differs from machine to machine, so the test can ask no more than a usable
    // absolute path.
    EXPECT_FALSE(platform::paths::home().empty());
    EXPECT_TRUE(platform::paths::home().is_absolute());
}

TEST(Paths, LibraryFoldersMapOntoXdgPlaces)
{
    const Home h;
    // These guards cover the empty values set by Home and, being declared later, are undone first.
    const ScopedEnv data("XDG_DATA_HOME", "/data");
    const ScopedEnv state("XDG_STATE_HOME", "/state");
    struct Case {
        const char* relative;
        fs::path expected;
    };
    // Application Support becomes the data folder. For logs the order of the parts changes too:
    // Library/Logs/Quorin Pro becomes /state, then Quorin Pro, then Logs, and what follows is
    // appended. Paths under neither prefix, even Library/Preferences, stay below the home folder
    // as they are.
    const Case cases[] = {
        {"Library/Application Support/Quorin Pro", "/data/Quorin Pro"},
        {"Library/Application Support/Quorin Pro/Projects", "/data/Quorin Pro/Projects"},
        {"Library/Logs/Quorin Pro", "/state/Quorin Pro/Logs"},
        {"Library/Logs/Quorin Pro/Quorin Pro.log", "/state/Quorin Pro/Logs/Quorin Pro.log"},
        {"Documents/a.txt", h.dir.path() / "Documents/a.txt"},
        {"Library/Preferences", h.dir.path() / "Library/Preferences"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::paths::fromHomeRelative(c.relative), c.expected) << c.relative;
    EXPECT_EQ(platform::paths::applicationSupport("X"), "/data/X");
    EXPECT_EQ(platform::paths::logs("X"), "/state/X/Logs");
    EXPECT_EQ(platform::paths::productSupport(), fs::path("/data") / kProductName);
}

TEST(Paths, ResourcesAndSystemSupportHonourTheirOverrides)
{
    {
        const ScopedEnv resources("QUORIN_RESOURCES", "/opt/resources");
        const ScopedEnv system("QUORIN_SYSTEM_SUPPORT", "/opt/system");
        EXPECT_EQ(platform::paths::resources(), "/opt/resources");
        EXPECT_EQ(platform::paths::resource("Logo.svg"), "/opt/resources/Logo.svg");
        EXPECT_EQ(platform::paths::systemSupport(), "/opt/system");
    }
    // An empty override counts as none, so the folders are worked out from the program's place
    // from here on.
    const ScopedEnv resources("QUORIN_RESOURCES", "");
    const ScopedEnv system("QUORIN_SYSTEM_SUPPORT", "");
    // The prefix is the parent of the program's folder: a program in /opt/q/bin would have
    // /opt/q/share as the base of its system support.
    const fs::path prefix = platform::paths::executableFolder().parent_path();
    EXPECT_EQ(platform::paths::systemSupport(), prefix / "share" / kProductName);
    // Not installed: the build tree's resources.
    EXPECT_NE(platform::paths::resources(), "");
    EXPECT_NE(platform::paths::resources(), prefix / "share" / "quorin-pro");
}

TEST(Paths, ExecutableAndModuleFolderAreTheTestProgramsOwn)
{
    // The name of the test program is fixed here; renaming the build target breaks this check.
    EXPECT_TRUE(fs::exists(platform::paths::executableFolder() / "platform_paths_tests"));
    EXPECT_EQ(platform::paths::moduleFolder(), platform::paths::executableFolder()) << "linked into the program";
}

TEST(Paths, TheInstallPrefixOfAModuleFolder)
{
    // One level is removed in general, but two when the parent is "lib": /opt/q/lib/quorin-pro
    // gives /opt/q. "share" gets no such treatment, so /opt/q/share/quorin-pro gives /opt/q/share.
    const std::pair<fs::path, fs::path> cases[] = {
        {"/usr/bin", "/usr"},
        {"/opt/q/lib/quorin-pro", "/opt/q"},
        {"/opt/q/lib", "/opt/q"},
        {"/opt/q/share/quorin-pro", "/opt/q/share"},
        {"/home/dev/build/plugin", "/home/dev/build"},
    };
    for (const auto& [folder, prefix] : cases)
        EXPECT_EQ(platform::paths::installPrefix(folder), prefix) << folder;
}

TEST(PrivateFolder, EveryFolderItCreatesHasMode0700WhateverTheUmask)
{
    const TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    // The mask 0277 is the hard one: a plain mkdir with 0700 would give 0500, and an ordinary user
    // could not create the next level inside. The mode therefore has to be right before going
    // deeper.
    for (const mode_t mask : {mode_t(0022), mode_t(0077), mode_t(0277)}) {
        SCOPED_TRACE(mask);
        const mode_t old = ::umask(mask);
        // A new top folder for each mask, so that all three levels are really created in that
        // round. The number is decimal: 0022 gives "top18".
        const fs::path top = dir / ("top" + std::to_string(mask));
        std::error_code error;
        const bool made = platform::paths::createPrivateFolder(top / "middle" / "leaf", error);
        ::umask(old);
        ASSERT_TRUE(made) << error.message();
        EXPECT_EQ(permissions(top), 0700u);
        EXPECT_EQ(permissions(top / "middle"), 0700u);
        EXPECT_EQ(permissions(top / "middle" / "leaf"), 0700u);
    }
    // The existing parent was set to 0755 above and must not be tightened along with the new
    // folders.
    EXPECT_EQ(permissions(dir.path()), 0755u) << "an existing folder keeps its mode";
}

TEST(PrivateFolder, ExistingFolderIsFineAndAFileInTheWayIsAnError)
{
    const TempDir dir;
    std::error_code error;
    EXPECT_TRUE(platform::paths::createPrivateFolder(dir.path(), error));
    EXPECT_FALSE(error);

    {
        std::ofstream(dir / "file") << "x";
    }
    // The file stands where the folder itself should be; in the next call it stands where a parent
    // should be.
    EXPECT_FALSE(platform::paths::createPrivateFolder(dir / "file", error));
    EXPECT_TRUE(error);
    EXPECT_FALSE(platform::paths::createPrivateFolder(dir / "file" / "below", error));
    EXPECT_TRUE(error);
}

} // namespace
