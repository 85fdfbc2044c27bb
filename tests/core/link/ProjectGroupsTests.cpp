/*
 * Pins down how a clip group splits a clip's node list into shared leading nodes, the clip's own
 * nodes and shared trailing nodes, and how the shared ones reach other members. Small builders
 * make the clips, and a flattened form with "<" for pre and ">" for post lets one comparison cover
 * order and marks. A direct edit of a clip's list is followed by syncGroup on that clip, which
 * carries the shared part over to the group and its members.
 */
#include <gtest/gtest.h>

#include "core/link/Project.hpp"

namespace {

Flow node(const std::string& name, std::vector<std::string> tools = {}, std::optional<GroupPart> part = {})
{
    Flow flow;
    flow.name = name;
    flow.tools = std::move(tools);
    flow.group = part;
    return flow;
}

ClipRecord clip(std::optional<std::vector<Flow>> flows)
{
    ClipRecord c;
    c.id = Uuid::random();
    c.name = "clip";
    c.grade.flows = std::move(flows);
    return c;
}

// An absent list and an empty one both flatten to no names, so tests that must tell them apart
// look at the optional itself.
std::vector<std::string> names(const std::optional<std::vector<Flow>>& flows)
{
    std::vector<std::string> result;
    for (const Flow& f : flows.value_or(std::vector<Flow>{}))
        result.push_back(f.name + (f.group == GroupPart::pre ? "<" : f.group == GroupPart::post ? ">" : ""));
    return result;
}

using Names = std::vector<std::string>;

TEST(ProjectGroups, CreateMarksInputBeforeTheLastOutputAndEverythingFromIt)
{
    Project p;
    p.clips = {clip(std::vector{node("A", {Flow::input}), node("B"), node("C", {Flow::output})}),
               clip(std::vector{node("A", {Flow::output}), node("B"), node("C", {Flow::output}), node("D")}),
               clip(std::vector{node("A", {Flow::input, Flow::output}), node("B", {Flow::output})}),
               clip(std::nullopt)};

    // In clip 0 the last output is C: A is an input before it and becomes pre, C becomes post, and
    // B stays in the template.
    const auto first = p.createGroup("G", 2, 0);
    ASSERT_TRUE(first);
    const ClipGroup& g = p.groups->back();
    EXPECT_EQ(names(g.pre), Names{"A<"});
    EXPECT_EQ(names(g.post), Names{"C>"});
    EXPECT_EQ(names(g.templateFlows), Names{"B"});
    EXPECT_EQ(g.source, p.clips[0].id);
    EXPECT_EQ(names(p.clips[0].grade.flows), (Names{"A<", "B", "C>"}));

    p.createGroup("H", 0, 1);
    // Of the two outputs, A and C, the last one decides: the post part is C and D, and A stays
    // unmarked because it is no input.
    EXPECT_EQ(names(p.clips[1].grade.flows), (Names{"A", "B", "C>", "D>"}));
    p.createGroup("I", 0, 2);
    EXPECT_EQ(names(p.clips[2].grade.flows), (Names{"A<", "B>"}));
    p.createGroup("J", 0, 3);
    ASSERT_TRUE(p.clips[3].grade.flows);
    EXPECT_TRUE(p.clips[3].grade.flows->empty());
    EXPECT_FALSE(p.createGroup("K", 0, 9));
}

TEST(ProjectGroups, SyncCopiesSharedNodesAndKeepsOwnOnes)
{
    Project p;
    p.clips = {clip(std::vector{node("In", {Flow::input}), node("Own0"), node("Out", {Flow::output})}),
               clip(std::vector{node("Own1")})};
    const Uuid id = *p.createGroup("G", 0, 0);
    p.add(1, id);
    EXPECT_EQ(names(p.clips[1].grade.flows), (Names{"In<", "Own0", "Out>"})); // the source lends its own nodes
    EXPECT_EQ(p.clips[1].grade.workingSpace, WorkingSpace::davinci);

    (*p.clips[1].grade.flows)[1].name = "Own1";
    (*p.clips[1].grade.flows)[0].settings.exposure = 1;
    // Clip 1 is the one synced, so its exposure on In reaches clip 0, while the name Own1 stays
    // behind because own nodes are not shared.
    p.syncGroup(1);
    EXPECT_EQ((*p.clips[0].grade.flows)[0].settings.exposure, 1);
    EXPECT_EQ(names(p.clips[0].grade.flows), (Names{"In<", "Own0", "Out>"}));

    // Out of order shared nodes move into place.
    p.clips[0].grade.flows = std::vector{node("P", {}, GroupPart::post), node("O"), node("Q", {}, GroupPart::pre)};
    p.syncGroup(0);
    EXPECT_EQ(names(p.clips[0].grade.flows), (Names{"Q<", "O", "P>"}));
    EXPECT_EQ(names(p.clips[1].grade.flows), (Names{"Q<", "Own1", "P>"}));

    // A member without nodes empties the shared lists for all.
    p.clips[1].grade.flows.reset();
    p.syncGroup(1);
    EXPECT_TRUE(p.groups->front().pre.empty() && p.groups->front().post.empty());
    EXPECT_EQ(names(p.clips[0].grade.flows), Names{"O"});
    ASSERT_TRUE(p.clips[1].grade.flows);
}

TEST(ProjectGroups, SyncWithoutAGroupOnlyClearsMarks)
{
    Project p;
    p.clips = {clip(std::vector{node("P", {}, GroupPart::post), node("O")}), clip(std::nullopt)};
    // P moves behind O as its post mark asks, and then appears without the mark.
    p.syncGroup(0);
    EXPECT_EQ(names(p.clips[0].grade.flows), (Names{"O", "P"}));
    p.syncGroup(1);
    EXPECT_FALSE(p.clips[1].grade.flows);
}

TEST(ProjectGroups, AddChoosesItsDonor)
{
    Project p;
    p.clips = {clip(std::vector{node("S")}), clip(std::vector{node("M")}), clip(std::nullopt), clip(std::nullopt)};
    p.clips[3].grade.workingSpace = WorkingSpace::rec709;
    const Uuid id = *p.createGroup("G", 0, 0);
    p.add(1, id);
    EXPECT_EQ(names(p.clips[1].grade.flows), Names{"S"});
    (*p.clips[1].grade.flows)[0].name = "M";
    p.removeFromGroup(0); // the source has left: the first member lends
    p.add(2, id);
    EXPECT_EQ(names(p.clips[2].grade.flows), Names{"M"});
    // The group outlives its members, and S then comes from the template saved at creation, not
    // from M, the name last lent.
    p.removeFromGroup(1);
    p.removeFromGroup(2);
    p.add(3, id); // no member: the template
    EXPECT_EQ(names(p.clips[3].grade.flows), Names{"S"});
    EXPECT_EQ(p.clips[3].grade.workingSpace, WorkingSpace::rec709);

    const Grade before = p.clips[3].grade;
    p.add(3, id);
    EXPECT_EQ(p.clips[3].grade, before);
}

TEST(ProjectGroups, ClearAndDelete)
{
    Project p;
    p.clips = {clip(std::vector{node("In", {Flow::input}), node("Own"), node("Out", {Flow::output})}),
               clip(std::nullopt)};
    const Uuid id = *p.createGroup("G", 0, 0);
    // Clearing a grouped clip drops its own node and keeps the shared ones; on a clip without a
    // group it turns an absent list into an empty one.
    p.clearFlows(0);
    EXPECT_EQ(names(p.clips[0].grade.flows), (Names{"In<", "Out>"}));
    p.clearFlows(1);
    ASSERT_TRUE(p.clips[1].grade.flows);
    EXPECT_TRUE(p.clips[1].grade.flows->empty());

    // This was the last group, so the optional list itself goes; the nodes stay in the clip
    // without their marks.
    p.deleteGroup(id);
    EXPECT_FALSE(p.groups);
    EXPECT_FALSE(p.clips[0].group);
    EXPECT_EQ(names(p.clips[0].grade.flows), (Names{"In", "Out"}));
}

TEST(ProjectGroups, PaletteClampsItsIndex)
{
    ClipGroup g;
    g.color = 12;
    EXPECT_EQ(g.rgb(), ClipGroup::colors()[7].rgb);
    g.color = -3;
    EXPECT_EQ(g.rgb(), (Vec3{0.2, 0.9, 0.25}));
}

} // namespace
