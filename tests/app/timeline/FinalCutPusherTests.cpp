/*
 * Checks that edits to a project reach Final Cut as few, delayed writes, each grade write followed
 * by a notification. The fixture supplies the pusher's services: a hand-driven queue for the
 * delay, recorders in place of the file writers, and lists that collect notifications and error
 * reports. A test schedules a project, moves the clock and then looks at what was recorded. One
 * test uses the real writers to cover id checks and letter case.
 */
#include <gtest/gtest.h>

#include "app/timeline/FinalCutPusher.hpp"
#include "core/link/LinkGradeFiles.hpp"
#include "core/link/LinkNotifications.hpp"
#include "tests/app/timeline/LinkHome.hpp"

namespace {

using link_fixtures::clip;
using link_fixtures::project;

// A main queue of our own: work runs when the test moves the clock past its deadline.
struct ManualQueue {
    struct Item {
        double deadline;
        std::function<void()> work;
        // Set on cancelling and also just before the work runs, so an item runs at most once and
        // live() counts only what is still pending.
        bool cancelled = false;
    };
    double now = 0;
    std::vector<std::shared_ptr<Item>> items;

    FinalCutPusher::Cancel after(double seconds, std::function<void()> work)
    {
        auto item = std::make_shared<Item>(Item{now + seconds, std::move(work)});
        items.push_back(item);
        // The closure shares ownership of the item, so cancelling stays valid after the work has
        // run.
        return [item] { item->cancelled = true; };
    }
    void advance(double seconds)
    {
        now += seconds;
        // Indexing and the copied pointer matter here: work may call after(), which can reallocate
        // the vector and would invalidate iterators and references. Items added that way are
        // visited in the same pass.
        for (size_t i = 0; i < items.size(); ++i) {
            auto item = items[i];
            // The small slack absorbs rounding, since now is a sum of decimal steps that have no
            // exact binary form.
            if (!item->cancelled && item->deadline <= now + 1e-9) {
                item->cancelled = true;
                item->work();
            }
        }
    }
    size_t live() const
    {
        return std::count_if(items.begin(), items.end(), [](const auto& item) { return !item->cancelled; });
    }
};

struct Written {
    std::string file, text, instance;
};

class FinalCutPusherTest : public LinkHome {
protected:
    ManualQueue queue;
    std::vector<Written> writes;
    std::vector<std::string> posted;
    std::vector<std::string> reports;
    bool failWrites = false;

    FinalCutPusher::Write recorder(const std::string& file)
    {
        return [this, file](std::string_view text, std::string_view instance) {
            // Thrown before anything is recorded, so a failed write leaves no entry in writes.
            if (failWrites)
                throw std::runtime_error("folder not writable");
            writes.push_back({file, std::string(text), std::string(instance)});
        };
    }
    // Declared last so that the members its callbacks use are built before it and destroyed after
    // it.
    FinalCutPusher pusher{{[this](double s, std::function<void()> w) { return queue.after(s, std::move(w)); },
                           recorder("grade"), recorder("timeline"),
                           [this](const std::string& name, const std::string& object) {
                               EXPECT_EQ(name, FinalCutLink::gradeChanged);
                               posted.push_back(object);
                           },
                           [this](const std::string& message) { reports.push_back(message); }}};

    Project linkedClipProject()
    {
        // Neither clip has a timeline start, so only a grade push can be armed, and only the first
        // clip has an instance to push to.
        Project p = project({clip("A", std::nullopt), clip("B", std::nullopt)});
        p.clips[0].finalCutInstance = kUpperId;
        return p;
    }
};

TEST_F(FinalCutPusherTest, TwoEditsCloseTogetherWriteOnceWithTheLaterGrade)
{
    Project p = linkedClipProject();
    p.clips[0].grade.exposure = 0.5;
    pusher.schedule(p);
    queue.advance(0.05);
    p.clips[0].grade.exposure = 0.75;
    pusher.schedule(p);
    // The second edit at 0.05 s restarts the 0.08 s delay and moves the deadline to 0.13 s. The
    // clock now reads 0.129 s, past the first deadline, and still nothing is written; the next
    // step reaches 0.131 s.
    queue.advance(0.079);
    EXPECT_TRUE(writes.empty());
    queue.advance(0.002);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].file, "grade");
    EXPECT_EQ(writes[0].text, FinalCutLink::encode(p.clips[0].grade));
    EXPECT_EQ(posted, std::vector<std::string>{kUpperId});
    EXPECT_EQ(queue.live(), 0u);
}

