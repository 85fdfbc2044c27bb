/*
 * Checks how clicks, a marquee and the label menu item move the selection, and which tool panel or
 * tab opens as a result. The selection is one main index plus a set of extra indices that leaves
 * the main one out; an index with no flow behind it counts as no selection. The host's counters
 * and call list show how much interface work a change caused, so a test can fail on needless work
 * even when the state is right.
 */
#include <gtest/gtest.h>

#include "tests/app/flow/FlowFixtures.hpp"

using namespace flow_fixtures;

namespace {

using Mods = FlowEditor::Modifiers;
// The first field is the command key, the second shift.
const Mods kCommand{true, false};
const Mods kShift{false, true};

TEST(Selection, DerivedValuesCheckTheSelectionAgainstTheFlows)
{
    Bench b({namedFlows(3)});
    b.state.selectedFlow = 5;
    b.state.extraSelectedFlows = {1};
    // Index 5 is out of range for three flows, and the valid extra index 1 does not count on its
    // own; the settings fall back to a default grade.
    EXPECT_TRUE(b.editor.selectedFlows().empty());
    EXPECT_EQ(b.editor.selectedSettings(), Grade());
    // A grade may have no flow list at all. The editor must then report an empty list, even though
    // index 0 is selected.
    b.grade().flows.reset();
    b.state.selectedFlow = 0;
    EXPECT_TRUE(b.editor.flows().empty());
    EXPECT_TRUE(b.editor.selectedFlows().empty());
}

TEST(Selection, Clicks)
{
    struct Case {
        const char* what;
        int selected;
        std::set<int> extra;
        int tag;
        std::optional<Mods> mods;
        int wantSelected;
        std::set<int> wantExtra;
    };
    // Removing the main card promotes an extra one (1 with {3} becomes 3), but the last chosen
    // card cannot be removed. A shift click from 4 to 1 keeps 4 as the main card and fills in 1, 2
    // and 3; on the main card itself the range is empty, which drops the old extras.
    const Case cases[] = {
        {"ctrl adds", 0, {}, 2, kCommand, 0, {2}},
        {"ctrl removes the selected one", 1, {3}, 1, kCommand, 3, {}},
        {"ctrl on the only chosen card", 1, {}, 1, kCommand, 1, {}},
        {"ctrl without a selection", -1, {}, 2, kCommand, 2, {}},
        {"shift range", 4, {}, 1, kShift, 4, {1, 2, 3}},
        {"shift on the selected card", 4, {2}, 4, kShift, 4, {}},
        {"shift without a selection", 9, {}, 1, kShift, 1, {}},
        {"ctrl wins over shift", 0, {}, 3, Mods{true, true}, 0, {3}},
        {"plain click", 0, {1, 2}, 3, std::nullopt, 3, {}},
    };
    for (const Case& c : cases) {
        Bench b({namedFlows(5)});
        b.state.selectedFlow = c.selected;
        b.state.extraSelectedFlows = c.extra;
        b.editor.selectFlow(c.tag, c.mods);
        EXPECT_EQ(b.state.selectedFlow, c.wantSelected) << c.what;
        EXPECT_EQ(b.state.extraSelectedFlows, c.wantExtra) << c.what;
        EXPECT_EQ(b.host.rebuilds, 0) << c.what;
    }
}

TEST(Selection, ShiftClickOnlyRestyles)
{
    Bench b({namedFlows(5)});
    b.state.selectedFlow = 4;
    b.editor.selectFlow(1, kShift);
    EXPECT_EQ(b.host.refreshes, 1);
    // The main flow has not changed, so neither a sync nor a render is due.
    EXPECT_EQ(b.host.syncs + b.host.renders, 0);
}

TEST(Selection, PlainClickShowsTheLastToolAndTheSettingsTab)
{
    Bench b({clip({flow("A", {Flow::input, "Curvas"}), flow("B")})});
    b.editor.selectFlow(0, std::nullopt);
    ASSERT_EQ(b.host.routes.size(), 1u);
    // The route follows the last tool of the flow, "Curvas", not the input transform before it.
    EXPECT_EQ(b.host.routes[0], (ToolRoute{1, "Custom Curves", ToolRoute::Then::syncHueCurve}));
    EXPECT_EQ(b.host.tabs, std::vector<int>{1});
    b.host.routes.clear();
    b.host.tabs.clear();
    b.editor.selectFlow(1, std::nullopt);
    EXPECT_TRUE(b.host.routes.empty());
    EXPECT_TRUE(b.host.tabs.empty());
    // These counters were not cleared between the clicks: the flow without tools opens nothing but
    // still syncs and renders.
    EXPECT_EQ(b.host.syncs, 2);
    EXPECT_EQ(b.host.renders, 2);
}

TEST(Selection, AMarqueeFollowsTheBandAndSyncsOncePerChangeOfTheSelectedFlow)
{
    struct Step {
        std::vector<int> hits;
        int wantSelected;
        std::set<int> wantExtra;
        int wantSyncs;
    };
    // One bench serves all steps, so each starts from the previous selection and the wanted syncs
    // are running totals. First 0 is outside the band and 2 takes over; 2 stays while it is hit;
    // {3} moves the selection again; an empty band keeps 3.
    Bench b({namedFlows(5)});
    b.state.selectedFlow = 0;
    for (const Step& step :
         {Step{{4, 2}, 2, {4}, 1}, Step{{2, 3, 4}, 2, {3, 4}, 1}, Step{{3}, 3, {}, 2}, Step{{}, 3, {}, 2}}) {
        b.editor.marquee(step.hits);
        EXPECT_EQ(b.state.selectedFlow, step.wantSelected) << step.hits.size();
        EXPECT_EQ(b.state.extraSelectedFlows, step.wantExtra) << step.hits.size();
        EXPECT_EQ(b.host.syncs, step.wantSyncs) << step.hits.size();
    }
    EXPECT_EQ(b.host.rebuilds, 0);
    EXPECT_TRUE(b.state.undoHistory.empty());
}

TEST(Selection, TheLabelItemSelectsTheCardShowsItsFlowAndFocusesTheField)
{
    Bench b({namedFlows(3)});
    b.state.selectedFlow = 1;
    b.editor.editNodeLabel(2);
    EXPECT_EQ(b.state.selectedFlow, 2);
    // The label comes last, after the cards and the sync have caught up with the new selection.
    EXPECT_EQ(b.host.calls, (std::vector<std::string>{"cards", "sync", "label"}));
}

TEST(ShowTool, TheRoutingTable)
{
    using Then = ToolRoute::Then;
    struct Case {
        const char* tool;
        ToolRoute route;
    };
    // Names must match exactly, including case: "qualifier" gets the default route. A route
    // without a panel may still ask for the settings tab, which differs from the default route
    // that opens nothing.
    const Case cases[] = {
        {"Qualifier", {3, "HSL Mask", Then::syncQualifier}},
        {"Advanced White Balance", {4, "Advanced White Balance", Then::syncQualifierAndOverlay}},
        {"Mask Window", {5, "Mask Window", Then::syncQualifierAndOverlay}},
        {"Log Wheels", {0, "Primaries", Then::syncHueCurve}},
        {"Curvas", {1, "Custom Curves", Then::syncHueCurve}},
        {"Hue Curves", {2, "Hue Curves", Then::syncHueCurve}},
        {"Exposição", {std::nullopt, "", Then::settingsTab}},
        {"Sharpen", {std::nullopt, "", Then::settingsTab}},
        {"Custom LUT", {}},
        {"CST de entrada", {}},
        {"qualifier", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToolRoute::of(c.tool), c.route) << c.tool;

    Bench b({namedFlows(1)});
    b.editor.showTool("Exposição");
    EXPECT_EQ(b.host.tabs, std::vector<int>{1});
    EXPECT_TRUE(b.host.routes.empty());
    b.editor.showTool(Flow::lut);
    // Still one tab from the call before, so this tool opened nothing.
    EXPECT_EQ(b.host.tabs.size(), 1u);
    EXPECT_TRUE(b.host.routes.empty());
}

} // namespace
