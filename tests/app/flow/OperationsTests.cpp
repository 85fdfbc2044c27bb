/*
 * Runs a flow editor on a Bench, which holds a project with one clip per list entry, the editor's
 * state and a host that records calls, and checks what bypassing, resetting, renaming, deleting
 * and arranging leave behind. Tests write flags, positions and the selection straight into the
 * flows and state, then call one editor operation and read the result back. Those direct writes
 * add no undo step, so whatever the undo list holds came from the editor.
 */
#include <gtest/gtest.h>

#include "tests/app/flow/FlowFixtures.hpp"

using namespace flow_fixtures;

namespace {

// Collects the flags so that one comparison covers the whole clip. An unset flag and a stored
// false stay distinct here, which the bypass tests depend on.
std::vector<std::optional<bool>> flags(Bench& b)
{
    std::vector<std::optional<bool>> out;
    for (const Flow& f : b.flows())
        out.push_back(f.bypassed);
    return out;
}

TEST(Bypass, ToggleStoresTrueThenFalse)
{
    Bench b({namedFlows(2)});
    b.editor.toggleNode(1);
    // The first toggle turns an unset flag into true and also selects the node; the second stores
    // false instead of going back to unset.
    EXPECT_EQ(b.flows()[1].bypassed, true);
    EXPECT_EQ(b.state.selectedFlow, 1);
    b.editor.toggleNode(1);
    EXPECT_EQ(b.flows()[1].bypassed, false);
    // Index 7 is past the two flows, so the call must leave the selection at 1.
    b.editor.toggleNode(7);
    EXPECT_EQ(b.state.selectedFlow, 1);
}

TEST(Bypass, AllFlows)
{
    Bench b({namedFlows(3)});
    for (Flow& f : b.flows())
        f.bypassed = true;
    // With every flow bypassed, the toggle clears all flags to unset, not to false.
    b.editor.toggleAllFlows();
    EXPECT_EQ(flags(b), (std::vector<std::optional<bool>>{std::nullopt, std::nullopt, std::nullopt}));
    b.flows()[0].bypassed = true;
    b.flows()[1].bypassed = true;
    // Flow 2 is still unset, so the mixed list goes to true throughout rather than each flag being
    // flipped.
    b.editor.toggleAllFlows();
    EXPECT_EQ(flags(b), (std::vector<std::optional<bool>>{true, true, true}));
}

TEST(Bypass, ChosenFlows)
{
    Bench b({namedFlows(3)});
    b.state.selectedFlow = 0;
    b.flows()[0].bypassed = true;
    // A single chosen flow behaves like a node toggle: true becomes a stored false.
    b.editor.toggleChosenFlows();
    EXPECT_EQ(b.flows()[0].bypassed, false);
    // Index 9 names no flow. Flows 0 (false) and 2 (unset) are the real choice, so the next toggle
    // sets both to true and leaves flow 1 alone.
    b.state.extraSelectedFlows = {2, 9};
    b.editor.toggleChosenFlows();
    EXPECT_EQ(flags(b), (std::vector<std::optional<bool>>{true, std::nullopt, true}));
    // Now both chosen flows are true, and a multiple choice clears to unset where a single one
    // stored false. The stale 9 remains in the set.
    b.editor.toggleChosenFlows();
    EXPECT_EQ(flags(b), (std::vector<std::optional<bool>>{std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_EQ(b.state.extraSelectedFlows, (std::set<int>{2, 9}));
}

TEST(Reset, KeepsTheTransformsAndAppendsTheHistoryLine)
{
    Flow f = flow("A", {Flow::input, "Log Wheels", Flow::output});
    f.settings.lut = CustomLUT{"x.cube", "x", 1, std::nullopt};
    // The history starts at 80 lines with a distinct first one, so that a dropped line can be
    // noticed: after the reset there are still 80, the front is "line" and the new entry is last.
    f.history = std::vector<std::string>(80, "line");
    (*f.history)[0] = "first";
    Flow plain = flow("B", {"Curvas"});
    plain.bypassed = true;
    plain.position = std::vector<double>{3, 4};
    Bench b({clip({f, plain})});
    b.editor.resetNode(0);
    EXPECT_EQ(b.flows()[0].tools, (std::vector<std::string>{Flow::input, Flow::output}));
    Grade expected;
    expected.cst = ColorSpaceTransform::input;
    EXPECT_EQ(b.flows()[0].settings, expected);
    EXPECT_EQ(b.flows()[0].history->size(), 80u);
    EXPECT_EQ(b.flows()[0].history->front(), "line");
    EXPECT_EQ(b.flows()[0].history->back(), "Flow grade reset");
    // A flow with neither transform ends up with no tools and a default grade, while its name,
    // bypass flag and position survive.
    b.editor.resetNode(1);
    EXPECT_TRUE(b.flows()[1].tools.empty());
    EXPECT_EQ(b.flows()[1].settings, Grade());
    EXPECT_EQ(b.flows()[1].name, "B");
    EXPECT_EQ(b.flows()[1].bypassed, true);
    EXPECT_EQ(b.flows()[1].position, (std::vector<double>{3, 4}));
}

TEST(Rename, ToTheSameNameRecordsNothing)
{
    Bench b({namedFlows(2)});
    b.state.selectedFlow = 1;
    b.editor.renameFlow("B");
    EXPECT_TRUE(b.state.undoHistory.empty());
    b.editor.renameFlow("");
    EXPECT_EQ(b.flows()[1].name, "");
    // The count covers both renames: the unchanged name caused no rebuild, and the empty name,
    // which is accepted, caused one.
    EXPECT_EQ(b.host.rebuilds, 1);
}

TEST(Delete, TheSelectionAfterwards)
{
    struct Case {
        std::set<int> doomed;
        int count;
        int selected;
        std::vector<std::string> left;
    };
    // The selection lands on the lowest deleted index, capped at the last flow left: {1, 3} of 5
    // gives 1, {3, 4} of 5 leaves three flows and gives 2, and an empty list gives -1. An index
    // past the end, such as 8, is ignored.
    const Case cases[] = {
        {{3}, 5, 3, {"A", "B", "C", "E"}}, {{4}, 5, 3, {"A", "B", "C", "D"}},
        {{1}, 5, 1, {"A", "C", "D", "E"}}, {{0}, 1, -1, {}},
        {{1, 3}, 5, 1, {"A", "C", "E"}},   {{3, 4}, 5, 2, {"A", "B", "C"}},
        {{0, 1, 2, 3, 4}, 5, -1, {}},      {{2, 8}, 5, 2, {"A", "B", "D", "E"}},
    };
    for (const Case& c : cases) {
        Bench b({namedFlows(c.count)});
        b.state.selectedFlow = 0;
        b.state.extraSelectedFlows = {4};
        b.editor.deleteFlows(c.doomed);
        // The message reads the first doomed index, so a new case needs at least one.
        EXPECT_EQ(b.state.selectedFlow, c.selected) << *c.doomed.begin() << " of " << c.count;
        EXPECT_EQ(b.names(), c.left);
        EXPECT_TRUE(b.state.extraSelectedFlows.empty());
    }
}

TEST(Delete, TheCardMenuOutsideAMultipleChoiceDeletesOnlyItsFlow)
{
    Bench b({namedFlows(5)});
    b.state.selectedFlow = 0;
    b.state.extraSelectedFlows = {1};
    b.editor.deleteMenuNode(3);
    EXPECT_EQ(b.names(), (std::vector<std::string>{"A", "B", "C", "E"}));
    EXPECT_EQ(b.state.extraSelectedFlows, std::set<int>{1});
    // Flow 3 took the selection, so flows 1 and 3 are chosen now.
    b.editor.deleteMenuNode(1);
    // Card 1 is part of the choice this time, so B and E are deleted together.
    EXPECT_EQ(b.names(), (std::vector<std::string>{"A", "C"}));
}

TEST(Delete, AutoArrangeClearsThePositions)
{
    for (bool on : {true, false}) {
        Bench b({namedFlows(3)});
        b.host.autoArrangeOn = on;
        for (Flow& f : b.flows())
            f.position = std::vector<double>{1, 2};
        b.editor.deleteNode(0);
        for (const Flow& f : b.flows())
            EXPECT_EQ(f.position.has_value(), !on);
    }
}

TEST(AutoArrange, TurningOnLinesUpOnlyWhenAPositionIsStored)
{
    Bench b({namedFlows(2)});
    b.host.autoArrangeOn = false;
    b.editor.toggleAutoArrangeFlows();
    EXPECT_TRUE(b.host.autoArrangeOn);
    EXPECT_TRUE(b.state.undoHistory.empty());
    b.editor.toggleAutoArrangeFlows();
    b.flows()[1].position = std::vector<double>{5, 5};
    // Neither the first switch to on, the switch back to off, nor the direct write of a position
    // has recorded a step.
    EXPECT_TRUE(b.state.undoHistory.empty());
    b.editor.toggleAutoArrangeFlows();
    EXPECT_FALSE(b.flows()[1].position.has_value());
    b.editor.undo();
    // Undo brings the stored position back but does not touch the switch, which lives in the host.
    EXPECT_TRUE(b.flows()[1].position.has_value());
    EXPECT_TRUE(b.host.autoArrangeOn);
}

} // namespace
