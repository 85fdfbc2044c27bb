/*
 * Checks how a timeline name becomes a project file name. ProjectFileName::stem turns the name
 * into a bounded stem that a file can hold, and ProjectFileName::file adds a number when the plain
 * name already belongs to another timeline. Ownership is read from the timelineName inside the
 * existing file, so the tests write such files between calls.
 */
#include <gtest/gtest.h>

#include "app/timeline/ProjectFileName.hpp"
#include "platform/paths/Files.hpp"
#include "tests/support/TempDir.hpp"

namespace {

void writeProjectNamed(const std::filesystem::path& file, const std::string& json)
{
    // A failed ASSERT returns from this helper only; the calling test goes on.
    std::error_code error;
    ASSERT_TRUE(platform::files::writeAtomically(file, json, error)) << error.message();
}

TEST(ProjectFileName, StemReplacesWhatNoFileNameHolds)
{
    const std::string e = "\xC3\xA9"; // é, two bytes
    std::string longName;
    // 150 characters of two bytes make 300 bytes, which are cut to 200, or 100 whole characters.
    // With "x" in front, 200 bytes would split a character, so the cut falls at 1 + 198 = 199.
    for (int i = 0; i < 150; ++i)
        longName += e;
    // Separators, control characters and bytes that are not valid UTF-8 each become one dash,
    // while *?<>| stay. A name made only of dots becomes Untitled, but "..A" is kept. The NUL case
    // passes its length, as the string would otherwise end at "A".
    const struct {
        std::optional<std::string> name;
        std::string stem;
    } cases[] = {
        {"A/B:C\\D", "A-B-C-D"},
        {std::nullopt, "Untitled"},
        {"", "Untitled"},
        {"..", "Untitled"},
        {".", "Untitled"},
        {"...", "Untitled"},
        {"..A", "..A"},
        {std::string("A\0B", 3), "A-B"},
        {"A\nB\tC\x7f", "A-B-C-"},
        {"Caf\xC3\xA9 *?<>|", "Caf\xC3\xA9 *?<>|"},
        {"bad\xFF\xFEutf", "bad--utf"},
        {longName, longName.substr(0, 200)},
        {"x" + longName, "x" + longName.substr(0, 198)}, // never half a character
    };
    for (const auto& c : cases) {
        const std::string stem = ProjectFileName::stem(c.name);
        EXPECT_EQ(stem, c.stem) << c.name.value_or("(none)");
        EXPECT_LE(stem.size(), ProjectFileName::kMaxStemBytes);
    }
}

TEST(ProjectFileName, AnotherTimelinesFileIsPassedOver)
{
    testing_support::TempDir dir;
    // The call only works out a path and creates nothing, so the test writes each file itself. All
    // three names give the stem A-B: A/B finds its own file again, A:B passes over it to number 2,
    // and A\B passes over both to number 3.
    EXPECT_EQ(ProjectFileName::file(dir.path(), "A/B"), dir / "A-B.json");
    writeProjectNamed(dir / "A-B.json", R"({"timelineName":"A/B"})");
    EXPECT_EQ(ProjectFileName::file(dir.path(), "A/B"), dir / "A-B.json");
    EXPECT_EQ(ProjectFileName::file(dir.path(), "A:B"), dir / "A-B 2.json");
    writeProjectNamed(dir / "A-B 2.json", R"({"timelineName":"A:B"})");
    EXPECT_EQ(ProjectFileName::file(dir.path(), "A:B"), dir / "A-B 2.json");
    EXPECT_EQ(ProjectFileName::file(dir.path(), "A\\B"), dir / "A-B 3.json");
    // A project of no timeline name answers for the absent name only.
    writeProjectNamed(dir / "Untitled.json", R"({"version":1})");
    EXPECT_EQ(ProjectFileName::file(dir.path(), std::nullopt), dir / "Untitled.json");
    EXPECT_EQ(ProjectFileName::file(dir.path(), "Untitled"), dir / "Untitled 2.json");
    EXPECT_EQ(ProjectFileName::file(dir.path(), ".."), dir / "Untitled 2.json") << "never the hidden ...json";
}

TEST(ProjectFileName, UnreadableFileStaysTheTimelinesToBeSetAside)
{
    testing_support::TempDir dir;
    // A file that cannot be parsed, or whose timelineName is not a string, names no other owner,
    // so it is not passed over and no number is added.
    writeProjectNamed(dir / "T.json", "{ not json");
    EXPECT_EQ(ProjectFileName::file(dir.path(), "T"), dir / "T.json");
    writeProjectNamed(dir / "U.json", R"({"timelineName":7})");
    EXPECT_EQ(ProjectFileName::file(dir.path(), "U"), dir / "U.json");
}

} // namespace
