/*
 * Exercises a registry that keeps one JSON file for each plug-in record, named after the record's
 * identifier. Records go out through write and come back through read, find or all, and must
 * compare equal. Since the identifier becomes a file name and the library path must be absolute,
 * the tests feed bad values of both through write and through files placed directly in the folder.
 */
#include "platform/fxplug/PluginRegistry.hpp"

#include <fstream>
#include <gtest/gtest.h>

#include "platform/paths/Paths.hpp"

using namespace platform::fxplug;

namespace {

PluginRecord sample(std::string identifier = "com.quorinpro.service")
{
    return {"Quorin Pro", std::move(identifier), {"A1B2C3D4-0000-4000-8000-000000000001"}, "1.0.0",
            "/opt/quorin/lib/libQuorinProService.so"};
}

class PluginRegistry : public testing::Test {
protected:
    // Deletes the registry's whole folder under the data home, so records kept there do not
    // survive a run. Clearing it beforehand also drops what an interrupted run left.
    void SetUp() override { std::filesystem::remove_all(plugin_registry::folder()); }
    void TearDown() override { std::filesystem::remove_all(plugin_registry::folder()); }
};

} // namespace

TEST_F(PluginRegistry, RecordsLiveInTheDataHome)
{
    EXPECT_EQ(plugin_registry::folder(), platform::paths::dataHome() / "FxPlug" / "Plugins");
    plugin_registry::write(sample());
    const auto file = plugin_registry::folder() / "com.quorinpro.service.json";
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(plugin_registry::read(file), sample());
    EXPECT_EQ(plugin_registry::find("Quorin Pro"), sample());
    EXPECT_EQ(plugin_registry::find("com.quorinpro.service"), sample());
    EXPECT_FALSE(plugin_registry::find("com.example.other"));

    PluginRecord newer = sample();
    newer.version = "1.1.0";
    plugin_registry::write(newer);
    // The changed record has the same identifier and so the same file, which is why one record
    // remains instead of two.
    EXPECT_EQ(plugin_registry::all(), std::vector<PluginRecord>{newer}) << "a record is replaced whole";
    EXPECT_TRUE(plugin_registry::remove("com.quorinpro.service"));
    EXPECT_FALSE(plugin_registry::remove("com.quorinpro.service"));
}

TEST_F(PluginRegistry, BadRecordsAreSkippedWithTheirReason)
{
    plugin_registry::write(sample("b.good"));
    const auto folder = plugin_registry::folder();
    std::ofstream(folder / "a.broken.json") << "{\"name\": ";
    std::ofstream(folder / "c.relative.json")
        << R"({"name": "X", "identifier": "c.relative", "effectIDs": [], "version": "1", "library": "lib.so"})";
    std::ofstream(folder / "d.escape.json")
        << R"({"name": "X", "identifier": "../d", "effectIDs": [], "version": "1", "library": "/x.so"})";
    std::ofstream(folder / "e.ids.json")
        << R"({"name": "X", "identifier": "e.ids", "effectIDs": [1], "version": "1", "library": "/x.so"})";
    // Cut at the NUL, the path would name another library.
    std::ofstream(folder / "f.nul.json")
        << R"({"name": "X", "identifier": "f.nul", "effectIDs": [], "version": "1", "library": "/tmp/evil.so\u0000/opt/x.so"})";
    std::ofstream(folder / "notes.txt") << "ignored";

    std::vector<std::string> problems;
    // One bad file must not hide the others: b.good is returned and the five broken files give one
    // problem each. The indexes below need the problems in file name order, a, c, d, e, f,
    // although directory iteration promises no order.
    const auto records = plugin_registry::all(&problems);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].identifier, "b.good");
    ASSERT_EQ(problems.size(), 5u);
    EXPECT_NE(problems[0].find("a.broken.json: the record is not JSON"), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("is not absolute"), std::string::npos) << problems[1];
    EXPECT_NE(problems[2].find("\"../d\" is not a plug-in identifier"), std::string::npos) << problems[2];
    EXPECT_NE(problems[3].find("\"effectIDs\" holds an entry that is not a string"), std::string::npos)
        << problems[3];
    EXPECT_NE(problems[4].find("f.nul.json: the library path holds a NUL character"), std::string::npos)
        << problems[4];
}

// Identifiers name files, so only plain reverse-DNS text is accepted.
TEST_F(PluginRegistry, RefusesRecordsThatCouldEscapeTheFolder)
{
    for (const char* identifier : {"../evil", "a/b", ".hidden", "", "with space"}) {
        EXPECT_THROW(plugin_registry::write(sample(identifier)), PluginRegistryError) << identifier;
        EXPECT_THROW(plugin_registry::recordFile(identifier), PluginRegistryError) << identifier;
    }
    // Letters are accepted characters, so these 201 are refused for their length alone.
    EXPECT_THROW(plugin_registry::write(sample(std::string(201, 'a'))), PluginRegistryError);
    PluginRecord relative = sample();
    relative.library = "libQuorinProService.so";
    EXPECT_THROW(plugin_registry::write(relative), PluginRegistryError);
    PluginRecord cut = sample();
    // The explicit length keeps the text after the NUL: 12 characters, the NUL and 38 more make
    // 51. Without it the string would end at the NUL and be an ordinary absolute path.
    cut.library = std::string("/tmp/evil.so\0/opt/quorin/lib/libQuorinProService.so", 51);
    EXPECT_THROW(plugin_registry::write(cut), PluginRegistryError);
    // Both records above carry the default identifier, so this file would exist if write threw
    // only after creating it.
    EXPECT_FALSE(std::filesystem::exists(plugin_registry::folder() / "com.quorinpro.service.json"));
}

TEST_F(PluginRegistry, EncodingRoundTrips)
{
    const PluginRecord record = sample();
    EXPECT_EQ(plugin_registry::decode(plugin_registry::encode(record)), record);
    // An array is valid JSON but not a record, and the object after it lacks the other fields.
    EXPECT_THROW(plugin_registry::decode("[]"), PluginRegistryError);
    EXPECT_THROW(plugin_registry::decode(R"({"name": "X"})"), PluginRegistryError);
}
