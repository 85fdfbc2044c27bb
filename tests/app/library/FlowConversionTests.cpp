/*
 * Checks how a grade without a flow list is turned into one that has it. The conversion edits the
 * grade in place and returns whether it changed anything, so a second call on the same grade has
 * to return false.
 */
#include <gtest/gtest.h>

#include "app/library/FlowConversion.hpp"

namespace {

// Reads the flow list without checking it, so the grade must already have one.
std::vector<std::string> names(const Grade& grade)
{
    std::vector<std::string> made;
    for (const Flow& flow : *grade.flows)
        made.push_back(flow.name);
    return made;
}

TEST(FlowConversion, NeutralGradeGetsTheTwoTransforms)
{
    Grade grade;
    ASSERT_TRUE(convertToFlows(grade));
    EXPECT_EQ(names(grade), (std::vector<std::string>{"CST IN", "CST OUT"}));
    EXPECT_EQ(grade.workingSpace, WorkingSpace::davinci);
    EXPECT_EQ(grade.flows->front().tools, std::vector<std::string>{Flow::input});
    // The input transform starts bypassed while the output transform is active.
    EXPECT_TRUE(grade.flows->front().isBypassed());
    EXPECT_EQ(grade.flows->back().tools, std::vector<std::string>{Flow::output});
    EXPECT_FALSE(grade.flows->back().isBypassed());
}

TEST(FlowConversion, CorrectionsBecomeAFlowAndStayOnTop)
{
    Grade grade;
    grade.exposure = 0.4;
    // Copied before the conversion, because the new flow has to hold the grade as it was, without
    // a flow list.
    const Grade old = grade;
    ASSERT_TRUE(convertToFlows(grade));
    EXPECT_EQ(names(grade), (std::vector<std::string>{"CST IN", "Corrections", "CST OUT"}));
    const Flow& corrections = (*grade.flows)[1];
    EXPECT_EQ(corrections.settings, old);
    EXPECT_EQ(
        corrections.tools,
        (std::vector<std::string>{"Exposição", "Balanço de branco", "Log Wheels", "Curvas", "Contraste e saturação"}));
    // The correction is kept on the grade as well as copied into the flow. Unlike the neutral
    // grade, this one gets no working space.
    EXPECT_EQ(grade.exposure, 0.4);
    EXPECT_FALSE(grade.workingSpace);
    const Grade converted = grade;
    EXPECT_FALSE(convertToFlows(grade)) << "a second selection changes nothing";
    EXPECT_EQ(grade, converted);
}

TEST(FlowConversion, AnEmptyFlowListIsLeftAlone)
{
    Grade grade;
    // A list that is present but empty counts as already converted.
    grade.flows = std::vector<Flow>{};
    EXPECT_FALSE(convertToFlows(grade));
    EXPECT_TRUE(grade.flows->empty());
}

} // namespace
