/*
 * Checks how settings and a data folder move from earlier names of the application to the current
 * one. The settings tests hand migrateDefaults a reader over an in-memory map, so they see both
 * what was copied and which domains were asked for; one test omits the reader and goes through
 * stored files. The folder tests build an old and a new tree in a temporary directory, call
 * migrateFolder and read the outcome from disk. The settings tests point XDG_CONFIG_HOME into a
 * temporary directory before any Defaults object is made.
 */
#include <fstream>
#include <map>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/shell/LegacyMigration.hpp"
#include "tests/support/TempDir.hpp"

namespace {

using platform::Defaults;
using namespace legacy_migration;

// Earlier domains held in memory; records which domains were read.
struct Earlier {
    std::map<std::string, Defaults::Dictionary> domains;
    // In call order and with repeats, so a test can check the order as well as the absence of
    // reads.
    std::vector<std::string> read;

    // The returned function captures this, so the Earlier object must outlive it; domains entered
    // later are still seen by a reader made before.
    DomainReader reader()
    {
        return [this](const std::string& domain) {
            read.push_back(domain);
            const auto found = domains.find(domain);
            return found == domains.end() ? Defaults::Dictionary{} : found->second;
        };
    }
};

struct MigrationTest : testing::Test {
    // Declared before current, so it is destroyed after it.
    testing_support::TempDir config;
    std::unique_ptr<Defaults> current;

