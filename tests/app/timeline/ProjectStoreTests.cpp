/*
 * Checks saving and loading of project files in a data folder inside a temporary home.
 * ProjectStore::save writes a linked project under a name taken from its timeline and records the
 * path under LastProjectFile, which ProjectStore::last follows later. Files that do not parse are
 * renamed aside, never overwritten, and the tests look for the ".unreadable-" mark in the folder
 * to see it. The other tests cover clashing names, failed writes, paths that must be left alone
 * and files changed between calls.
 */
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "app/shell/Diagnostics.hpp"
#include "app/timeline/ProjectStore.hpp"
#include "platform/defaults/Defaults.hpp"
#include "tests/support/TempDir.hpp"

namespace {

namespace fs = std::filesystem;
using platform::Defaults;

struct ProjectStoreTest : testing::Test {
    testing_support::TempDir home;

    // The variables are set before each test body, so the store's folder and the defaults resolve
    // inside this test's home.
    void SetUp() override
    {
        ::setenv("HOME", home.path().c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    }
};

// Gives the demonstration project, which save() skips as it stands, a timeline name and a start
// for its first clip, and that is enough for it to be written.
Project linked(const std::optional<std::string>& timeline)
{
    Project project = Project::demonstration();
    project.timelineName = timeline;
    project.clips[0].timelineStart = 0.0;
    return project;
}

TEST_F(ProjectStoreTest, FileNamesFollowTheTimelineName)
{
    // Nothing is saved in this test, so no name is taken and no number is added.
    const struct {
        std::optional<std::string> timeline;
        const char* file;
    } cases[] = {{"A/B:C\\D", "A-B-C-D.json"},
                 {std::nullopt, "Untitled.json"},
                 {"", "Untitled.json"},
                 {"Day 1 · Grade", "Day 1 · Grade.json"}};
    for (const auto& c : cases)
        EXPECT_EQ(ProjectStore::url(c.timeline), ProjectStore::folder() / c.file);
    EXPECT_EQ(ProjectStore::folder(), home / "data" / "Quorin Pro" / "Projects");
}

TEST_F(ProjectStoreTest, OnlyLinkedProjectsAreWrittenAndTheLastFileIsRemembered)
{
    // The key is removed first, so that its absence below shows that the skipped save did not set
    // it. The folder is not created either.
    Defaults::standard().remove("LastProjectFile");
    ProjectStore::save(Project::demonstration());
    EXPECT_FALSE(fs::exists(ProjectStore::folder()));
    EXPECT_FALSE(Defaults::standard().value("LastProjectFile"));

    Project effect = Project::demonstration();
    // An instance on one clip is link enough; no clip is given a timeline start here.
    effect.clips[1].finalCutInstance = "9B2F0B0C-3C1D-4B8E-9D7A-1E2F3A4B5C6D";
    effect.timelineName = "Effect";
    ProjectStore::save(effect);
    EXPECT_TRUE(fs::exists(ProjectStore::url("Effect")));

    const Project project = linked("Night");
    ProjectStore::save(project);
    EXPECT_EQ(Defaults::standard().stringValue("LastProjectFile"), ProjectStore::url("Night").string());
    // No name is passed: last() finds the file through the remembered path alone.
    const std::optional<Project> last = ProjectStore::last();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->timelineName, "Night");
    EXPECT_EQ(last->clips.size(), project.clips.size());
    EXPECT_EQ(last->clips[0].id, project.clips[0].id);
}

TEST_F(ProjectStoreTest, AnUnreadableFileIsSetAsideAndReadsAsNone)
{
    fs::create_directories(ProjectStore::folder());
    const fs::path file = ProjectStore::url("Broken");
    std::ofstream(file) << "{ not json";
    // The failed load also renames the file, so the plain name is free afterwards. A file that
    // does not exist gives the same empty result.
    EXPECT_FALSE(ProjectStore::load("Broken"));
    EXPECT_FALSE(fs::exists(file));
    bool setAside = false;
    for (const auto& entry : fs::directory_iterator(ProjectStore::folder()))
        setAside = setAside || entry.path().filename().string().starts_with("Broken.json.unreadable-");
    EXPECT_TRUE(setAside);
    EXPECT_FALSE(ProjectStore::load("Missing"));
}

TEST_F(ProjectStoreTest, AFailedWriteStillNamesTheFileAsTheLast)
{
    // A folder in the file's place makes the write fail whatever the permissions are. The path is
    // remembered all the same, and last() then reads nothing from it.
    fs::create_directories(ProjectStore::url("Blocked"));
    ProjectStore::save(linked("Blocked"));
    EXPECT_EQ(Defaults::standard().stringValue("LastProjectFile"), ProjectStore::url("Blocked").string());
    EXPECT_FALSE(ProjectStore::last()) << "a folder is no project";
    Diagnostics::flush();
}

TEST_F(ProjectStoreTest, TimelinesOfOneFileNameKeepFilesOfTheirOwn)
{
    // The four names share the stem A-B and are numbered in the order saved, so the timeline
    // really called A-B comes last and gets "A-B 4.json".
    const char* names[] = {"A/B", "A:B", "A\\B", "A-B"};
    std::vector<Uuid> ids;
    for (const char* name : names) {
        Project project = linked(name);
        ids.push_back(project.clips[0].id);
        ProjectStore::save(project);
    }
    EXPECT_TRUE(fs::exists(ProjectStore::folder() / "A-B.json"));
    EXPECT_TRUE(fs::exists(ProjectStore::folder() / "A-B 4.json"));
    for (size_t i = 0; i < ids.size(); ++i) {
        // Loading goes by the name stored in each file, not by the stem, so each timeline gets
        // back its own clips.
        const std::optional<Project> loaded = ProjectStore::load(names[i]);
        ASSERT_TRUE(loaded) << names[i];
        EXPECT_EQ(loaded->timelineName, names[i]);
        EXPECT_EQ(loaded->clips[0].id, ids[i]);
    }
}

TEST_F(ProjectStoreTest, SavingOverAnUnreadableFileSetsItAsideFirst)
{
    fs::create_directories(ProjectStore::folder());
    const fs::path file = ProjectStore::folder() / "Kept.json";
    std::ofstream(file) << "{ half a project";
    // The save has to move the broken text away before it writes to the same name. Loading then
    // proves that the new file is whole, and the count below that exactly one old file was kept.
    ProjectStore::save(linked("Kept"));
    ASSERT_TRUE(ProjectStore::load("Kept"));
    int setAside = 0;
    for (const auto& entry : fs::directory_iterator(ProjectStore::folder()))
        setAside += entry.path().filename().string().starts_with("Kept.json.unreadable-");
    EXPECT_EQ(setAside, 1);
    Diagnostics::flush();
}

TEST_F(ProjectStoreTest, OnlyOurOwnProjectFilesAreEverSetAside)
{
    fs::create_directories(ProjectStore::folder());
    fs::create_directories(home / "Documents" / "Folder");
    std::ofstream(home / "Documents" / "notes.txt") << "not a project";
    fs::create_directories(ProjectStore::folder() / "Inside.json");
    // A plain open of a pipe for reading waits for a writer, so a store that opened it that way
    // would hang here.
    ASSERT_EQ(::mkfifo((ProjectStore::folder() / "Pipe.json").c_str(), 0600), 0);
    // The link lies in the projects folder under a .json name but leads to a file outside it.
    fs::create_symlink(home / "Documents" / "notes.txt", ProjectStore::folder() / "Link.json");
    // Each target breaks one condition: it is outside the folder, is no regular file, or only
    // seems to be inside. The path with three ".." climbs from Projects through Quorin Pro and
    // data to the home, and so reaches notes.txt although it begins with the store's folder.
    const fs::path targets[] = {home / "Documents" / "notes.txt",
                                home / "Documents" / "Folder",
                                ProjectStore::folder() / "Inside.json",
                                ProjectStore::folder() / "Pipe.json",
                                ProjectStore::folder() / "Link.json",
                                ProjectStore::folder() / ".." / ".." / ".." / "Documents" / "notes.txt",
                                "/dev/null"};
    for (const fs::path& target : targets) {
        Defaults::standard().set("LastProjectFile", target.string());
        EXPECT_FALSE(ProjectStore::last()) << target;
        // symlink_status does not follow links, so for Link.json this checks the link itself and
        // not the file it leads to.
        EXPECT_TRUE(fs::exists(fs::symlink_status(target))) << target << " keeps its name";
    }
    // The existence checks would miss a copy set aside under a new name, so both folders are
    // searched for the mark as well.
    for (const fs::path& folder : {home / "Documents", ProjectStore::folder()})
        for (const auto& entry : fs::directory_iterator(folder))
            EXPECT_EQ(entry.path().string().find(".unreadable-"), std::string::npos) << entry.path();
    EXPECT_TRUE(fs::is_symlink(ProjectStore::folder() / "Link.json"));
    Diagnostics::flush();
}

// The store does not read again a file it wrote or read, but a file changed since is read afresh:
// for the timeline it holds and for whether it reads at all.
TEST_F(ProjectStoreTest, AFileChangedSinceTheStoreKnewItIsReadAgain)
{
    ProjectStore::save(linked("Kept"));
    const fs::path file = ProjectStore::url("Kept");
    // The file is changed without the store, which has just written it. If the next save relied on
    // what it knew, it would write over this text instead of setting it aside.
    std::ofstream(file) << "{ half a project";
    ProjectStore::save(linked("Kept"));
    int setAside = 0;
    for (const auto& entry : fs::directory_iterator(ProjectStore::folder()))
        setAside += entry.path().filename().string().starts_with("Kept.json.unreadable-");
    EXPECT_EQ(setAside, 1) << "the broken file is kept aside, not written over";
    ASSERT_TRUE(ProjectStore::load("Kept"));

    // Another timeline's project put in the file's place: "Kept" passes over it.
    linked("Other").write(file);
    // The load above had just found Kept.json to belong to "Kept". Now it holds "Other", so the
    // name has to move on to number 2.
    EXPECT_EQ(ProjectStore::url("Kept"), ProjectStore::folder() / "Kept 2.json");
    Diagnostics::flush();
}

} // namespace
