/*
 * Checks the removal of an installation, the test whether a program can be trusted, and a few
 * texts. The uninstall tests lay out a prefix and a home in a temporary directory, copy the script
 * named by UNINSTALL_SCRIPT into the prefix, run one of its parts and look at which files remain.
 * Environment variables direct the user's folders into that home. The trust test goes through its
 * table of changes only when run as root.
 */
#include <fstream>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/shell/AboutText.hpp"
#include "app/shell/RootOwned.hpp"
#include "app/shell/Uninstall.hpp"
#include "tests/support/TempDir.hpp"

namespace {

namespace fs = std::filesystem;

// Whether the file exists is what counts, not its content. Its folders are made first because an
// ofstream creates none.
void touch(const fs::path& file)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
}

// An installed prefix and a user's folders, with a file of someone else beside each of ours.
struct UninstallScript : testing::Test {
    // Must stay the first member: the paths and variables below are initialised from it, in the
    // order of declaration.
    testing_support::TempDir root;
    fs::path prefix = root / "prefix";
    fs::path home = root / "home";
    testing_support::ScopedEnv homeEnv{"HOME", home.string()};
    testing_support::ScopedEnv dataEnv{"XDG_DATA_HOME", (home / "data").string()};
    testing_support::ScopedEnv configEnv{"XDG_CONFIG_HOME", (home / "config").string()};
    testing_support::ScopedEnv stateEnv{"XDG_STATE_HOME", (home / "state").string()};
    // Its place matters: the system part is started without naming a prefix, so the script can
    // find this tree only from where it lies itself.
    fs::path script = prefix / "share" / "quorin-pro" / "uninstall.sh";

    // The system part has to remove each of these, the user part none.
    const std::vector<fs::path> ours{prefix / "bin" / "quorin-pro",
                                     prefix / "bin" / "quorin-pro-cst",
                                     prefix / "share" / "applications" / "quorin-pro.desktop",
                                     prefix / "share" / "icons" / "hicolor" / "scalable" / "apps" / "quorin-pro.svg",
                                     prefix / "share" / "quorin-pro" / "QuorinPro.cl",
                                     prefix / "share" / "Quorin Pro" / "Plugins" / "com.quorinpro.fxplug.service.json",
                                     prefix / "lib" / "quorin-pro" / "libQuorinProService.so",
                                     prefix / "libexec" / "quorin-pro" / "quorin-pro-uninstall-helper"};
    // Removed by the user part even when the data is to be kept.
    const std::vector<fs::path> usersOwn{home / "data" / "FxPlug" / "Plugins" / "com.quorinpro.fxplug.service.json",
                                         home / "config" / "com.quorinpro.app.json",
                                         home / "state" / "Quorin Pro" / "Logs" / "Quorin Pro.log"};
    // Goes only when the second argument of runUserPart is true.
    const fs::path usersData = home / "data" / "Quorin Pro" / "Projects" / "Edit.json";
    // Neighbours in the same folders as the files above; they reveal a removal that takes a whole
    // shared folder or matches too many names.
    const std::vector<fs::path> others{
        prefix / "bin" / "other-program", prefix / "share" / "applications" / "other.desktop",
        home / "data" / "FxPlug" / "Plugins" / "com.other.service.json", home / "config" / "com.other.app.json"};

    void SetUp() override
    {
        for (const auto& group : {ours, usersOwn, others})
            for (const fs::path& file : group)
                touch(file);
        touch(usersData);
        // Has to follow the loop, since copy_file makes no folders; one of ours lies in the
        // script's folder and has created it.
        fs::copy_file(UNINSTALL_SCRIPT, script);
    }

    static bool present(const fs::path& file) { return fs::exists(file); }
};

} // namespace

TEST_F(UninstallScript, TheUserPartRemovesTheUsersRecordsAndSettingsAndOnlyOnRequestTheData)
{
    ASSERT_TRUE(Uninstall::runUserPart(script, false));
    for (const fs::path& file : usersOwn)
        EXPECT_FALSE(present(file)) << file;
    EXPECT_TRUE(present(usersData)) << "kept without --data";
    for (const fs::path& file : ours)
        EXPECT_TRUE(present(file)) << "the install stays for the administrator part: " << file;
    // The records and settings are already gone by now, so missing files must not make this part
    // fail.
    ASSERT_TRUE(Uninstall::runUserPart(script, true));
    // Two levels up from the project file is the application's whole data folder, not just
    // Projects.
    EXPECT_FALSE(present(usersData.parent_path().parent_path()));
    for (const fs::path& file : others)
        EXPECT_TRUE(present(file)) << file;
}

