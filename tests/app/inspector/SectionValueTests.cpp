/*
 * Checks how the inspector's value rows read and write a grade's optional settings. The rows are
 * reached by index, through functions or tables of getters and setters, and each write is followed
 * by a look at the grade. The common rule is that neutral values should leave no settings behind,
 * though sharpening keeps its own once they exist.
 */
#include <gtest/gtest.h>

#include "app/inspector/BasicAdjustments.hpp"
#include "app/inspector/NoiseRows.hpp"
#include "app/inspector/SharpenRows.hpp"

namespace {

TEST(BasicAdjustments, WhiteBalanceComesAndGoesAndAmountCreatesSharpenSettings)
{
    Grade grade;
    EXPECT_EQ(inspector::basicValue(3, grade), 0);
    inspector::setBasicValue(3, 0.25, grade);
    ASSERT_TRUE(grade.whiteBalance);
    EXPECT_EQ(grade.whiteBalance->temperature, 0.25);
    EXPECT_EQ(grade.whiteBalance->tint, 0);
    // The tint is already 0, so a zero temperature makes the pair neutral and the whole setting is
    // dropped.
    inspector::setBasicValue(3, 0, grade);
    EXPECT_FALSE(grade.whiteBalance);

    // Writing the amount creates the sharpen settings on demand, with the other members at their
    // defaults.
    inspector::setBasicValue(5, 1, grade);
    SharpenSettings expected;
    expected.amount = 1;
    EXPECT_EQ(grade.sharpen, expected);
    EXPECT_EQ(inspector::basicValue(5, grade), 1);
}

TEST(BasicAdjustments, ResetZeroesOnlyTheAmountAndCreatesNoSharpenSettings)
{
    Grade grade;
    grade.exposure = 1.5;
    grade.contrast = 1.3;
    grade.whiteBalance = WhiteBalance{0.2, -0.1};
    inspector::resetBasic(grade);
    EXPECT_EQ(grade, Grade());

    grade.sharpen = SharpenSettings{1.2, 2, 1.5, 0.5, 0.3, 0.7, 0.01, 0.02, 0.9};
    inspector::resetBasic(grade);
    // Only the first number, the amount, goes to 0; the other eight keep the user's tuning.
    EXPECT_EQ(grade.sharpen, (SharpenSettings{0, 2, 1.5, 0.5, 0.3, 0.7, 0.01, 0.02, 0.9}));
    inspector::clearBasic(grade);
    EXPECT_TRUE(grade.sharpen);

    const std::vector<std::string> tools = inspector::basicSectionTools();
    EXPECT_EQ(tools.size(), 3u);
    EXPECT_EQ(std::count(tools.begin(), tools.end(), std::string(Flow::sharpen)), 0);
}

TEST(SharpenRows, CoringRowsShowThreeDecimalsAndTheDefaultsAreTheRowResets)
{
    const auto& specs = inspector::sharpenSpecs();
    const SharpenSettings neutral;
    // One default per row, in table order, so a new or moved row needs a change here too.
    const double defaults[] = {0.5, 1, 1, 1, 0, 1, 0, 0, 1};
    for (std::size_t i = 0; i < specs.size(); ++i) {
        EXPECT_EQ(specs[i].decimals, i == 6 || i == 7 ? 3 : 2) << specs[i].name;
        EXPECT_EQ(specs[i].key.get(neutral), defaults[i]) << specs[i].name;
    }
    SharpenSettings changed;
    specs[2].key.set(changed, 1.5);
    EXPECT_EQ(changed.fine, 1.5);
}

// The blend row shows (1 - blend) * 100, so the default blend of 1 reads 0. An entry of 250 is
// held at 100 and stores blend 0, and -5 is held at 0 and stores 1. Luma is stored as typed.
TEST(NoiseRows, TheBlendRowShowsTheInvertedBlendAtAHundredfoldScale)
{
    const auto& specs = inspector::noiseSpecs();
    const NoiseSettings neutral;
    EXPECT_EQ(specs[0].scale * specs[0].key.get(neutral), 20);
    EXPECT_EQ(specs[1].scale * specs[1].key.get(neutral), 30);
    EXPECT_EQ(specs[2].scale * specs[2].key.get(neutral), 0);
    EXPECT_EQ(specs[2].step(), 1);
    EXPECT_EQ(specs[0].step(), 0.5);

    NoiseSettings noise;
    specs[2].key.set(noise, inspector::noiseStored(specs[2], 250));
    EXPECT_EQ(noise.blend, 0);
    specs[2].key.set(noise, inspector::noiseStored(specs[2], -5));
    EXPECT_EQ(noise.blend, 1);
    specs[0].key.set(noise, inspector::noiseStored(specs[0], 12.5));
    EXPECT_EQ(noise.luma, 12.5);
}

TEST(MatteRows, ANeutralRefinementIsNeverKept)
{
    const auto& specs = inspector::matteSpecs();
    QualifierSettings qualifier;
    inspector::setMatteValue(specs[0], 12, qualifier);
    MatteFinesse expected;
    expected.blurRadius = 12;
    EXPECT_EQ(qualifier.finesse, expected);
    inspector::setMatteValue(specs[0], 0, qualifier);
    EXPECT_FALSE(qualifier.finesse);
    // The neutral white clip is 100, not 0. An entry of 150 is held at 100, so it changes nothing
    // and no refinement is created.
    inspector::setMatteValue(specs[4], 150, qualifier);
    EXPECT_FALSE(qualifier.finesse);
    inspector::setMatteValue(specs[4], 80, qualifier);
    ASSERT_TRUE(qualifier.finesse);
    EXPECT_EQ(qualifier.finesse->whiteClip, 80);
}

} // namespace
