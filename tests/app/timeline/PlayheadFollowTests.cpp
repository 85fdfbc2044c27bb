/*
 * Checks the decisions that let a clip preview follow the playhead of the timeline. One test
 * covers whether a report counts as a move, two cover what a panel or frame report leads to, and
 * the last covers when an edit makes an imported project stale. Only the move test carries state
 * from call to call, in a map of last positions and a picked flag.
 */
#include <gtest/gtest.h>

#include "app/timeline/PlayheadFollow.hpp"
#include "tests/app/timeline/LinkHome.hpp"

namespace {

using link_fixtures::clip;
using link_fixtures::project;
using Kind = PlayheadFollow::Step::Kind;

TEST(PlayheadFollow, MovesAreJudgedPerSource)
{
    std::map<std::string, double> last;
    bool picked = false;
    EXPECT_TRUE(PlayheadFollow::moved(last, picked, 1.0, "panel")); // first report
    EXPECT_FALSE(PlayheadFollow::moved(last, picked, 1.0005, "panel"));
    EXPECT_TRUE(PlayheadFollow::moved(last, picked, 1.0025, "panel"));
    picked = true;
    // A first report normally counts as a move, but a pick swallows it. It is still remembered:
    // otherwise 2.0 would be another first report, swallowed in the same way, and the pick would
    // never end.
    EXPECT_FALSE(PlayheadFollow::moved(last, picked, 1.0, "frame")); // first of its source, but picked here
    EXPECT_TRUE(picked);
    EXPECT_TRUE(PlayheadFollow::moved(last, picked, 2.0, "frame"));
    EXPECT_FALSE(picked); // a move ends the pick
    EXPECT_EQ(last.at("panel"), 1.0025);
    EXPECT_EQ(last.at("frame"), 2.0);
}

TEST(PlayheadFollow, PanelReportSelectsReloadsOrLeavesAlone)
{
    Project p = project({clip("A", 0.0), clip("B", 10.0)});
    // Clip A covers 0 to 10 and is selected, now at 2.0 in its file; B covers 10 to 20. So 12.5
    // selects B at 12.5 - 10 = 2.5, unless dragging. Within A, 2.003 is too close to 2.0 to reload
    // while 2.005 is not, dragging or not. 25.0 lies in no clip.
    p.clips[0].seconds = 2.0;
    const struct {
        double seconds;
        bool dragging;
        Kind kind;
        double file;
    } cases[] = {
        {12.5, false, Kind::select, 2.5},    {12.5, true, Kind::none, 0},        {2.003, false, Kind::none, 0},
        {2.005, false, Kind::reload, 2.005}, {2.005, true, Kind::reload, 2.005}, {25.0, false, Kind::none, 0},
    };
    for (const auto& c : cases) {
        const auto step = PlayheadFollow::panel(p, c.seconds, c.dragging);
        EXPECT_EQ(step.kind, c.kind) << c.seconds;
        if (c.kind != Kind::none) {
            EXPECT_NEAR(step.file, c.file, 1e-12);
        }
    }
}

TEST(PlayheadFollow, FrameInTheSelectedClipShowsEvenWithoutAMove)
{
    Project p = project({clip("A", 0.0), clip("B", 10.0)});
    // A is selected, so 3.0 is shown although the third argument is false. 13.0 lies in B and
    // needs the third argument true and the fourth false to select it.
    EXPECT_EQ(PlayheadFollow::frame(p, 3.0, false, true).kind, Kind::show);
    EXPECT_EQ(PlayheadFollow::frame(p, 13.0, false, false).kind, Kind::none);
    EXPECT_EQ(PlayheadFollow::frame(p, 13.0, true, true).kind, Kind::none);
    const auto step = PlayheadFollow::frame(p, 13.0, true, false);
    EXPECT_EQ(step.kind, Kind::select);
    EXPECT_EQ(step.index, 1u);
    EXPECT_DOUBLE_EQ(step.file, 3.0);
}

TEST(PlayheadFollow, TimelineEditMarksAnImportedProjectStaleOnce)
{
    const Project imported = project({clip("A", 0.0)}, "Edit");
    // An empty or absent timeline name counts as a possible match, so only a different name rules
    // the project out. A project already stale, or one whose clip has no timeline start, is not
    // marked.
    EXPECT_TRUE(PlayheadFollow::makesStale(imported, std::string(), false));
    EXPECT_TRUE(PlayheadFollow::makesStale(imported, std::nullopt, false));
    EXPECT_TRUE(PlayheadFollow::makesStale(imported, "Edit", false));
    EXPECT_FALSE(PlayheadFollow::makesStale(imported, "Other", false));
    EXPECT_FALSE(PlayheadFollow::makesStale(imported, "Edit", true));
    EXPECT_FALSE(PlayheadFollow::makesStale(project({clip("A", std::nullopt)}, "Edit"), "Edit", false));
}

} // namespace
