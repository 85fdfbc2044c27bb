// The controller's source frames end to end: the selected clip's frame read off the main thread
// and installed with the scrubber's range and the time label; superseded and failed loads.

#include <QCoreApplication>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "app/preview/ClipInfoController.hpp"
#include "app/preview/SourceFrame.hpp"
#include "app/shell/App.hpp"
#include "tests/support/EventLoopWait.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/TestMedia.hpp"
#include "tests/support/WidgetApplication.hpp"

namespace {

using namespace testing_support;

// The controller's own window is never made: tests add clips to the project by hand and call the
// load methods directly.
struct AppSourceFramesTest : testing::Test {
    void SetUp() override
    {
        widgetApplication();
        app = std::make_unique<AppDelegate>();
    }

    ClipRecord& addClip(const std::string& name, const std::filesystem::path& path, double seconds)
    {
        ClipRecord clip;
        clip.id = Uuid::random();
        clip.name = name;
        clip.path = path.string();
        clip.seconds = seconds;
        return app->project.clips.emplace_back(std::move(clip));
    }

    // Changes only the project's selection. Nothing is loaded until the test calls loadSource.
    void select(const ClipRecord& clip) { app->project.selected = clip.id; }

    void loadAndWait()
    {
        // loadSource returns while the frame is still being read, so the result counts only once
        // frameLoading is cleared.
        app->loadSource();
        ASSERT_TRUE(waitUntil([&] { return !app->frameLoading; }, 60000));
    }

    // Lets every read still in flight finish and deliver.
    static void settle()
    {
        // The condition is never true, so this runs the event loop for the full time and the
        // result of the wait is ignored on purpose.
        waitUntil([] { return false; }, 500);
    }

    std::string status() const { return app->status->text().toStdString(); }
    std::string timeLabel() const { return app->timeLabel->text().toStdString(); }

    std::unique_ptr<AppDelegate> app;
};

TEST_F(AppSourceFramesTest, SelectingAVideoClipLoadsItsFrameAndRange)
{
    const ClipRecord& clip = addClip("Take 3", testClip(TestClip::h264), 1.0);
    select(clip);
    app->loadSource();
    // These checks come before the wait, so they see the state during the load: the name in the
    // status line, no source yet and a scrubber that can't be moved.
    EXPECT_EQ(status(), "Loading Take 3\u2026");
    EXPECT_FALSE(app->source);
    EXPECT_FALSE(app->scrubber->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !app->frameLoading; }, 60000));
    ASSERT_TRUE(app->source);
    EXPECT_EQ(app->source->size(), QSize(160, 90));
    EXPECT_EQ(app->sourceID, clip.id);
    EXPECT_TRUE(app->scrubber->isEnabled());
    EXPECT_DOUBLE_EQ(app->scrubber->minValue(), 0.0);
    // The range stops just short of the end, so the knob can't ask for a frame at 2.0 itself,
    // while the label still gives the full length.
    EXPECT_DOUBLE_EQ(app->scrubber->maxValue(), 2.0 - preview::kRangeEpsilon);
    EXPECT_EQ(timeLabel(), "1.00 / 2.00 s");
}

TEST_F(AppSourceFramesTest, StillsAndDemonstrationClipsHaveNoRange)
{
    ClipRecord& demo = addClip("Chart", testClip(TestClip::h264), 1.0);
    // The clip also has the path of a real video, but demo takes precedence: the picture is the
    // 960 wide chart and not the file's 160 by 90 frame.
    demo.demo = 0;
    select(demo);
    loadAndWait();
    ASSERT_TRUE(app->source);
    EXPECT_EQ(app->source->width(), 960);
    EXPECT_FALSE(app->scrubber->isEnabled());
    EXPECT_EQ(timeLabel(), "Still Image");
}

TEST_F(AppSourceFramesTest, ANewerLoadSupersedesAnOlderOne)
{
    const ClipRecord& first = addClip("First", testClip(TestClip::prores), 0.2);
    const ClipRecord& second = addClip("Second", testClip(TestClip::hevc10), 0.1);
    const Uuid secondID = second.id;
    select(first);
    app->loadSource();
    select(app->project.clips.back());
    app->loadSource();
    ASSERT_TRUE(waitUntil([&] { return !app->frameLoading; }, 60000));
    // The older read may still deliver after frameLoading is cleared. Waiting on gives it the
    // chance to replace the newer frame, which the checks below would notice.
    settle();
    EXPECT_EQ(app->sourceID, secondID);
    ASSERT_TRUE(app->source);
    EXPECT_EQ(app->source->size(), QSize(128, 72)) << "the older clip's frame was dropped";
}