TEST_F(UninstallScript, TheSystemPartRemovesWhatTheInstallPutUnderThePrefix)
{
    // Started through sh, so the copy needs no execute permission; the quotes hold a path with
    // spaces together.
    const int status = std::system(("/bin/sh '" + script.string() + "' --system").c_str());
    EXPECT_EQ(status, 0);
    for (const fs::path& file : ours)
        EXPECT_FALSE(present(file)) << file;
    for (const fs::path& file : others)
        EXPECT_TRUE(present(file)) << file;
    for (const fs::path& file : usersOwn)
        EXPECT_TRUE(present(file)) << "the user's part is the user's: " << file;
    EXPECT_NE(std::system(("/bin/sh '" + (prefix / "x.sh").string() + "' --wrong 2>/dev/null").c_str()), 0);
}

TEST(RootOwned, OnlyFilesRootAloneCouldHaveChanged)
{
    testing_support::TempDir root;
    const fs::path folder = root / "libexec";
    const fs::path helper = folder / "helper";
    touch(helper);
    ::chmod(folder.c_str(), 0755);
    ::chmod(helper.c_str(), 0755);
    // Receives the reason for a refusal, which is compared by a fragment of its text.
    std::string why;
    // Giving files to another user, and having files of root to begin with, takes root. Without it
    // the refusal by owner is all that can be checked, and the test ends early.
    if (::geteuid() != 0) {
        // Files the test makes are its user's: never trusted.
        EXPECT_FALSE(RootOwned::trusted(helper, why));
        EXPECT_NE(why.find("not owned by root"), std::string::npos) << why;
        return;
    }
    ::chmod(root.path().c_str(), 0755);
    EXPECT_TRUE(RootOwned::trusted(helper, why)) << why;
    // A change that must cost the helper its trust, with a fragment of the reason expected for it.
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* reason;
    };
    // The changes are functions, so each happens in its own turn of the loop and not while the
    // table is built. Write permission for the group (0775) is reported in the same words as for
    // everyone (0757).
    const std::vector<Case> cases{
        {"writable by others", [&] { ::chmod(helper.c_str(), 0757); }, "writable by others"},
        {"writable by its group", [&] { ::chmod(helper.c_str(), 0775); }, "writable by others"},
        {"folder writable by others", [&] { ::chmod(folder.c_str(), 0777); }, "writable by others"},
        {"owned by a user", [&] { EXPECT_EQ(::chown(helper.c_str(), 1000, 1000), 0); }, "not owned by root"},
        {"folder owned by a user", [&] { EXPECT_EQ(::chown(folder.c_str(), 1000, 1000), 0); }, "not owned by root"},
    };
    for (const Case& c : cases) {
        c.change();
        EXPECT_FALSE(RootOwned::trusted(helper, why)) << c.what;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
        ::chmod(helper.c_str(), 0755);
        ::chmod(folder.c_str(), 0755);
        // Owner and mode of both file and folder are put back whichever was changed, so that the
        // cases do not add up.
        EXPECT_EQ(::chown(helper.c_str(), 0, 0), 0);
        EXPECT_EQ(::chown(folder.c_str(), 0, 0), 0);
        // Stops the test if the reset failed, as the next refusal would then prove nothing.
        ASSERT_TRUE(RootOwned::trusted(helper, why)) << why;
    }
    // A link is judged by what it points at, and where that lies.
    const fs::path user = root / "home";
    fs::create_directories(user);
    ::chmod(user.c_str(), 0777);
    fs::create_symlink(helper, user / "link");
    EXPECT_TRUE(RootOwned::trusted(user / "link", why)) << why;
    // Owned by root like the link's target, but the copy itself lies in a folder anyone can write
    // to, and that is enough to refuse it.
    fs::copy_file(helper, user / "copy");
    EXPECT_FALSE(RootOwned::trusted(user / "copy", why));
    EXPECT_FALSE(RootOwned::trusted(root / "missing", why));
    EXPECT_FALSE(RootOwned::trusted(folder, why)) << "a folder is not a program";
}

TEST(AboutText, VersionsAndLinks)
{
    // Only the first letter is raised; a version starting with a digit stays as it is, and an
    // empty one shows a question mark.
    EXPECT_EQ(AboutText::displayedVersion("beta 2"), "Beta 2");
    EXPECT_EQ(AboutText::displayedVersion("1.4"), "1.4");
    EXPECT_EQ(AboutText::displayedVersion(""), "?");
    EXPECT_EQ(AboutText::website().scheme(), "https");
    EXPECT_EQ(AboutText::documentation().scheme(), "https");
    EXPECT_EQ(AboutText::documentation().path(), "/docs/");
    EXPECT_EQ(AboutText::documentation().host(), AboutText::website().host());
}
