/*
 * Checks the rules that turn a click on a clip into a new selection or a new set of picks. Clips
 * are addressed by index while picks are held as ids, and the selected clip stays out of the
 * picks. The tests feed the picks from one click into the next, as a run of real clicks would.
 */
#include <gtest/gtest.h>

#include "app/library/ClipPicking.hpp"

namespace {

using Outcome = ClipClick::Outcome;

struct Clips {
    std::vector<ClipRecord> clips;
    Clips()
    {
        for (int i = 0; i < 7; ++i) {
            ClipRecord clip;
            clip.id = Uuid::random();
            clips.push_back(clip);
        }
    }
    // Turns indices into the set of ids that the picks are compared with. An index outside 0 to 6
    // would read past the vector.
    std::set<Uuid> ids(std::vector<int> indices) const
    {
        std::set<Uuid> made;
        for (int i : indices)
            made.insert(clips[size_t(i)].id);
        return made;
    }
};

TEST(ClipPicking, ShiftRangesReplaceThePicks)
{
    Clips c;
    ClipClick click = clickOutcome(c.clips, 2, 5, Qt::ShiftModifier, {});
    EXPECT_EQ(click.outcome, Outcome::picksChanged);
    EXPECT_EQ(click.picks, c.ids({3, 4, 5}));
    // The range runs from the selected clip, not from the last click, and the old picks 3, 4 and 5
    // are replaced by 3 alone.
    click = clickOutcome(c.clips, 2, 3, Qt::ShiftModifier, click.picks);
    EXPECT_EQ(click.picks, c.ids({3}));
    click = clickOutcome(c.clips, 2, 0, Qt::ShiftModifier, click.picks);
    EXPECT_EQ(click.picks, c.ids({0, 1}));
    // Shift on the selected clip is an empty range: it still counts as a change and clears the
    // picks.
    click = clickOutcome(c.clips, 2, 2, Qt::ShiftModifier, click.picks);
    EXPECT_EQ(click.outcome, Outcome::picksChanged);
    EXPECT_TRUE(click.picks.empty());
}

TEST(ClipPicking, CtrlTogglesAndPlainClicksSelect)
{
    Clips c;
    ClipClick click = clickOutcome(c.clips, 2, 4, Qt::ControlModifier, c.ids({0, 4}));
    EXPECT_EQ(click.outcome, Outcome::picksChanged);
    EXPECT_EQ(click.picks, c.ids({0}));
    // The chosen clips are the picks together with the selected clip, in clip order.
    EXPECT_EQ(chosenClips(c.clips, 2, click.picks), (std::vector<int>{0, 2}));
    // Shift alone would have picked 3 to 6. With Ctrl held too, clip 6 is just added to the
    // existing pick.
    click = clickOutcome(c.clips, 2, 6, Qt::ControlModifier | Qt::ShiftModifier, click.picks);
    EXPECT_EQ(click.picks, c.ids({0, 6})) << "Ctrl wins over Shift";
    for (const Qt::KeyboardModifiers modifiers :
         {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
        click = clickOutcome(c.clips, 2, 2, modifiers, c.ids({0, 6}));
        EXPECT_EQ(click.outcome, Outcome::selectClip);
        EXPECT_TRUE(click.picks.empty());
    }
    EXPECT_EQ(clickOutcome(c.clips, 2, 5, Qt::NoModifier, c.ids({1})).outcome, Outcome::selectClip);
    // There are seven clips, so 7 is one past the end. It and -1 do nothing.
    EXPECT_EQ(clickOutcome(c.clips, 2, 7, Qt::NoModifier, {}).outcome, Outcome::nothing);
    EXPECT_EQ(clickOutcome(c.clips, 2, -1, Qt::ShiftModifier, {}).outcome, Outcome::nothing);
    EXPECT_TRUE(chosenClips({}, 0, {}).empty());
}

} // namespace