TEST_F(AppSourceFramesTest, AnUnreadableFileKeepsThePreviousPicture)
{
    TempDir folder;
    const std::filesystem::path truncated = folder / "truncated.mp4";
    writeTruncatedCopy(testClip(TestClip::h264), truncated, 400);
    // Two ways to fail: a file that is cut short and one that does not exist. Each round first
    // loads a good frame, then breaks the path of that same clip.
    for (const auto& broken : {truncated, folder / "gone.mp4"}) {
        ClipRecord& clip = addClip("Take 3", testClip(TestClip::h264), 1.0);
        select(clip);
        loadAndWait();
        ASSERT_TRUE(app->source);
        // The cache key identifies the image data itself, so an equal key later means that the
        // very same picture was kept.
        const qint64 shown = app->source->cacheKey();
        const std::string label = timeLabel();
        app->project.clips.back().path = broken.string();
        // The time moves too, so a label that followed the failed load would read differently and
        // be caught.
        app->project.clips.back().seconds = 1.5;
        loadAndWait();
        EXPECT_EQ(status().rfind("Could not load Take 3: ", 0), 0u) << status();
        // Something must follow the prefix, so the user is told a reason.
        EXPECT_GT(status().size(), std::string("Could not load Take 3: ").size());
        ASSERT_TRUE(app->source);
        EXPECT_EQ(app->source->cacheKey(), shown);
        EXPECT_EQ(timeLabel(), label);
    }
}

TEST_F(AppSourceFramesTest, AnotherClipClearsTheCurveHistogramAndANewTimeOfTheSameClipKeepsIt)
{
    const ClipRecord& first = addClip("First", testClip(TestClip::h264), 0.5);
    const ClipRecord& second = addClip("Second", testClip(TestClip::h264), 1.0);
    const Uuid secondID = second.id;
    select(first);
    loadAndWait();
    preview::CurveHistogram counts;
    counts.record({0.5, 0.25, 0.75});
    app->curveView->setHistogram(counts);

    app->project.clips.front().seconds = 1.0;
    app->loadSource();
    EXPECT_EQ(app->curveView->histogram(), counts) << "the same clip at a new time";
    ASSERT_TRUE(waitUntil([&] { return !app->frameLoading; }, 60000));

    // Set again so that the next check does not depend on what the finished load did to the
    // histogram.
    app->curveView->setHistogram(counts);
    app->project.selected = secondID;
    app->loadSource();
    // Read before the wait: the histogram goes as soon as the load of another clip starts, not
    // when its frame arrives.
    EXPECT_FALSE(app->curveView->histogram());
    ASSERT_TRUE(waitUntil([&] { return !app->frameLoading; }, 60000));
}

TEST_F(AppSourceFramesTest, TheLinkedTimelineFrameShowsWithinTolerance)
{
    ClipRecord& clip = addClip("Linked", testClip(TestClip::h264), 1.0);
    clip.timelineStart = 10.0;
    clip.sourceIn = 0.0;
    clip.sourceDuration = 2.0;
    select(clip);
    app->project.finalCutTimeline = "timeline";
    QImage sent(8, 6, QImage::Format_RGB32);
    sent.fill(Qt::blue);
    // The clip's place on the timeline is its start plus the time into the source: 10.0 + (1.0 -
    // 0.0) = 11.0. A frame sent for 11.04 is 0.04 away and is used.
    app->timelineFrame = app_state::TimelineFrame{sent, 11.04};
    app->loadSource();
    EXPECT_FALSE(app->frameLoading) << "installed at once";
    ASSERT_TRUE(app->source);
    // The sizes tell where a picture came from: 8 by 6 is the frame that was sent, 160 by 90 the
    // file's own.
    EXPECT_EQ(app->source->size(), QSize(8, 6));
    EXPECT_EQ(timeLabel(), "1.00 / 2.00 s \u00B7 Final Cut");

    // Now 0.06 away from 11.0, which is too far, so the frame is read from the file.
    app->timelineFrame = app_state::TimelineFrame{sent, 11.06};
    loadAndWait();
    ASSERT_TRUE(app->source);
    EXPECT_EQ(app->source->size(), QSize(160, 90)) << "decoded from the file";
}

TEST_F(AppSourceFramesTest, ReloadingKeepsTheSerialAndMovesTheKnob)
{
    ClipRecord& clip = addClip("Take 3", testClip(TestClip::h264), 1.0);
    select(clip);
    loadAndWait();
    const int serial = app->sourceSerial;
    const qint64 before = app->source->cacheKey();
    app->project.clips.back().seconds = 0.5;
    app->reloadFrame();
    // A new cache key is the sign that the reloaded frame has replaced the old one.
    ASSERT_TRUE(waitUntil([&] { return app->source->cacheKey() != before; }, 60000));
    // The serial marks a change of source. Results with an older serial are dropped, so a new time
    // of the same clip must not raise it.
    EXPECT_EQ(app->sourceSerial, serial);
    EXPECT_NEAR(app->scrubber->doubleValue(), 0.5, 1e-3);
    // The knob is at 0.5 by now, but the label still gives the time of the last load.
    EXPECT_EQ(timeLabel(), "1.00 / 2.00 s") << "the label belongs to loads";
}

