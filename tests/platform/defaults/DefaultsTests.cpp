/*
 * Tests the defaults store against real files. The fixture points XDG_CONFIG_HOME at a temporary
 * folder, so each test starts without a domain file. Many tests write through one Defaults object
 * and read through a fresh one, which shows that the value reached the file. Others plant a
 * damaged, foreign or irregular file first and check both what is read and what a later write does
 * to it. The last ones run the helper program in the same folder, to check that values and
 * concurrent writes hold across processes.
 */
#include <fstream>
#include <thread>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/defaults/Defaults.hpp"
#include "tests/platform/defaults/DefaultsSamples.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/support/HostileFiles.hpp"
#include "tests/support/TempDir.hpp"

namespace {

using platform::Defaults;
using testing_support::readFile;
using testing_support::runChild;
using testing_support::ScopedEnv;
using testing_support::startChild;
using testing_support::TempDir;
using testing_support::waitChild;
namespace fs = std::filesystem;

constexpr const char* kDomain = "com.quorinpro.tests";

// Each test keeps its defaults in a configuration folder of its own.
struct DefaultsTest : testing::Test {
    // The folder must be declared before config, whose initialiser builds its path from it.
    TempDir dir;
    ScopedEnv config{"XDG_CONFIG_HOME", (dir / "config").string()};
    fs::path file() const { return dir / "config" / (std::string(kDomain) + ".json"); }
    // Child processes are given the same folder as this one, so both sides work on one domain
    // file.
    testing_support::Environment environment() const { return {{"XDG_CONFIG_HOME", (dir / "config").string()}}; }
};

// Which typed read answers for a stored value: exactly one of them, that of its kind.
TEST_F(DefaultsTest, TypedReadsAnswerOnlyForTheirOwnKind)
{
    Defaults defaults(kDomain);
    // Each key is also the name of its kind. The values are false, zero or empty on purpose: a
    // read that took such a value for a missing one would fail here.
    const std::pair<const char*, Defaults::Value> stored[] = {
        {"bool", false},
        {"integer", 0},
        {"double", 0.0},
        {"string", ""},
        {"data", Defaults::Data{}},
        {"array", Defaults::Array{}},
        {"dictionary", Defaults::Dictionary{}},
    };
    for (const auto& [key, value] : stored)
        ASSERT_TRUE(defaults.set(key, value)) << key;
    for (const auto& [key, value] : stored) {
        SCOPED_TRACE(key);
        // As a string_view, the key is compared by its characters below and not by its address.
        const std::string_view kind = key;
        EXPECT_EQ(defaults.boolValue(key).has_value(), kind == "bool");
        EXPECT_EQ(defaults.integerValue(key).has_value(), kind == "integer");
        EXPECT_EQ(defaults.doubleValue(key).has_value(), kind == "double");
        EXPECT_EQ(defaults.stringValue(key).has_value(), kind == "string");
        EXPECT_EQ(defaults.dataValue(key).has_value(), kind == "data");
        EXPECT_EQ(defaults.arrayValue(key).has_value(), kind == "array");
        EXPECT_EQ(defaults.dictionaryValue(key).has_value(), kind == "dictionary");
        EXPECT_EQ(defaults.value(key), value);
    }
    EXPECT_EQ(defaults.boolValue("bool"), false) << "false is a value, not a missing key";
    EXPECT_EQ(defaults.boolValue("missing"), std::nullopt);
    EXPECT_EQ(defaults.value("missing"), std::nullopt);
}

TEST_F(DefaultsTest, SetReplacesRemoveForgetsAndBothPersist)
{
    {
        Defaults defaults(kDomain);
        ASSERT_TRUE(defaults.set("PlaybackQuality", 2));
        ASSERT_TRUE(defaults.set("PlaybackQuality", 4));
        ASSERT_TRUE(defaults.set("StillsHidden", true));
        ASSERT_TRUE(defaults.remove("StillsHidden"));
        // Removing a key that was not there counts as success.
        EXPECT_TRUE(defaults.remove("NeverSet"));
    }
    // The first object is gone by now, so what this one reads can only come from the file.
    const Defaults later(kDomain);
    EXPECT_EQ(later.integerValue("PlaybackQuality"), 4);
    EXPECT_EQ(later.value("StillsHidden"), std::nullopt);
    // Comparing the whole domain also shows that the removed key left no entry behind.
    EXPECT_EQ(later.persistentDomain(), (Defaults::Dictionary{{"PlaybackQuality", 4}}));
}

TEST_F(DefaultsTest, TheDomainFileLiesInTheConfigFolderAndIsPrivate)
{
    Defaults defaults(kDomain);
    EXPECT_EQ(defaults.file(), file());
    ASSERT_TRUE(defaults.set("Key", "value"));
    struct stat info { };
    ASSERT_EQ(::stat(file().c_str(), &info), 0);
    // The mask drops the file type bits, leaving the permissions: read and write for the owner and
    // nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(file().parent_path().c_str(), &info), 0);
    // The folder also needs the execute bit, without which its owner could not open files in it.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(DefaultsTest, RegisteredDefaultsAnswerOnlyForMissingKeys)
{
    Defaults defaults(kDomain);
    defaults.registerDefaults({{"WaveformBrightness", 1.0}, {"ScopeTenBit", false}, {"StillsHidden", true}});
    ASSERT_TRUE(defaults.set("ScopeTenBit", true));
    ASSERT_TRUE(defaults.set("StillsHidden", "yes")); // another kind hides the registered Bool
    EXPECT_EQ(defaults.doubleValue("WaveformBrightness"), 1.0);
    EXPECT_EQ(defaults.boolValue("ScopeTenBit"), true);
    // The stored string hides the registered true and cannot answer as a Bool itself, so the
    // caller gets no value.
    EXPECT_EQ(defaults.boolValue("StillsHidden"), std::nullopt);
    EXPECT_EQ(defaults.persistentDomain().count("WaveformBrightness"), 0u) << "registrations are not stored";
    // A registration belongs to the object it was made on, so a second one for the same domain
    // does not know it.
    EXPECT_EQ(Defaults(kDomain).doubleValue("WaveformBrightness"), std::nullopt);
}

TEST_F(DefaultsTest, AnotherInstanceSeesChangesWithoutSynchronizing)
{
    const Defaults reader(kDomain);
    Defaults writer(kDomain);
    // Reading before the file exists matters: a reader that held on to this first, empty result
    // would fail in the loop.
    EXPECT_EQ(reader.integerValue("Count"), std::nullopt);
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(writer.set("Count", i));
        EXPECT_EQ(reader.integerValue("Count"), i);
    }
    ASSERT_TRUE(writer.remove("Count"));
    EXPECT_EQ(reader.integerValue("Count"), std::nullopt);
}

TEST_F(DefaultsTest, ADamagedFileReadsEmptyAndIsKeptAsideWhenRewritten)
{
    fs::create_directories(file().parent_path());
    {
        std::ofstream(file()) << "{ this is not json";
    }
    Defaults defaults(kDomain);
    EXPECT_TRUE(defaults.persistentDomain().empty());
    // The write succeeds although the old content cannot be parsed. That content is moved aside,
    // and the new file starts with this key alone.
    ASSERT_TRUE(defaults.set("Key", 1));
    // The += operator on a path appends plain text without a separator, so the name becomes the
    // domain file's own name plus ".unreadable".
    EXPECT_EQ(readFile(fs::path(file()) += ".unreadable"), "{ this is not json");
    EXPECT_EQ(Defaults(kDomain).integerValue("Key"), 1);

    // A second damaged file goes beside the first one rather than over it.
    {
        std::ofstream(file()) << "[\"also broken\"";
    }
    ASSERT_TRUE(defaults.set("Key", 2));
    EXPECT_EQ(readFile(fs::path(file()) += ".unreadable"), "{ this is not json");
    // The first copy holds the plain suffix, so the second takes "-2" and both damaged texts
    // remain.
    EXPECT_EQ(readFile(fs::path(file()) += ".unreadable-2"), "[\"also broken\"");
    EXPECT_EQ(Defaults(kDomain).integerValue("Key"), 2);
}

TEST_F(DefaultsTest, AFileNestedTooDeepIsUnreadableAndKeptAsideWhenRewritten)
{
    // One entry of 100,000 nested arrays, about 200 KB: it crashed every start.
    fs::create_directories(file().parent_path());
    const std::string deep = R"({"Volume": {"type": "double", "value": 0.5}, "Deep": )" + std::string(100'000, '[') +
        std::string(100'000, ']') + "}";
    {
        std::ofstream(file()) << deep;
    }
    Defaults defaults(kDomain);
    // Volume is well formed, yet it is lost too, since the nesting makes the whole file
    // unreadable.
    EXPECT_EQ(defaults.doubleValue("Volume"), std::nullopt);
    EXPECT_TRUE(defaults.persistentDomain().empty());
    ASSERT_TRUE(defaults.set("Key", 1));
    // The copy set aside must match the planted text byte for byte, so nothing of the user's data
    // is dropped.
    EXPECT_EQ(readFile(fs::path(file()) += ".unreadable"), deep);
    EXPECT_EQ(Defaults(kDomain).integerValue("Key"), 1);
}

TEST_F(DefaultsTest, AFileThatIsNoRegularFileReadsEmptyAndIsNeverWrittenOver)
{
    // The kinds come from the shared test support, so one added there is covered here as well.
    for (const testing_support::HostileFile kind : testing_support::hostileFiles()) {
        SCOPED_TRACE(testing_support::nameOf(kind));
        testing_support::plantHostileFile(file(), kind);
        Defaults defaults(kDomain);
        EXPECT_TRUE(defaults.persistentDomain().empty());
        // Unlike a damaged regular file, this one is neither replaced nor moved aside. The write
        // reports failure and leaves the path as it was.
        EXPECT_FALSE(defaults.set("Key", 1));
        EXPECT_FALSE(fs::is_regular_file(file()));
        EXPECT_FALSE(fs::exists(fs::path(file()) += ".unreadable"));
    }
}

TEST_F(DefaultsTest, EntriesOfAnotherVersionSurviveARewriteAndHideTheirRegistration)
{
    fs::create_directories(file().parent_path());
    const std::string future = R"({"type": "colour", "value": "red"})";
    {
        std::ofstream(file()) << R"({"Tint": )" << future << "}";
    }
    Defaults defaults(kDomain);
    defaults.registerDefaults({{"Tint", "blue"}});
    // An entry that cannot be read still counts as present, so the registered "blue" must not
    // answer in its place.
    EXPECT_EQ(defaults.value("Tint"), std::nullopt);
    ASSERT_TRUE(defaults.set("Other", 1));
    // Writing another key rewrites the whole file, and the entry that was not understood has to be
    // carried along.
    EXPECT_NE(readFile(file()).find(R"("type": "colour")"), std::string::npos);
    // Setting the key itself is the one case here that replaces the foreign entry; were both kept,
    // the file would hold the key twice.
    ASSERT_TRUE(defaults.set("Tint", "green"));
    EXPECT_EQ(Defaults(kDomain).stringValue("Tint"), "green");
}

TEST_F(DefaultsTest, RefusedWritesChangeNothing)
{
    Defaults defaults(kDomain);
    ASSERT_TRUE(defaults.set("Name", "before"));
    // The text is kept from before the refused writes, so the last check can show that the file
    // did not change by a byte.
    const std::string text = readFile(file());
    EXPECT_FALSE(defaults.set("Name", "caf\xe9"));
    // The first refusal is for a bad value under a good key, this one for a bad key with a good
    // value.
    EXPECT_FALSE(defaults.set("caf\xe9", 1));
    EXPECT_EQ(defaults.stringValue("Name"), "before");
    EXPECT_EQ(readFile(file()), text);
}

TEST_F(DefaultsTest, AConfigFolderThatCannotBeMadeFailsTheWrite)
{
    {
        // A regular file takes the name of the configuration folder, so no folder can be created
        // there.
        std::ofstream(dir / "config") << "a file where the folder should be";
    }
    Defaults defaults(kDomain);
    EXPECT_FALSE(defaults.set("Key", 1));
    // The refused value must not linger in memory either, or this object would report something
    // that was not saved.
    EXPECT_EQ(defaults.integerValue("Key"), std::nullopt);
}

TEST_F(DefaultsTest, ThreadsSharingOneInstanceLoseNoChange)
{
    constexpr int kThreads = 6;
    constexpr int kKeys = 15;
    Defaults defaults(kDomain);
    std::vector<std::thread> threads;
    // Each thread takes its own copy of t, because the loop goes on changing the variable while
    // the threads run.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kKeys; ++i) {
                // No two threads share a key, so a missing one can only mean that one write undid
                // another.
                const std::string key = "t" + std::to_string(t) + "-" + std::to_string(i);
                EXPECT_TRUE(defaults.set(key, i));
                EXPECT_EQ(defaults.integerValue(key), i);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    // Six threads with 15 keys each must leave 90 entries. A write based on an outdated copy of
    // the file would leave fewer.
    EXPECT_EQ(Defaults(kDomain).persistentDomain().size(), size_t(kThreads * kKeys));
}

TEST(DefaultsDomain, OnlyBundleIdentifiersAreDomains)
{
    for (const char* good : {"com.quorinpro.app", "pro.mirandel.dev", "local.mirandel.prototype", "a-b_c.1"})
        EXPECT_NO_THROW(Defaults{good}) << good;
    // The domain becomes a file name, so names that could leave the folder or hide the file are
    // refused. The explicit length 5 keeps the zero byte and the "x" after it, and the last name
    // is one character over the limit.
    for (const std::string& bad : {std::string(), std::string("."), std::string(".."), std::string("../x"),
                                   std::string("a/b"), std::string(".hidden"), std::string("with space"),
                                   std::string("nul\0x", 5), std::string(Defaults::kMaxDomainLength + 1, 'a')})
        EXPECT_THROW(Defaults{bad}, std::invalid_argument) << bad;
    EXPECT_EQ(Defaults::standard().domain(), "com.quorinpro.app");
}

TEST_F(DefaultsTest, EveryKindSurvivesANewProcessBothWays)
{
    // First direction: the helper writes and this process reads. Its exit code is 0 only when each
    // value was stored.
    ASSERT_EQ(runChild(DEFAULTS_HELPER, {"write-all", kDomain}, environment()).exitCode, 0);
    EXPECT_EQ(Defaults(kDomain).persistentDomain(), defaults_samples::everyKind());

    // The way back uses a second domain, so the helper cannot pass by finding what it wrote
    // itself.
    const std::string domain = "com.quorinpro.other";
    Defaults here(domain);
    for (const auto& [key, value] : defaults_samples::everyKind())
        ASSERT_TRUE(here.set(key, value));
    EXPECT_EQ(runChild(DEFAULTS_HELPER, {"check-all", domain}, environment()).exitCode, 0);
}

TEST_F(DefaultsTest, WritersInTwoProcessesLoseNoChange)
{
    // Both helpers are started before either is waited for, so that their writes can overlap. The
    // prefixes a and b keep their keys apart.
    const pid_t first = startChild(DEFAULTS_HELPER, {"write-many", kDomain, "a", "60"}, environment());
    const pid_t second = startChild(DEFAULTS_HELPER, {"write-many", kDomain, "b", "60"}, environment());
    EXPECT_EQ(waitChild(first).exitCode, 0);
    EXPECT_EQ(waitChild(second).exitCode, 0);
    const Defaults::Dictionary all = Defaults(kDomain).persistentDomain();
    // Two writers with 60 keys each make 120 entries. The loop below then names the keys that are
    // missing, if there are fewer.
    EXPECT_EQ(all.size(), 120u);
    for (int i = 0; i < 60; ++i) {
        EXPECT_EQ(all.count("a" + std::to_string(i)), 1u) << i;
        EXPECT_EQ(all.count("b" + std::to_string(i)), 1u) << i;
    }
}

TEST_F(DefaultsTest, ReadsWhileAnotherProcessWritesSeeWholeFiles)
{
    Defaults reader(kDomain);
    // Stored before the writer starts, so each rewrite has to carry it over and a read without it
    // has met an incomplete file.
    ASSERT_TRUE(reader.set("Steady", true));
    const pid_t writer = startChild(DEFAULTS_HELPER, {"rewrite", kDomain, "150"}, environment());
    ASSERT_GT(writer, 0);
    // Reads until the writer is done; each one must see a complete file.
    int reads = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs. Once the child has ended, the
    // call collects it and the loop stops.
    for (int status = 0; ::waitpid(writer, &status, WNOHANG) == 0; ++reads) {
        EXPECT_EQ(reader.boolValue("Steady"), true);
        // The payload may still be missing, as the reads can begin before the helper's first
        // write.
        if (const std::optional<std::string> payload = reader.stringValue("Payload")) {
            ASSERT_EQ(payload->size(), 100000u);
            // Each payload repeats one letter, so a second letter in it would mean that parts of
            // two writes were mixed.
            ASSERT_EQ(payload->find_first_not_of(payload->front()), std::string::npos);
        }
        if (testing::Test::HasFailure())
            break;
    }
    // The last of the 150 rewrites has index 149, and 149 % 26 is 19, so the final payload
    // consists of the letter t.
    EXPECT_EQ(reader.stringValue("Payload"), std::string(100000, char('a' + 149 % 26)));
}

} // namespace
