/*
 * Tests reading, checking and writing project files. Project::decode parses the text, checks
 * structure and ranges and converts legacy transforms, and write puts the pretty JSON form back on
 * disk. Many tests start from one minimal valid document, change a single thing in its JSON and
 * look at the error that follows. Others start from a fixture file or the demonstration project
 * and compare the written bytes.
 */
#include <fstream>
#include <unordered_set>

#include <gtest/gtest.h>

#include "core/link/GradeCheck.hpp"
#include "core/link/LinkedTimeline.hpp"
#include "core/link/Project.hpp"
#include "core/model/DomainError.hpp"
#include "tests/support/TempDir.hpp"

namespace {

using testing_support::TempDir;

// The build passes in the source folder, so the fixtures are found whatever the working directory
// is.
const std::filesystem::path kFixtures = std::filesystem::path(QUORIN_TEST_SOURCE_DIR) / "fixtures";

// A minimal valid clip; tests replace or add keys.
json::Value clipJson(const char* id = "6F9619FF-8B86-D011-B42D-00C04FC964FF")
{
    // The id is pasted into the text before parsing, so a test can ask for a second clip that does
    // not clash with the first. The grade has exactly four wheels, as the reader refuses three.
    return json::parse(std::string(R"({"id":")") + id + R"(","name":"A001","seconds":0,
        "grade":{"transfer":"sRGB","gamut":"Rec.709 / sRGB","exposure":0,"contrast":1,"saturation":1,
        "wheels":[{"x":0,"y":0,"exposure":0},{"x":0,"y":0,"exposure":0},{"x":0,"y":0,"exposure":0},{"x":0,"y":0,"exposure":0}]}})");
}

// The clips arrive by value, which allows each to be moved into the array.
json::Value projectJson(std::vector<json::Value> clips)
{
    json::Value project = {{"version", 1}, {"clips", json::Value::array()}};
    for (auto& clip : clips)
        project["clips"].push_back(std::move(clip));
    return project;
}

// Goes through text instead of handing over the value, so that the parser takes part as it does
// for a real file.
Project decode(const json::Value& project) { return Project::decode(json::compact(project), "Test.json"); }

// Gives 0 when the document was accepted. Only a DomainError is turned into a code; an unrelated
// exception leaves the helper and fails the test.
int errorCode(const json::Value& project)
{
    try {
        decode(project);
    } catch (const DomainError& error) {
        return error.code();
    }
    return 0;
}

TEST(ProjectFile, FixtureReadsAndWritesBackUnchanged)
{
    TempDir dir;
    const Project project = Project::read(kFixtures / "Interview.json");
    // An assertion that stops the test, because the lines after it index into the clips.
    ASSERT_EQ(project.clips.size(), 3u);
    EXPECT_EQ(project.timelineName, "Interview");
    EXPECT_EQ(project.clips[1].container->badge(), std::string("M"));
    ASSERT_TRUE(project.groups);
    EXPECT_EQ(project.members(project.groups->front().id).size(), 2u);

    project.write(dir / "out.json");
    // Equality byte by byte covers key order, indentation and number format as well as the values,
    // so opening and saving does not alter the file.
    EXPECT_EQ(testing_support::readFile(dir / "out.json"), testing_support::readFile(kFixtures / "Interview.json"));
}

// What the reader says about a document: the decoding failure's kind, text and context, or "read".
std::string outcome(const std::string& text)
{
    try {
        Project::decode(text, "Test.json");
        return "read";
    } catch (const json::DecodingError& error) {
        // The kind comes as its number, so that failures with the same text can still be told
        // apart in one string.
        return std::to_string(int(error.kind())) + " | " + error.what() + " | " + error.context();
    }
}

TEST(ProjectFile, DecodingFailuresSayWhatAndWhereInTheReadersOrder)
{
    const std::string clip = json::compact(clipJson());
    const std::string clip2 = json::compact(clipJson("7F9619FF-8B86-D011-B42D-00C04FC964FF"));
    const std::string badId = R"({"id":"nope","name":"A","seconds":0,"grade":{}})";
    // Kind 0 is corrupt data, 1 a missing value and 2 a wrong type. Corrupt and mismatch share
    // their text, so only the number in front separates them.
    const std::string corrupt = std::string("0 | ") + json::kCorruptedText;
    const std::string missing = std::string("1 | ") + json::kMissingText;
    const std::string mismatch = std::string("2 | ") + json::kCorruptedText;
    // Several texts have two faults, and the one reported shows the order of reading: version and
    // selected come before the clips, timelineName after them. Broken JSON anywhere, even after
    // 600 spaces, beats a bad id inside it. Of two equal keys the last one counts, so a bad first
    // list of clips is harmless. A null counts as missing, and a clips key inside another object
    // is not mistaken for the real one.
    const std::pair<std::string, std::string> cases[] = {
        {"{\"clips\":[" + clip + "],\"version\":1}", "read"},
        {"[1]", mismatch + " | expected object"},
        {"{\"clips\":[" + clip + "]}", missing + " | no value for key \"version\""},
        {"{\"clips\":[" + clip + "],\"version\":\"1\"}", mismatch + " | version: expected integer"},
        {"{\"clips\":[1],\"version\":1}", mismatch + " | clips: expected object"},
        {"{\"clips\":[" + clip + "," + badId + "],\"version\":1}",
         corrupt + " | clips: id: Attempted to decode UUID from invalid UUID string."},
        {"{\"clips\":[" + badId + "]}", missing + " | no value for key \"version\""},
        {"{\"clips\":[" + badId + "],\"selected\":5,\"version\":1}", mismatch + " | selected: expected string"},
        {"{\"clips\":[" + badId + "],\"timelineName\":5,\"version\":1}",
         corrupt + " | clips: id: Attempted to decode UUID from invalid UUID string."},
        {"{\"clips\":[" + clip + "],\"timelineName\":5,\"version\":1}", mismatch + " | timelineName: expected string"},
        {"{\"clips\":{},\"version\":1}", mismatch + " | clips: expected array"},
        {"{\"clips\":null,\"version\":1}", missing + " | no value for key \"clips\""},
        {"{\"version\":1}", missing + " | no value for key \"clips\""},
        {"{\"clips\":[" + badId + "],\"clips\":[" + clip + "],\"version\":1}", "read"},
        {"{\"clips\":[" + clip + "],\"clips\":7,\"version\":1}", mismatch + " | clips: expected array"},
        {"{\"clips\":[" + badId + "],\"version\":1,}", corrupt + " | the text is not valid JSON"},
        {"{\"clips\":[" + clip + "," + clip2 + "],\"groups\":[1],\"version\":1}",
         mismatch + " | groups: expected object"},
        {"{\"a\":{\"clips\":[1]},\"clips\":[" + clip + "],\"version\":1}", "read"},
        {"{\"clips\":[" + badId + "],\"version\":1}" + std::string(600, ' ') + "x",
         corrupt + " | the text is not valid JSON"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(outcome(text), expected) << text;
}

TEST(ProjectFile, WrittenTextIsThePrettyFormOfItsValue)
{
    TempDir dir;
    // Both projects go to the same path, so the second write must also replace the first file
    // completely.
    for (const Project& variant : {Project::read(kFixtures / "Interview.json"), Project::demonstration()}) {
        variant.write(dir / "out.json");
        const std::string text = testing_support::readFile(dir / "out.json");
        EXPECT_EQ(text, json::pretty(json::encode(variant)));
        EXPECT_EQ(json::compact(json::encode(Project::decode(text, "out.json").clips)),
                  json::compact(json::encode(variant.clips)));
    }
    // Many clips are written in pieces; joined, they are still the library's own pretty text.
    Project large = Project::read(kFixtures / "Interview.json");
    // A copy, because the loop appends to large.clips, and growth may move its elements and leave
    // references into it dangling.
    const std::vector<ClipRecord> base = large.clips;
    while (large.clips.size() < 200) {
        ClipRecord clip = base[large.clips.size() % base.size()];
        // The remainder cycles through the originals: with three of them, the clip at index 3 is
        // built from index 0 and the one at index 4 from index 1.
        clip.id = Uuid::random();
        // The number appended is the clip's own index, as the size is read before the clip is
        // added.
        clip.name += " " + std::to_string(large.clips.size());
        large.clips.push_back(std::move(clip));
    }
    large.write(dir / "large.json");
    // The expected text comes straight from the JSON library: two spaces of indentation,
    // characters beyond ASCII left as they are, and invalid UTF-8 replaced instead of raising an
    // error.
    EXPECT_EQ(testing_support::readFile(dir / "large.json"),
              json::encode(large).dump(2, ' ', false, json::Value::error_handler_t::replace));

    Project empty; // never read back, but still written in the same form
    empty.timelineName = "Empty";
    empty.write(dir / "empty.json");
    const std::string text = testing_support::readFile(dir / "empty.json");
    EXPECT_EQ(text, json::pretty(json::encode(empty)));
    // An empty list stays on one line, an edge case for a writer that assembles the clips in
    // pieces.
    EXPECT_NE(text.find("\"clips\": []"), std::string::npos);
}

TEST(ProjectFile, StructuralAndRangeFailuresAreCorrupt)
{
    using Edit = void (*)(json::Value&);
    // The lambdas capture nothing and so convert to plain function pointers. The numbers lie just
    // outside their ranges, such as 8.0001 where 8 is still accepted, so a limit that moves a
    // little is noticed.
    const std::vector<std::pair<const char*, Edit>> cases = {
        {"version 2", [](json::Value& p) { p["version"] = 2; }},
        {"no clips", [](json::Value& p) { p["clips"] = json::Value::array(); }},
        {"same id twice", [](json::Value& p) { p["clips"].push_back(p["clips"][0]); }},
        {"negative seconds", [](json::Value& p) { p["clips"][0]["seconds"] = -0.5; }},
        {"negative sourceIn", [](json::Value& p) { p["clips"][0]["sourceIn"] = -1; }},
        {"zero sourceDuration", [](json::Value& p) { p["clips"][0]["sourceDuration"] = 0; }},
        {"three wheels", [](json::Value& p) { p["clips"][0]["grade"]["wheels"].erase(0); }},
        {"exposure 8.0001", [](json::Value& p) { p["clips"][0]["grade"]["exposure"] = 8.0001; }},
        {"contrast 0.09", [](json::Value& p) { p["clips"][0]["grade"]["contrast"] = 0.09; }},
        {"saturation -0.01", [](json::Value& p) { p["clips"][0]["grade"]["saturation"] = -0.01; }},
        {"wheel x 1.2", [](json::Value& p) { p["clips"][0]["grade"]["wheels"][2]["x"] = 1.2; }},
        {"temperature 1.01",
         [](json::Value& p) {
             p["clips"][0]["grade"]["whiteBalance"] = {{"temperature", 1.01}, {"tint", 0}};
         }},
        {"flow settings with empty flows",
         [](json::Value& p) {
             // The settings are copied before the grade receives its flows, so they hold only the
             // empty list added on the next line. That list alone is enough for refusal.
             json::Value settings = p["clips"][0]["grade"];
             settings["flows"] = json::Value::array();
             p["clips"][0]["grade"]["flows"] = {
                 {{"name", "N"}, {"tools", json::Value::array()}, {"settings", settings}}};
         }},
        {"invalid grade in a group's pre flow",
         [](json::Value& p) {
             // This grade belongs to no clip, so the case shows that the range check also visits
             // the flows stored in groups.
             json::Value settings = p["clips"][0]["grade"];
             settings["exposure"] = 9;
             p["groups"] = {
                 {{"id", "0F8FAD5B-D9CB-469F-A165-70867728950E"},
                  {"name", "G"},
                  {"color", 0},
                  {"pre", {{{"name", "N"}, {"tools", json::Value::array()}, {"settings", settings}, {"group", "pre"}}}},
                  {"post", json::Value::array()}}};
         }},
    };
    for (const auto& [name, edit] : cases) {
        // Every case starts from a fresh valid document, so the error can only come from its own
        // edit.
        json::Value project = projectJson({clipJson()});
        edit(project);
        EXPECT_EQ(errorCode(project), file_error::readCorruptFile) << name;
    }
}

TEST(ProjectFile, BoundaryValuesAreAccepted)
{
    json::Value project = projectJson({clipJson()});
    auto& grade = project["clips"][0]["grade"];
    // These values sit on the edges of their ranges, which are therefore inclusive. Exposure goes
    // up to 8 for the grade, while a wheel has its own scale and is tried at -4.
    grade["exposure"] = 8;
    grade["contrast"] = 3;
    grade["saturation"] = 0;
    grade["wheels"][0]["exposure"] = -4;
    grade["whiteBalance"] = {{"temperature", 1}, {"tint", -1}};
    // Minus zero is not less than zero, so a check for negative times must let it pass.
    project["clips"][0]["seconds"] = -0.0;
    // A source may start at 0, although a duration of 0 is refused: a position can be zero, a
    // length cannot.
    project["clips"][0]["sourceIn"] = 0;
    EXPECT_NO_THROW(decode(project));
}

TEST(ProjectFile, LegacyTransformsConvertOrFailWithTheirCodes)
{
    // Puts one legacy transform under the given key of an otherwise valid clip, so input and
    // output transforms share the same setup.
    auto withLegacy = [](const char* key, json::Value transform) {
        json::Value project = projectJson({clipJson()});
        project["clips"][0]["grade"][key] = std::move(transform);
        return project;
    };
    auto cst = [](int ig, int it, int og, int ot) {
        return json::Value{{"inputGamut", ig}, {"inputTransfer", it}, {"outputGamut", og}, {"outputTransfer", ot}};
    };

    const Project input = decode(withLegacy("kolorInput", cst(27, 28, 99, 99)));
    const Grade& g = input.clips[0].grade;
    // Conversion moves the meaning of the legacy input into transfer, gamut and working space. The
    // old field is emptied, so the transform cannot be applied a second time.
    EXPECT_EQ(g.transfer, Transfer::slog3);
    EXPECT_EQ(g.gamut, Gamut::sgamut3cine);
    EXPECT_EQ(g.workingSpace, WorkingSpace::davinci);
    EXPECT_FALSE(g.kolorInput);
    // Only the input transfer differs from the accepted case, 5 instead of 28. The failure has its
    // own code, which separates a transform that cannot be converted from a corrupt file.
    EXPECT_EQ(errorCode(withLegacy("kolorInput", cst(27, 5, 99, 99))), project_error::legacyInput);

    // The two transforms agree in their output numbers and differ on the input side, yet both end
    // as gamma24.
    for (const auto& ok : {cst(99, 10, 22, 1002), cst(16, 99, 22, 1002)}) {
        const Project output = decode(withLegacy("kolorOutput", ok));
        EXPECT_EQ(output.clips[0].grade.outputTransfer, Transfer::gamma24);
        EXPECT_FALSE(output.clips[0].grade.kolorOutput);
    }
    // Compared with the first accepted transform only the output gamut changes, from 22 to 23, and
    // that is enough for refusal.
    EXPECT_EQ(errorCode(withLegacy("kolorOutput", cst(99, 10, 23, 1002))), project_error::legacyOutput);

    // Inside a node's settings a legacy transform is neither converted nor refused.
    json::Value project = projectJson({clipJson()});
    // Copied while the grade has no flows yet, since settings with flows of their own would be
    // refused for that reason.
    json::Value settings = project["clips"][0]["grade"];
    settings["kolorInput"] = cst(1, 2, 3, 4);
    project["clips"][0]["grade"]["flows"] = {{{"name", "N"}, {"tools", json::Value::array()}, {"settings", settings}}};
    EXPECT_TRUE(decode(project).clips[0].grade.flows->front().settings.kolorInput);
}

// A cut the project reader let through made a timeline link file the link reader refused.
TEST(ProjectFile, CutsAreCheckedSoThatEveryAcceptedProjectMakesAReadableTimeline)
{
    struct Case {
        const char* name;
        double start, duration, file;
        bool accepted;
    };
    // Each number is finite, but their sum of 2e308 is above the largest double, about 1.8e308.
    // The case is accepted, so start and duration are judged one by one and not by the end they
    // add up to.
    const double huge = 1e308;
    const Case cases[] = {
        {"a plain cut", 0, 2, 0, true},
        {"a short cut late in the file", 3600, 0.001, 7200, true},
        {"duration 0", 0, 0, 0, false},
        {"negative duration", 1, -1, 0, false},
        {"negative file time", 0, 1, -0.5, false},
        {"negative start", -1, 2, 0, false},
        {"a cut that ends past the largest time", huge, huge, 0, true},
    };
    for (const Case& c : cases) {
        // Adds the name of the case to any failure below, which would otherwise not say which row
        // it came from.
        SCOPED_TRACE(c.name);
        json::Value project = projectJson({clipJson()});
        // The first cut is valid in every case, so a refusal must come from the second, and the
        // check has to look beyond the front of the list.
        project["clips"][0]["cuts"] = {{{"start", 0}, {"duration", 1}, {"file", 0}},
                                       {{"start", c.start}, {"duration", c.duration}, {"file", c.file}}};
        if (!c.accepted) {
            EXPECT_EQ(errorCode(project), file_error::readCorruptFile);
            // A refused project gives no clips to build a timeline from.
            continue;
        }
        const Project read = decode(project);
        const FinalCutLink::LinkedTimeline timeline = FinalCutLink::LinkedTimeline::make(std::nullopt, read.clips, {});
        // Two cuts make two pieces. Each must pass GradeCheck::accepts by itself, since a piece
        // takes its start, duration and file time from the cut.
        ASSERT_EQ(timeline.clips.size(), 2u);
        for (const ClipRecord& piece : timeline.clips)
            EXPECT_TRUE(GradeCheck::accepts(piece));
    }
}

TEST(ProjectFile, ReadFailuresLeaveTheFileAlone)
{
    TempDir dir;
    // A file that cannot be read and one that cannot be parsed raise different exceptions, so a
    // caller can tell them apart.
    EXPECT_THROW(Project::read(dir / "missing.json"), DomainError);
    const auto bad = dir / "bad.json";
    std::ofstream(bad) << R"({"version":1,"clips":[)";
    EXPECT_THROW(Project::read(bad), json::DecodingError);
    // The unfinished text must still be there: reading neither repairs nor replaces a file it
    // cannot understand.
    EXPECT_EQ(testing_support::readFile(bad), R"({"version":1,"clips":[)");
}

TEST(ProjectFile, FailedWriteKeepsThePreviousFile)
{
    TempDir dir;
    Project project = Project::demonstration();
    project.write(dir / "p.json");
    // Taken after a good write and before the project is spoiled, so it is the content that has to
    // survive.
    const std::string before = testing_support::readFile(dir / "p.json");
    // NaN cannot be written as JSON, which makes the encoding fail for a path that already holds a
    // good file.
    project.clips[0].grade.exposure = std::nan("");
    EXPECT_THROW(project.write(dir / "p.json"), json::EncodingError);
    EXPECT_EQ(testing_support::readFile(dir / "p.json"), before);
}

TEST(ProjectFile, ContainersHashAndCompareByAllThreeFields)
{
    using Kind = ClipContainer::Kind;
    // The first two are equal; the others differ from them in kind, name or the third field. An
    // empty third field is not the same as an absent one, so six entries leave five distinct ones.
    const std::vector<ClipContainer> containers = {
        {Kind::multicam, "Interview", std::nullopt}, {Kind::multicam, "Interview", std::nullopt},
        {Kind::multicam, "Interview", "Cam B"},      {Kind::multicam, "Interview", ""},
        {Kind::compound, "Interview", std::nullopt}, {Kind::compound, "Interview 2", std::nullopt},
    };
    const std::unordered_set<ClipContainer> distinct(containers.begin(), containers.end());
    EXPECT_EQ(distinct.size(), containers.size() - 1);
    // Equal containers must have equal hashes, or a hash set could keep both.
    EXPECT_EQ(std::hash<ClipContainer>()(containers[0]), std::hash<ClipContainer>()(containers[1]));
    EXPECT_EQ(containers[4].badge(), std::string("C"));
}

TEST(ProjectFile, DemonstrationProject)
{
    const Project a = Project::demonstration();
    const Project b = Project::demonstration();
    ASSERT_EQ(a.clips.size(), 2u);
    // The ids are drawn anew on each call, so two demonstration projects never share a clip id.
    EXPECT_NE(a.clips[0].id, b.clips[0].id);
    // The selection has to name a clip of the same project, which matters because the ids change
    // with each call.
    EXPECT_EQ(a.selected, a.clips[0].id);
    EXPECT_EQ(a.clips[0].name, "01 \u2022 sRGB Chart");
    EXPECT_EQ(a.clips[1].demo, 1);
    EXPECT_EQ(a.clips[1].grade.transfer, Transfer::slog3);
    EXPECT_EQ(a.clips[1].grade.gamut, Gamut::sgamut3cine);
    // The first clip has an untouched default grade. Comparing the encoded text covers every field
    // that is written.
    EXPECT_EQ(json::compact(json::encode(a.clips[0].grade)), json::compact(json::encode(Grade{})));
    EXPECT_FALSE(a.timelineName || a.finalCutTimeline || a.groups);
}

} // namespace