TEST_F(AppSourceFramesTest, APreviewSizeIsSetBeforeEveryLoad)
{
    app->imageView->resize(900, 300);
    app->updatePreviewSize();
    // The view's width counts, doubled: 900 gives 1800.
    EXPECT_EQ(preview::Preview::waveformMaxSize(), 1800) << "2x without a window";
    app->imageView->resize(400, 300);
    app->updatePreviewSize();
    // Twice 400 is only 800, so the lower limit of 1280 applies.
    EXPECT_EQ(preview::Preview::waveformMaxSize(), 1280);
}

TEST_F(AppSourceFramesTest, ClipInfoOpensAboveTheCardForClipsThatExist)
{
    const ClipRecord& clip = addClip("Take 3", testClip(TestClip::h264), 1.0);
    const int index = int(app->project.clips.size()) - 1;
    QWidget window;
    auto* card = new QWidget(&window);
    // Low on the screen, with room above it for the whole list of facts.
    card->setGeometry(100, 460, 120, 80);
    window.move(0, 0);
    window.resize(400, 560);
    window.show();
    // One past the last clip and -1 are both refused with a null pointer, so no pop-up opens for
    // them.
    EXPECT_EQ(app->showClipInfo(index + 1, card), nullptr);
    EXPECT_EQ(app->showClipInfo(-1, card), nullptr);
    QWidget* popover = app->showClipInfo(index, card);
    ASSERT_NE(popover, nullptr);
    auto* content = popover->findChild<ClipInfoController*>();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->clip().id, clip.id);
    EXPECT_TRUE(popover->isVisible());
    const int cardTop = card->mapToGlobal(QPoint(0, 0)).y();
    // QRect's bottom is the last row inside the rectangle: with a top of 200 and a height of 100
    // it is 299. Adding 1 gives the row where the card has to begin.
    EXPECT_EQ(popover->geometry().bottom() + 1, cardTop);
    // The read's rows make it taller; it grows upwards and stays above the card.
    const int reading = popover->height();
    ASSERT_TRUE(waitUntil([&] { return popover->height() > reading; }, 60000));
    // Lets the move that goes with the growth take effect before the position is read again.
    QCoreApplication::processEvents();
    EXPECT_EQ(popover->geometry().bottom() + 1, cardTop);
    popover->close();
}

TEST_F(AppSourceFramesTest, ThumbnailsForEveryClipWithAReadableFile)
{
    // The project does not start out empty, and any other clip could add a thumbnail to the counts
    // below.
    app->project.clips.clear();
    const Uuid h264 = addClip("A", testClip(TestClip::h264), 1.0).id;
    const Uuid prores = addClip("B", testClip(TestClip::prores), 0.2).id;
    const Uuid rotated = addClip("C", testClip(TestClip::rotated), 0.0).id;
    const Uuid missing = addClip("D", "/nonexistent/clip.mov", 0.0).id;
    // A clip with no path at all, next to one whose path leads nowhere. Neither may get a
    // thumbnail or stop the others.
    ClipRecord offline;
    offline.id = Uuid::random();
    offline.name = "E";
    app->project.clips.push_back(offline);
    app->loadThumbnails();
    ASSERT_TRUE(waitUntil([&] { return app->thumbnails.size() == 3; }, 60000));
    // Three is the expected number, so the wait ends there. The extra time would let a wrong
    // fourth one show up.
    settle();
    EXPECT_EQ(app->thumbnails.size(), 3u);
    // A small frame is not enlarged: the thumbnail has the 160 by 90 of the clip's own frame.
    EXPECT_EQ(app->thumbnails.at(h264).size(), QSize(160, 90));
    EXPECT_EQ(app->thumbnails.at(prores).size(), QSize(400, 225));
    EXPECT_EQ(app->thumbnails.at(rotated).size(), QSize(16, 32));
    EXPECT_FALSE(app->thumbnails.count(missing));
    EXPECT_FALSE(app->thumbnails.count(offline.id));
}

TEST_F(AppSourceFramesTest, ACancelledThumbnailJobStoresNothingMore)
{
    app->project.clips.clear();
    for (const char* name : {"A", "B", "C"})
        addClip(name, testClip(TestClip::h264), 1.0);
    app->loadThumbnails();
    // Cancelled before the test runs the event loop, so whatever the job has already read can only
    // arrive during settle and must then be ignored.
    app->thumbnailTask->cancel();
    app->project.clips.clear();
    settle();
    EXPECT_TRUE(app->thumbnails.empty());
}

} // namespace