    void SetUp() override
    {
        ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        current = std::make_unique<Defaults>("com.quorinpro.app");
    }
};

TEST_F(MigrationTest, OnlyTheProductsIdentifiersReadEarlierDomains)
{
    EXPECT_EQ(legacyDomains("com.quorinpro.app"),
              (std::vector<std::string>{"pro.mirandel.app", "local.mirandel.prototype"}));
    EXPECT_EQ(legacyDomains("com.quorinpro.app.beta"),
              (std::vector<std::string>{"pro.mirandel.dev", "local.mirandel.dev"}));
    EXPECT_EQ(legacyDomains("com.quorinpro.dev"), (std::vector<std::string>{"pro.mirandel.dev", "local.mirandel.dev"}));
    // Neither the empty string, a bare prefix, a foreign name nor another letter case counts as a
    // match.
    for (const char* other : {"", "com.quorinpro", "org.example.app", "com.QUORINPRO.app"}) {
        Earlier earlier;
        // Something to copy is there, so a missing PlayerShare below means that it was not taken.
        earlier.domains["pro.mirandel.app"] = {{"PlayerShare", 0.5}};
        Defaults foreign("org.example.app");
        migrateDefaults(other, foreign, earlier.reader());
        EXPECT_TRUE(earlier.read.empty()) << other;
        EXPECT_FALSE(foreign.value(kMigratedKey)) << other;
        EXPECT_FALSE(foreign.value("PlayerShare")) << other;
    }
}

TEST_F(MigrationTest, FirstDomainWinsKeptKeysStayAndKindsAreKept)
{
    // Takes the key before the migration: 300 has to survive the 350 of the earlier domain.
    current->set("InspectorWidth", 300);
    Earlier earlier;
    earlier.domains["pro.mirandel.app"] = {
        {"PlayerShare", 0.45},
        {"InspectorWidth", 350},
        {"StillsHidden", false},
        {"OpenLUTFolders", Defaults::Array{"Film", "Log"}},
        {"DiagnosticsURL", "https://old.example/api"},
    };
    // PlayerShare is in both domains, so the first one's 0.45 wins over 0.7; ClipsHidden is only
    // in the second and still arrives. Precedence is settled key by key, not by domain.
    earlier.domains["local.mirandel.prototype"] = {{"PlayerShare", 0.7}, {"ClipsHidden", true}};
    migrateDefaults("com.quorinpro.app", *current, earlier.reader());
    EXPECT_EQ(earlier.read, (std::vector<std::string>{"pro.mirandel.app", "local.mirandel.prototype"}));
    EXPECT_EQ(current->doubleValue("PlayerShare"), 0.45);
    EXPECT_EQ(current->integerValue("InspectorWidth"), 300);
    EXPECT_EQ(current->boolValue("StillsHidden"), false);
    EXPECT_EQ(current->boolValue("ClipsHidden"), true);
    EXPECT_EQ(current->arrayValue("OpenLUTFolders"), (Defaults::Array{"Film", "Log"}));
    EXPECT_FALSE(current->value("DiagnosticsURL")) << "the upload destination is never inherited";
    EXPECT_EQ(current->boolValue(kMigratedKey), true);
}

TEST_F(MigrationTest, RunsOnceEvenWhenTheEarlierDomainsChangeOrWereEmpty)
{
    Earlier earlier;
    migrateDefaults("com.quorinpro.app", *current, earlier.reader());
    EXPECT_EQ(current->boolValue(kMigratedKey), true) << "set also when nothing was there";
    // This key would be copied if the second call looked, but the marker stops it before it reads
    // a domain.
    earlier.domains["pro.mirandel.app"] = {{"PlayerShare", 0.3}};
    // Drops the reads of the first call, which did ask for the domains.
    earlier.read.clear();
    migrateDefaults("com.quorinpro.app", *current, earlier.reader());
    EXPECT_TRUE(earlier.read.empty());
    EXPECT_FALSE(current->value("PlayerShare"));
}

TEST_F(MigrationTest, ReadsTheEarlierDomainFilesOfTheDefaultsStore)
{
    Defaults("pro.mirandel.app").set("FlowPanelHidden", true);
    migrateDefaults("com.quorinpro.app", *current);
    EXPECT_EQ(current->boolValue("FlowPanelHidden"), true);
}

// An ofstream makes no folders, so they come first. The stream is a temporary and closes the file
// at the end of the statement, before anything moves it.
void write(const std::filesystem::path& file, const std::string& text)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// A missing file gives an empty string, so a match with non-empty text also shows that the file
// exists.
std::string read(const std::filesystem::path& file)
{
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(LegacyFolder, MovesEveryItemWithoutANamesakeAndRemovesTheEmptiedFolder)
{
    testing_support::TempDir home;
    const auto old = home / "Mirandel";
    const auto now = home / "Quorin Pro";
    write(old / "Projects" / "A.json", "a");
    write(old / "Final Cut" / "plugin.json", "p");
    write(old / ".hidden", "h");
    write(old / ".DS_Store", "d");
    migrateFolder(old, now);
    EXPECT_EQ(read(now / "Projects" / "A.json"), "a");
    EXPECT_EQ(read(now / "Final Cut" / "plugin.json"), "p");
    EXPECT_EQ(read(now / ".hidden"), "h");
    EXPECT_EQ(read(now / ".DS_Store"), "d") << ".DS_Store moves like any other name";
    EXPECT_FALSE(std::filesystem::exists(old));
    struct stat info { };
    ASSERT_EQ(::stat(now.c_str(), &info), 0);
    // The mask leaves the permission bits; 0700 lets only the owner into the new folder.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(LegacyFolder, NamesakesStayInTheOldFolderWhichThenStays)
{
    testing_support::TempDir home;
    const auto old = home / "Mirandel";
    const auto now = home / "Quorin Pro";
    write(old / "LUTs" / "old.cube", "old");
    write(old / "Stills" / "s.json", "s");
    // Both trees now have a LUTs folder. The top-level name decides, so old.cube stays although no
    // file of that name is in the new one.
    write(now / "LUTs" / "new.cube", "new");
    migrateFolder(old, now);
    EXPECT_EQ(read(old / "LUTs" / "old.cube"), "old") << "never merged";
    EXPECT_FALSE(std::filesystem::exists(now / "LUTs" / "old.cube"));
    EXPECT_EQ(read(now / "LUTs" / "new.cube"), "new") << "never overwritten";
    EXPECT_EQ(read(now / "Stills" / "s.json"), "s");
    migrateFolder(old, now);
    EXPECT_TRUE(std::filesystem::exists(old / "LUTs" / "old.cube")) << "a later launch moves nothing more of it";
}

TEST(LegacyFolder, AnOldFolderHoldingOnlyADSStoreThatCannotMoveIsRemoved)
{
    testing_support::TempDir home;
    const auto old = home / "Mirandel";
    const auto now = home / "Quorin Pro";
    // The one namesake that does not keep the old folder alive: it is dropped and the new file
    // keeps its content.
    write(old / ".DS_Store", "old");
    write(now / ".DS_Store", "new");
    migrateFolder(old, now);
    EXPECT_FALSE(std::filesystem::exists(old));
    EXPECT_EQ(read(now / ".DS_Store"), "new");

    // The call above removed the folder, so it is made again, this time without entries.
    std::filesystem::create_directories(old);
    migrateFolder(old, now);
    EXPECT_FALSE(std::filesystem::exists(old)) << "an empty old folder goes too";
}

TEST(LegacyFolder, WithoutAnOldFolderNothingIsCreated)
{
    testing_support::TempDir home;
    migrateFolder(home / "Mirandel", home / "Quorin Pro");
    EXPECT_FALSE(std::filesystem::exists(home / "Quorin Pro"));
}

} // namespace