TEST_F(FinalCutPusherTest, UnchangedTextWritesNothing)
{
    Project p = linkedClipProject();
    // Remembered under the lower-case id while the clip holds the upper-case one, so the sent text
    // must be looked up regardless of case.
    pusher.remember(kLowerId, *FinalCutLink::encode(p.clips[0].grade)); // as read when linking
    pusher.schedule(p);
    queue.advance(1);
    EXPECT_TRUE(writes.empty());
    p.clips[0].grade.saturation = 1.2;
    pusher.schedule(p);
    queue.advance(1);
    pusher.schedule(p); // a render that changes nothing
    queue.advance(1);
    EXPECT_EQ(writes.size(), 1u);
    EXPECT_EQ(posted.size(), 1u);
}

TEST_F(FinalCutPusherTest, TimelinePushNeedsTheLinkAndTimelineClips)
{
    Project p = project({clip("A", std::nullopt)});
    p.finalCutTimeline = kUpperId;
    pusher.schedule(p);
    EXPECT_FALSE(pusher.timelineArmed());
    EXPECT_FALSE(pusher.gradeArmed());
    // Only clips with a timeline start belong to the timeline. B makes the push possible, and the
    // expected text below leaves A out.
    p.clips.push_back(clip("B", 4.0));
    pusher.schedule(p);
    EXPECT_TRUE(pusher.timelineArmed());
    queue.advance(0.08);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].file, "timeline");
    const auto expected =
        FinalCutLink::encode(FinalCutLink::LinkedTimeline::make(p.timelineName, {p.clips[1]}, p.groups));
    EXPECT_EQ(writes[0].text, expected);
}

TEST_F(FinalCutPusherTest, SelectionNamingNoClipPushesTheFirstClip)
{
    Project p = linkedClipProject();
    // No clip has this id, so the push falls back to the first clip, which is the linked one.
    p.selected = Uuid::random();
    p.finalCutTimeline = kLowerId; // no timeline clips: only the grade is armed
    pusher.schedule(p);
    EXPECT_TRUE(pusher.gradeArmed());
    EXPECT_FALSE(pusher.timelineArmed());
    p.selected = p.clips[1].id; // a clip without a link: the armed push stays
    pusher.schedule(p);
    queue.advance(0.1);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].instance, kUpperId);
}

TEST_F(FinalCutPusherTest, FailedWriteReportsAndTheNextPushRetries)
{
    Project p = linkedClipProject();
    failWrites = true;
    pusher.schedule(p);
    queue.advance(0.1);
    EXPECT_EQ(reports, std::vector<std::string>{"Could not send the grade to Final Cut: folder not writable"});
    EXPECT_TRUE(posted.empty());
    // Nothing is remembered as sent after a failure. Otherwise the same grade would look unchanged
    // below and never be retried.
    EXPECT_EQ(pusher.sent(kUpperId), "");
    failWrites = false;
    pusher.schedule(p);
    queue.advance(0.1);
    EXPECT_EQ(writes.size(), 1u);
    EXPECT_EQ(posted.size(), 1u);
}

TEST_F(FinalCutPusherTest, ValueJsonCannotCarryIsDropped)
{
    Project p = linkedClipProject();
    // NaN has no JSON form, so there is no text to send. This counts as nothing to do, not as a
    // failed write, hence no report.
    p.clips[0].grade.exposure = std::nan("");
    pusher.schedule(p);
    queue.advance(0.1);
    EXPECT_TRUE(writes.empty());
    EXPECT_TRUE(reports.empty());
}

TEST_F(FinalCutPusherTest, RealWriteFailsForAnInvalidInstance)
{
    FinalCutPusher real({[this](double s, std::function<void()> w) { return queue.after(s, std::move(w)); },
                         FinalCutLink::writeGrade, FinalCutLink::writeTimeline,
                         [this](const std::string&, const std::string& object) { posted.push_back(object); },
                         [this](const std::string& message) { reports.push_back(message); }});
    // Pushes directly, without the queue. An instance that is not a valid id makes the real writer
    // throw, and the pusher turns that into a report instead of letting it escape.
    real.pushToFinalCut(Grade{}, "../../etc");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].starts_with(FinalCutPusher::kGradeFailure));
    real.pushToFinalCut(Grade{}, kLowerId);
    // Written under the lower-case id and read back under the upper-case one.
    EXPECT_EQ(FinalCutLink::readGrade(kUpperId), Grade{});
    EXPECT_EQ(posted, std::vector<std::string>{kUpperId}); // ids go out upper-case
}

TEST_F(FinalCutPusherTest, NothingFiresOnceThePusherIsGone)
{
    auto gone = std::make_unique<FinalCutPusher>(FinalCutPusher::Services{
        [this](double s, std::function<void()> w) { return queue.after(s, std::move(w)); }, recorder("grade"),
        recorder("timeline"), [](const std::string&, const std::string&) {}, [](const std::string&) {}});
    gone->schedule(linkedClipProject());
    // Destroying the pusher must cancel the armed push, because the queue still holds the work and
    // its clock moves on below.
    gone.reset();
    queue.advance(1);
    EXPECT_TRUE(writes.empty());
}

} // namespace
