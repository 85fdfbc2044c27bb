// The core bridge: grade texts to programs or sampled cubes, spatial margins, link ids.

#include <gtest/gtest.h>

#include "plugin/MirandelBridge.hpp"
#include "tests/plugin/ServiceTestSupport.hpp"

namespace {

using namespace service_tests;

// Encodes an otherwise default grade with `count` wheels. The result is still well-formed JSON, so
// a refusal has to come from reading the grade, not from parsing the text.
std::string withWheels(size_t count)
{
    Grade grade;
    grade.wheels.resize(count);
    json::Value value = json::encode(grade);
    return json::compact(value);
}

} // namespace

TEST(MirandelBridge, TextsThatAreNoAcceptableGradeGiveNothing)
{
    Grade tooBright;
    tooBright.exposure = 50; // beyond the project reader's range
    // The ways to fail: broken JSON, an object without the grade's fields, too few or too many
    // wheels, and a value out of range.
    for (const std::string& bad :
         {std::string("not json"), std::string("{}"), withWheels(3), withWheels(5), text(tooBright)}) {
        EXPECT_FALSE(MirandelBridge::lut(bad)) << bad;
        // A refused text gives the same margin as a grade without spatial passes, so 0 alone does
        // not tell a caller that the grade was bad.
        EXPECT_EQ(MirandelBridge::spatialMargin(bad, 1920), 0) << bad;
    }
}

TEST(MirandelBridge, AGradeWithAProgramGivesModeFourWithItsTables)
{
    const auto description = MirandelBridge::lut(text(programGrade()));
    ASSERT_TRUE(description);
    EXPECT_EQ(description->mode, 4);
    EXPECT_GE(description->program.size(), 4u);
    // The program comes in groups of four elements, and the check above asks for at least one
    // group.
    EXPECT_EQ(description->program.size() % 4, 0u);
    EXPECT_TRUE(description->samples.empty());
    EXPECT_TRUE(description->tableData.empty()); // the state's cache adds those
    // Without spatial passes the margin is 0.
    EXPECT_EQ(MirandelBridge::spatialMargin(text(programGrade()), 1920), 0);
}

TEST(MirandelBridge, AGradeWithoutStepsIsSampledAsACube)
{
    const auto description = MirandelBridge::lut(text(neutralGrade()));
    ASSERT_TRUE(description);
    ASSERT_EQ(description->mode, 2);
    ASSERT_EQ(description->samples.size(), MirandelBridge::kCubeFloats);
    // 65 x 65 x 65 entries of four 4-byte floats: 274,625 x 16 = 4,394,000 bytes.
    EXPECT_EQ(description->samples.size() * sizeof(float), 4394000u);
    // Red fastest, blue slowest; the neutral grade passes colours through.
    const size_t entry = 4 * (64 + 65 * 65 * 32);
    // The entry has red at step 64 of 64, green at 0 and blue at 32 of 64, hence (1, 0, 0.5) with
    // 1 in the fourth float.
    EXPECT_NEAR(description->samples[entry + 0], 1.0f, 1e-4);
    EXPECT_NEAR(description->samples[entry + 1], 0.0f, 1e-4);
    EXPECT_NEAR(description->samples[entry + 2], 0.5f, 1e-4);
    EXPECT_EQ(description->samples[entry + 3], 1.0f);
}

TEST(MirandelBridge, ASpatialGradeNeedsAMarginThatGrowsWithTheWidth)
{
    const std::string grade = text(spatialGrade());
    const int margin = MirandelBridge::spatialMargin(grade, 1920);
    EXPECT_GT(margin, 0);
    EXPECT_GE(MirandelBridge::spatialMargin(grade, 3840), margin);
}

TEST(MirandelBridge, SpatialCompilationIsCachedForEightGrades)
{
    // Nine distinct spatial grades leave eight; the first, evicted, is compiled again on its next use.
    std::vector<std::string> grades;
    // Exposures from 0 to 0.8 make the nine texts differ, one more than the cache holds.
    for (int i = 0; i < 9; ++i) {
        Grade grade = spatialGrade();
        (*grade.flows)[0].settings.exposure = 0.1 * i;
        grades.push_back(text(grade));
    }
    std::vector<int> margins;
    for (const std::string& grade : grades)
        margins.push_back(MirandelBridge::spatialMargin(grade, 1920));
    // The cache outlives a single test, but nine new grades fill it whatever it held before, so
    // the exact size can be compared.
    EXPECT_EQ(MirandelBridge::spatialCacheSize(), MirandelBridge::kSpatialCacheLimit);
    EXPECT_EQ(MirandelBridge::spatialMargin(grades[0], 1920), margins[0]);
    EXPECT_GT(margins[0], 0);
    EXPECT_EQ(MirandelBridge::spatialCacheSize(), MirandelBridge::kSpatialCacheLimit);
}

TEST(MirandelBridge, NewInstancesAreUpperCaseIdsThatPassTheCheck)
{
    const std::string id = MirandelBridge::makeInstance();
    EXPECT_TRUE(MirandelBridge::isValidInstance(id));
    EXPECT_EQ(id.size(), 36u);
    EXPECT_EQ(id.find_first_of("abcdef"), std::string::npos);
    EXPECT_NE(MirandelBridge::makeInstance(), id);
    EXPECT_FALSE(MirandelBridge::isValidInstance("abc"));
    EXPECT_FALSE(MirandelBridge::isValidInstance(""));
    // Lower-case digits pass the check too, although new ids are written in upper case.
    EXPECT_TRUE(MirandelBridge::isValidInstance("77d23786-6a3f-40fe-bc4c-5c4987e5abce"));
}
