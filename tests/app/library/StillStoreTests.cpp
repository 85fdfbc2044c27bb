// The stills store: index names, numbering, the written index and its read-back, the pictures,
// migration of the earlier single index, and damaged or refused indexes set aside.

#include <QImage>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "app/library/StillStore.hpp"
#include "tests/support/GradeBuilders.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/WidgetApplication.hpp"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

// Reads the whole file through its stream buffer. A file that can't be opened gives an empty
// string rather than an error, so a later search in the text finds nothing and a replace at that
// position throws.
std::string readText(const fs::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces the content of the file. The folders are made first because an output stream doesn't
// create them, and the temporary stream closes at the end of its statement, so a store opened
// afterwards reads the complete text.
void writeText(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// The files beside `file` whose names start with its name and ".unreadable-".
int setAsideCount(const fs::path& file)
{
    int count = 0;
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        if (entry.path().filename().string().starts_with(file.filename().string() + ".unreadable-"))
            ++count;
    return count;
}

// One flat colour, so that a lossy JPEG round trip moves a pixel only slightly and a test can
// compare it within a small tolerance.
QImage frame(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(200, 40, 90));
    return image;
}

Grade exposed(double exposure)
{
    Grade grade;
    grade.exposure = exposure;
    return grade;
}

// The store lives in a "Stills" folder inside a temporary one. `folder` must be declared before
// `store`, whose initialiser uses its path; destruction runs the other way, so the store goes
// before its folder.
struct StillStoreTest : testing::Test {
    void SetUp() override { widgetApplication(); }
    TempDir folder;
    StillStore store{folder.path() / "Stills"};
};

TEST_F(StillStoreTest, IndexFilesAreNamedAfterTheProjectWithSeparatorsReplaced)
{
    // No project, an empty name and ".." share the "Untitled" index; ".." used as it stands would
    // point at a parent folder. Slash, colon and backslash each become one dash, while a space is
    // kept.
    const std::vector<std::pair<std::optional<std::string>, std::string>> cases{{std::nullopt, "Untitled.json"},
                                                                                {"", "Untitled.json"},
                                                                                {"..", "Untitled.json"},
                                                                                {"A/B:C\\D", "A-B-C-D.json"},
                                                                                {"Edit 3", "Edit 3.json"}};
    // One store is opened again for each case, so the index path has to follow the latest open.
    for (const auto& [project, file] : cases) {
        store.open(project);
        EXPECT_EQ(store.indexURL(), folder.path() / "Stills" / "Projects" / file) << file;
    }
}

TEST_F(StillStoreTest, NumbersRunOnFromTheHighestAndRenamingKeepsTheNumber)
{
    store.open("Edit");
    const Still first = store.add(exposed(0.5), "Interview A", std::nullopt);
    EXPECT_EQ(first.number, 1);
    EXPECT_EQ(first.name, "Still 1");
    EXPECT_EQ(first.clip, "Interview A");
    EXPECT_EQ(first.grade, exposed(0.5));
    const Still second = store.add({}, "B", std::nullopt);
    const Still third = store.add({}, "C", std::nullopt);
    store.rename(second.id, "  Warm look");
    EXPECT_EQ(store.stills()[1].name, "  Warm look") << "the store keeps the text as given";
    EXPECT_EQ(store.stills()[1].number, 2);
    // With 1 gone, the stills hold 2 and 3, so the next number is 3 + 1 = 4 and not the free 1.
    store.remove(first.id);
    EXPECT_EQ(store.add({}, "D", std::nullopt).number, 4) << "a gap below is not refilled";
    // Removing 4 and then 3 leaves only number 2, and the next still gets 3. The number comes from
    // the highest still present, not from a counter that remembers removed ones.
    store.remove(store.stills().back().id);
    store.remove(third.id);
    EXPECT_EQ(store.add({}, "E", std::nullopt).name, "Still 3");
}

TEST_F(StillStoreTest, AfterTheLastNumberTheLowestFreeOneIsTaken)
{
    store.open("Edit");
    store.add({}, "A", std::nullopt);
    const Still second = store.add({}, "B", std::nullopt);
    std::string text = readText(store.indexURL());
    // The first still is given the largest number by editing the written index, since adding
    // stills one by one could not get there. The 11 is the length of the searched text, and the
    // first match belongs to the first still because the index keeps the order of adding.
    text.replace(text.find("\"number\": 1"), 11, "\"number\": 2147483647");
    writeText(store.indexURL(), text);
    // A second store on the same folder is needed to see the edit; the first one was opened before
    // it.
    StillStore reader(store.directory());
    reader.open("Edit");
    ASSERT_EQ(reader.stills().size(), 2u);
    EXPECT_EQ(reader.stills()[0].number, kLastStillNumber);
    // The numbers in use are 2147483647 and 2. Nothing follows the highest, so the lowest free
    // number is 1; with 1 and 2 then taken, the next is 3.
    EXPECT_EQ(reader.add({}, "C", std::nullopt).name, "Still 1");
    EXPECT_EQ(reader.add({}, "D", std::nullopt).name, "Still 3") << "number 2 is taken by " << second.name;
}

TEST_F(StillStoreTest, TheIndexIsPrettySortedWithWholeSecondDatesAndReadsBackEqual)
{
    store.open("Edit");
    // This grade is built with a flow of its own, so the comparison at the end covers nested grade
    // data and not just default values.
    store.add(builders::graded({builders::flow({"Exposure"}, exposed(1.0))}), "Clip 1", std::nullopt);
    store.add({}, "Clip 2", std::nullopt);
    const std::string text = readText(store.indexURL());
    // The still's own keys stand at the second level of indentation.
    const auto key = [&](const char* name) { return text.find(std::string("\n    \"") + name + "\""); };
    // The keys must stand in alphabetical order. A missing key gives npos, the largest value,
    // which breaks the chain of comparisons for every key but the last; that is why `number` is
    // also compared with npos.
    const size_t clip = key("clip"), created = key("created"), grade = key("grade"), id = key("id"), name = key("name"),
                 number = key("number");
    EXPECT_TRUE(clip < created && created < grade && grade < id && id < name && name < number && number != text.npos)
        << text;
    EXPECT_NE(text.find("\n  {"), std::string::npos) << "pretty-printed";
    EXPECT_NE(text.find("\"created\": \"" + still_date::format(store.stills()[0].created) + "\""), std::string::npos);
    EXPECT_NE(text.find("\"id\": \"" + store.stills()[0].id.string() + "\""), std::string::npos);

    StillStore again(store.directory());
    again.open("Edit");
    EXPECT_EQ(again.stills(), store.stills());
}

TEST(StillDateTest, OnlyTheWrittenFormReads)
{
    // Parsing and formatting must be exact inverses for the written form. The count shows that the
    // time point holds whole seconds since 1970 in UTC.
    const auto moment = still_date::parse("2026-12-26T22:58:03Z");
    ASSERT_TRUE(moment);
    EXPECT_EQ(still_date::format(*moment), "2026-12-26T22:58:03Z");
    EXPECT_EQ(moment->time_since_epoch().count(), 1798325883);
    // Refused in turn are a fraction of a second, an offset instead of Z, a day the calendar
    // lacks, hour 24, a space instead of T, a sign in place of a year digit, and empty text.
    for (const char* bad : {"2026-12-26T22:58:03.5Z", "2026-12-26T22:58:03+01:00", "2026-02-30T10:00:00Z",
                            "2026-12-26T24:00:00Z", "2026-12-26 22:58:03Z", "+026-12-26T22:58:03Z", ""})
        EXPECT_FALSE(still_date::parse(bad)) << bad;
}

TEST_F(StillStoreTest, RenamingOrRemovingAnUnknownIdLeavesThePicturesOfOthers)
{
    store.open("Edit");
    const Still kept = store.add({}, "A", frame(64, 36));
    // The index is deleted on purpose: whether the file comes back shows which of the two calls
    // writes.
    fs::remove(store.indexURL());
    store.rename(Uuid::random(), "Other");
    EXPECT_FALSE(fs::exists(store.indexURL())) << "an unknown id writes nothing";
    store.remove(Uuid::random());
    EXPECT_TRUE(fs::exists(store.indexURL())) << "removing rewrites the index in any case";
    EXPECT_TRUE(fs::exists(store.thumbnailURL(kept.id)));
    EXPECT_TRUE(fs::exists(store.pictureURL(kept.id)));
    // Removing a known id deletes both picture files, and the thumbnail lookup must then give
    // nothing as well.
    store.remove(kept.id);
    EXPECT_FALSE(fs::exists(store.thumbnailURL(kept.id)));
    EXPECT_FALSE(fs::exists(store.pictureURL(kept.id)));
    EXPECT_FALSE(store.thumbnail(kept.id));
    EXPECT_TRUE(store.stills().empty());
}

TEST_F(StillStoreTest, PicturesAreScaledDownOnlyAndAStillWithoutOneWritesNone)
{
    store.open("Edit");
    const Still wide = store.add({}, "Wide", frame(1920, 1080));
    const auto thumbnail = store.thumbnail(wide.id);
    const auto picture = store.picture(wide.id);
    // Both pictures are dereferenced below, so the test has to stop here if either is missing.
    ASSERT_TRUE(thumbnail && picture);
    // The small picture is limited to a width of 480, and 1080 * 480 / 1920 = 270. The full
    // picture keeps its size here, as does the 300 pixel wide frame below in both files, because
    // nothing is enlarged.
    EXPECT_EQ(thumbnail->size(), QSize(480, 270));
    EXPECT_EQ(picture->size(), QSize(1920, 1080));
    EXPECT_LT(std::abs(qRed(picture->pixel(10, 10)) - 200), 6) << "the frame's colour survives";

    const Still narrow = store.add({}, "Narrow", frame(300, 200));
    EXPECT_EQ(store.thumbnail(narrow.id)->size(), QSize(300, 200));
    EXPECT_EQ(store.picture(narrow.id)->size(), QSize(300, 200));

    const Still none = store.add({}, "None", std::nullopt);
    EXPECT_FALSE(fs::exists(store.thumbnailURL(none.id)));
    EXPECT_FALSE(fs::exists(store.pictureURL(none.id)));
    EXPECT_EQ(store.stills().size(), 3u);
}

TEST(StillJpegTest, SizesAreCutToWholePixelsAndNeverBelowOne)
{
    // The height follows the width and loses its fraction: 563 * 480 / 1000 = 270.24 gives 270.
    // For 4000x2 the result 0.24 would be cut to 0, which is no valid picture, so it is raised to
    // 1. A limit wider than the picture changes nothing.
    const std::vector<std::tuple<QSize, int, QSize>> cases{
        {{1920, 1080}, 480, {480, 270}},    {{1920, 1080}, 3840, {1920, 1080}}, {{7680, 4320}, 480, {480, 270}},
        {{7680, 4320}, 3840, {3840, 2160}}, {{1000, 563}, 480, {480, 270}},     {{4000, 2}, 480, {480, 1}}};
    for (const auto& [size, width, expected] : cases)
        EXPECT_EQ(StillStore::jpegSize(size, width), expected) << size.width() << "x" << size.height();
    EXPECT_FALSE(StillStore::jpeg(QImage(), 480));
}

TEST_F(StillStoreTest, AMissingFullPictureFallsBackToTheSmallOneAndAMissingSmallOneIsTriedAgain)
{
    store.open("Edit");
    const Still still = store.add({}, "A", frame(1920, 1080));
    fs::remove(store.pictureURL(still.id));
    ASSERT_TRUE(store.picture(still.id));
    EXPECT_EQ(store.picture(still.id)->size(), QSize(480, 270));

    const Still other = store.add({}, "B", frame(640, 360));
    const fs::path hidden = store.thumbnailURL(other.id).string() + ".away";
    // The file is moved away before the first lookup, so the failure is real, and moving it back
    // lets the second lookup show that the failure was not remembered.
    fs::rename(store.thumbnailURL(other.id), hidden);
    EXPECT_FALSE(store.thumbnail(other.id));
    fs::rename(hidden, store.thumbnailURL(other.id));
    EXPECT_TRUE(store.thumbnail(other.id)) << "a failed load is not cached";
}

TEST_F(StillStoreTest, TheEarlierSingleIndexMovesToTheFirstProjectWithoutOne)
{
    store.open("Old");
    store.add({}, "Kept", std::nullopt);
    const fs::path legacy = store.directory() / "stills.json";
    // The earlier index is made by renaming a freshly written one, so both have the same format
    // and only the place differs.
    fs::rename(store.indexURL(), legacy);

    StillStore other(store.directory());
    // "Has" is opened before "New" because the move happens once: the first project without an
    // index takes the stills and the old file disappears. An empty list counts as an index.
    writeText(other.directory() / "Projects" / "Has.json", "[]");
    other.open("Has");
    EXPECT_TRUE(other.stills().empty());
    EXPECT_TRUE(fs::exists(legacy)) << "a project with its own index leaves it alone";

    other.open("New");
    ASSERT_EQ(other.stills().size(), 1u);
    EXPECT_EQ(other.stills()[0].clip, "Kept");
    EXPECT_FALSE(fs::exists(legacy));
    EXPECT_TRUE(fs::exists(other.directory() / "Projects" / "New.json"));
}

TEST_F(StillStoreTest, ADamagedIndexIsSetAsideAndTheProjectStartsEmpty)
{
    store.open("Edit");
    const Still still = store.add({}, "A", std::nullopt);
    const std::string good = readText(store.indexURL());
    // The quotes are part of the search, so the whole JSON value is exchanged and the text stays
    // valid JSON; only the form of the date is refused.
    const std::string date = "\"" + still_date::format(still.created) + "\"";
    std::string fractional = good;
    fractional.replace(fractional.find(date), date.size(), "\"2026-12-26T22:58:03.250Z\"");
    std::string missing = good;
    missing.replace(missing.find("\"clip\""), 6, "\"klip\"");
    // `replace` returns a reference to the local text, but the deduced return type is a plain
    // string, so the caller receives a copy.
    const auto numbered = [&](const char* number) {
        std::string text = good;
        return text.replace(text.find("\"number\": 1"), 11, std::string("\"number\": ") + number);
    };
    // The cases are text cut off in the middle, a fractional date, a missing "clip" key, an object
    // where a list is expected, and three numbers outside 1 to 2147483647, the last of them one
    // too high.
    for (const std::string& damaged : {std::string("[{\"id\": "), fractional, missing, std::string("{}"), numbered("0"),
                                       numbered("-3"), numbered("2147483648")}) {
        writeText(store.indexURL(), damaged);
        StillStore reader(store.directory());
        reader.open("Edit");
        EXPECT_TRUE(reader.stills().empty()) << damaged;
        EXPECT_FALSE(fs::exists(reader.indexURL())) << damaged;
    }
    // Every pass writes to the same path and has its file moved aside. A set-aside name used twice
    // would replace an earlier file and leave fewer than seven.
    EXPECT_EQ(setAsideCount(store.indexURL()), 7) << "each damaged file is kept aside under its own name";
}

TEST_F(StillStoreTest, AStillWithAGradeOutOfRangeIsSetAsideAndTheOthersLoad)
{
    store.open("Edit");
    store.add(exposed(1.0), "Good", std::nullopt);
    Grade wild;
    // `add` takes this grade and writes it; the range is applied when a store reads the index.
    // Unlike a damaged index, one refused still doesn't cost the project its other stills.
    wild.saturation = 9.0;
    store.add(wild, "Wild", std::nullopt);
    store.add(exposed(2.0), "Also good", std::nullopt);

    StillStore reader(store.directory());
    reader.open("Edit");
    ASSERT_EQ(reader.stills().size(), 2u);
    EXPECT_EQ(reader.stills()[0].clip, "Good");
    EXPECT_EQ(reader.stills()[1].clip, "Also good");
    EXPECT_EQ(setAsideCount(reader.indexURL()), 1) << "the refused still stays on disk, aside";

    // A third store reads what the second left on disk and must find the same two stills in the
    // same order.
    StillStore after(store.directory());
    after.open("Edit");
    EXPECT_EQ(after.stills(), reader.stills()) << "the fresh index holds the accepted stills";
}

} // namespace
