/*
 * Checks when a clip's grade counts as one worth marking. The helpers build flows and grades in
 * one expression, and the tests then vary one thing at a time: the flow list, the bypass, the
 * tools or a single setting.
 */
#include <functional>

#include <gtest/gtest.h>

#include "app/library/GradeMark.hpp"

namespace {

Flow flow(std::vector<std::string> tools, Grade settings = Grade(), bool bypassed = false)
{
    Flow made;
    made.tools = std::move(tools);
    made.settings = std::move(settings);
    // The field is written just for a bypassed flow; otherwise it keeps its default, as in a flow
    // where bypass was never touched.
    if (bypassed)
        made.bypassed = true;
    return made;
}

Grade withFlows(std::vector<Flow> flows)
{
    Grade grade;
    grade.flows = std::move(flows);
    return grade;
}

// Applies one change to a default grade, so that each case differs from neutral in the named
// fields alone.
Grade settings(const std::function<void(Grade&)>& change)
{
    Grade grade;
    change(grade);
    return grade;
}

TEST(GradeMark, FlowListsAndTransformTools)
{
    Grade corrected;
    corrected.exposure = 1.0;
    EXPECT_FALSE(hasGrade(corrected)) << "no flow list, whatever the grade's own fields";
    EXPECT_FALSE(hasGrade(withFlows({})));
    // A transform tool counts by its presence, even with neutral settings.
    EXPECT_TRUE(hasGrade(withFlows({flow({Flow::input}), flow({Flow::output})})));
    // Both flows would count if they were active, the first by its tool and the second by its
    // exposure. Bypassing them removes both.
    EXPECT_FALSE(hasGrade(withFlows({flow({Flow::input}, Grade(), true), flow({"Exposição"}, corrected, true)})));
    // With no tools listed, a colour transform in the settings is enough.
    EXPECT_TRUE(hasGrade(withFlows({flow({}, settings([](Grade& g) { g.cst = ColorSpaceTransform(); }))})));
}

TEST(GradeMark, WhatCountsInAFlowsSettings)
{
    struct Case {
        const char* what;
        std::function<void(Grade&)> change;
        bool counts;
    };
    const std::vector<Case> cases{
        {"transfer", [](Grade& g) { g.transfer = Transfer::linear; }, false},
        {"gamut", [](Grade& g) { g.gamut = Gamut::rec2020; }, false},
        {"working space", [](Grade& g) { g.workingSpace = WorkingSpace::davinci; }, false},
        {"output fields",
         [](Grade& g) {
             g.outputTransfer = Transfer::srgb;
             g.outputGamut = Gamut::p3;
         },
         false},
        {"neutral primaries", [](Grade& g) { g.primaries = ResolvePrimaries(); }, false},
        {"a disabled stage",
         [](Grade& g) {
             // The same exposure counts in the last case, so it is the disabled stage that cancels
             // it here.
             g.exposure = 0.1;
             g.disabledStages = std::set<CorrectionStage>{CorrectionStage::exposure};
         },
         false},
        {"exposure 0.1", [](Grade& g) { g.exposure = 0.1; }, true},
    };
    // The flow is active and has a correction tool in each case. The cases expected to be false
    // show that such a tool does not count by itself, unlike a transform tool.
    for (const Case& c : cases)
        EXPECT_EQ(hasGrade(withFlows({flow({"Exposição"}, settings(c.change))})), c.counts) << c.what;
}

} // namespace
