/*
 * Exercises the undo and redo lists that the editor keeps in its state. A grade step belongs to
 * one clip, while a groups step holds the records of the project's clips; both kinds share the
 * same list and are undone newest first. Undo moves a step to the redo list, redo moves it back,
 * and a new edit empties the redo list.
 */
#include <gtest/gtest.h>

#include "tests/app/flow/FlowFixtures.hpp"

using namespace flow_fixtures;

namespace {

TEST(Undo, EmptyListsDoNothing)
{
    Bench b({namedFlows(1)});
    b.editor.undo();
    b.editor.redo();
    EXPECT_EQ(b.host.refreshes + b.host.syncs + b.host.dirtied, 0);
}

TEST(Undo, EditUndoRedoRoundTrip)
{
    Bench b({namedFlows(2)});
    const Grade before = b.grade();
    b.nudge(0.5);
    const Grade after = b.grade();
    b.editor.undo();
    EXPECT_EQ(b.grade(), before);
    EXPECT_EQ(b.state.redoHistory.size(), 1u);
    b.editor.redo();
    EXPECT_EQ(b.grade(), after);
    EXPECT_EQ(b.state.undoHistory.size(), 1u);
    EXPECT_TRUE(b.state.redoHistory.empty());
    // This fills the redo list again; without it the final check for an empty list would prove
    // nothing.
    b.editor.undo();
    b.now += 1;
    b.nudge(0.7);
    EXPECT_TRUE(b.state.redoHistory.empty());
}

TEST(Undo, UndoingAnotherClipsStepSelectsIt)
{
    Bench b({namedFlows(1), namedFlows(1)});
    b.nudge(0.5, 1);
    // Clip 0 is selected although the step belongs to clip 1, so undo has to ask the host to
    // select clip 1 before the user can see the change.
    b.project.selected = b.project.clips[0].id;
    b.editor.undo();
    EXPECT_EQ(b.host.selected, std::vector<Uuid>{b.project.clips[1].id});
    EXPECT_EQ(b.grade(1).flows->at(0).settings.exposure, 0);
}

TEST(Undo, AStepOfAClipNoLongerThereMovesBetweenTheListsWithoutEffect)
{
    Bench b({namedFlows(1)});
    // A random id matches no clip, which stands for a step whose clip has gone. It must still
    // travel between the lists, or it would block the steps below it, and the project must not be
    // marked as changed.
    const UndoStep ghost = UndoStep::grade(Uuid::random(), Grade());
    b.state.undoHistory.push_back(ghost);
    const Project before = b.project;
    b.editor.undo();
    ASSERT_EQ(b.state.redoHistory.size(), 1u);
    EXPECT_EQ(b.state.redoHistory[0].clip(), ghost.clip());
    b.editor.redo();
    EXPECT_EQ(b.state.undoHistory.size(), 1u);
    EXPECT_EQ(b.project.clips[0].grade, before.clips[0].grade);
    EXPECT_EQ(b.host.dirtied, 0);
}

TEST(Undo, AGroupSharedFlowIsRestoredInEveryMember)
{
    Bench b({namedFlows(1), namedFlows(1)});
    const auto group = b.project.createGroup("G", 0, 0);
    ASSERT_TRUE(group);
    b.project.add(1, *group);
    b.editor.editGroups([](Project& p) {
        (*p.clips[0].grade.flows)[0].group = GroupPart::pre;
        p.syncGroup(0);
    });
    // Clip 1 now has the shared flow at index 0 next to its own. The edit below is made on clip 0,
    // yet both the new value and its undo must show up in clip 1.
    ASSERT_EQ(b.flows(1).size(), 2u);
    b.now += 1;
    b.nudge(0.8, 0);
    EXPECT_EQ(b.flows(1)[0].settings.exposure, 0.8);
    b.editor.undo();
    EXPECT_EQ(b.flows(1)[0].settings.exposure, 0);
}

TEST(EditGroups, AlwaysRecordsAStepAndRefreshesInOrder)
{
    Bench b({namedFlows(1), namedFlows(1)});
    b.state.redoHistory.push_back(UndoStep::grade(b.project.clips[0].id, Grade()));
    // Even a change that does nothing records a step and clears the redo list, since the
    // callback's effect is not compared.
    b.editor.editGroups([](Project&) {});
    EXPECT_EQ(b.state.undoHistory.size(), 1u);
    EXPECT_TRUE(b.state.redoHistory.empty());
    EXPECT_EQ(b.host.calls, (std::vector<std::string>{"strip", "thumbnails", "cards", "sync", "render", "groups"}));
}

TEST(EditGroups, UndoRestoresRecordsByIdKeepsNewClipsAndRemakesChangedThumbnails)
{
    Bench b({namedFlows(1), namedFlows(1)});
    const Project before = b.project;
    b.editor.editGroups([](Project& p) {
        const auto g = p.createGroup("G", 2, 0);
        p.clips[1].name = "renamed";
        p.clips.push_back(namedFlows(1));
        (void)g;
    });
    ASSERT_EQ(b.project.clips.size(), 3u);
    ASSERT_TRUE(b.project.groups);
    // Forget what the edit itself dropped, so that the check after undo counts only the thumbnails
    // undo drops.
    b.host.dropped.clear();
    b.editor.undo();
    // Undo puts old records back clip by clip, matched by id, so the clip added during the edit
    // stays while the name and group of the older ones return.
    EXPECT_EQ(b.project.clips.size(), 3u);
    EXPECT_EQ(b.project.clips[1].name, before.clips[1].name);
    EXPECT_EQ(b.project.clips[0].group, before.clips[0].group);
    EXPECT_EQ(b.project.groups, before.groups);
    EXPECT_TRUE(b.host.dropped.empty());
    b.editor.redo();
    EXPECT_TRUE(b.project.groups);
}

TEST(EditGroups, The201stGroupEditDropsTheOldest)
{
    Bench b({namedFlows(1)});
    for (int i = 0; i < 201; ++i)
        b.editor.editGroups([i](Project& p) { p.clips[0].name = std::to_string(i); });
    ASSERT_EQ(b.state.undoHistory.size(), 200u);
    // A step holds the state before its edit. The first one, with the name "clip", was pushed out
    // by the limit of 200, so the oldest left belongs to edit 1 and holds the name written by edit
    // 0.
    EXPECT_EQ(std::get<UndoStep::GroupsState>(b.state.undoHistory[0].state).clips[0].name, "0");
}

TEST(Undo, GradeEditsAfterAGroupEditAreUndoneFirst)
{
    Bench b({namedFlows(1)});
    b.editor.editGroups([](Project& p) { p.clips[0].name = "group edit"; });
    b.nudge(0.4);
    // The first undo takes back only the exposure; the name from the group edit must survive until
    // the second.
    b.editor.undo();
    EXPECT_EQ(b.project.clips[0].name, "group edit");
    EXPECT_EQ(b.flows()[0].settings.exposure, 0);
    b.editor.undo();
    EXPECT_EQ(b.project.clips[0].name, "clip");
}

} // namespace
