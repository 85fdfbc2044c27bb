// Playing the selected clip end to end: reader playback paced by the media clock (late frames
// skipped and counted), stepping playback, looping, scrubbing and stepping with Final Cut's
// playhead, the playback quality and the zoom commands.

#include <QAction>
#include <QMainWindow>
#include <QThreadPool>
#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "app/flow/FlowCanvasView.hpp"
#include "app/shell/App.hpp"
#include "core/link/LinkNotifications.hpp"
#include "platform/defaults/Defaults.hpp"
#include "platform/dispatch/Timer.hpp"
#include "tests/support/EventLoopWait.hpp"
#include "tests/support/NotificationRecorder.hpp"
#include "tests/support/PrivateSessionBus.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/TestMedia.hpp"
#include "tests/support/WidgetApplication.hpp"

namespace {

using namespace testing_support;

// Drives the app controller by calling its handlers directly and reading back its state, while the
// event loop, the thread pool and the media reading run for real. A test adds a clip, lets show()
// load it, starts playPreview() and polls with waitUntil() until the expected state arrives.
// Playback runs either as playbackTask, the reader, or as playback, a repeating timer that steps;
// playing() covers both. The scrubber and the clip's seconds both hold the time reached, and the
// h264At24 clip tells its frame number by its colour, so the picture itself shows which frame
// arrived.
constexpr int kLoadTimeout = 60000;
// One frame lasts about 0.0417 s. Frame n starts at n / 24 s, so 1.5 s is frame 36 and 2 s is
// frame 48.
constexpr double kFrame = 1.0 / 24.0;

struct AppPlaybackTest : testing::Test {
    // Qt needs its application object before a widget is made, and the controller owns widgets, so
    // widgetApplication() comes first. The private bus is chosen before the controller exists too,
    // which keeps the tests' notifications off the user's session bus.
    void SetUp() override
    {
        widgetApplication();
        usePrivateSessionBus();
        app = std::make_unique<AppDelegate>();
    }
    // Playback is stopped while the controller is still alive, then the controller goes, then the
    // pool is drained. GoogleTest calls this after the test body has ended, so a test's local
    // objects are already destroyed when stopPlayback() runs here.
    void TearDown() override
    {
        app->stopPlayback();
        app.reset();
        // Reads still in flight finish before the process ends and its test files go.
        QThreadPool::globalInstance()->waitForDone();
        // Defaults outlive the controller, so a quality left under this key by one test would
        // change the picture size in the next.
        platform::Defaults::standard().remove("PlaybackQuality");
    }

    // The seconds given are where playback will start. Use the returned reference before adding
    // another clip: the tests with two clips hold on to an index or an id, or are done with the
    // first reference by then.
    ClipRecord& addClip(const std::string& name, TestClip media, double seconds)
    {
        ClipRecord clip;
        clip.id = Uuid::random();
        clip.name = name;
        clip.path = testClip(media).string();
        clip.seconds = seconds;
        return app->project.clips.emplace_back(std::move(clip));
    }

    // The clip selected and its frame shown, with no render left running.
    void show(const ClipRecord& clip)
    {
        // loadSource() works on the selected clip, so the selection is set first. Loading finishes
        // later, hence the wait for both the frame and its render. A failed assertion here leaves
        // this helper but not the test that called it.
        app->project.selected = clip.id;
        app->loadSource();
        ASSERT_TRUE(waitUntil([&] { return !app->frameLoading && !app->isRendering; }, kLoadTimeout));
    }

    // Reads one pixel near the corner and turns its red level into a frame number, which has a
    // meaning for the h264At24 clip alone. Without a picture it gives -1, a value below every real
    // frame.
    int shownFrame() const
    {
        return app->source ? h264At24FrameNumber(float(app->source->pixelColor(2, 2).redF())) : -1;
    }

    // Looks the clip up afresh by the current index, so it stays right after clips have been
    // added. A clip must be selected.
    ClipRecord& selected() { return app->project.clips[size_t(app->current())]; }

    std::unique_ptr<AppDelegate> app;
};

TEST_F(AppPlaybackTest, ReaderPlaybackShowsFramesInOrderAndSkipsLateOnesWhileRendering)
{
    const ClipRecord& clip = addClip("Take 1", TestClip::h264At24, 0.0);
    show(clip);
    app->setDirty(false);
    // A render stays running, and the clock jumps 1 s ahead at the twelfth frame.
    app->isRendering = true;
    // Counts reads of the clock, not frames: the first twelve reads give the true time, and from
    // the thirteenth on the time is 1 s ahead. The offset then stays, so playback falls behind
    // once and not again and again.
    int reads = 0;
    app->mediaClock = [&reads] { return platform::dispatch::monotonicSeconds() + (++reads > 12 ? 1.0 : 0.0); };
    app->playPreview();
    ASSERT_TRUE(app->playbackTask);
    std::vector<int> seen;
    ASSERT_TRUE(waitUntil(
        [&] {
            // The condition also records: a frame is noted when it differs from the last one
            // noted. Polling can miss frames, so the test asks for sorted order and not for a full
            // list. Recording before asking playing() makes sure the final frame is in it.
            if (seen.empty() || seen.back() != shownFrame())
                seen.push_back(shownFrame());
            return !app->playing();
        },
        20000));
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << "frames in order";
    // Together the two counters account for the whole clip, so a late frame is counted as skipped
    // and not lost.
    EXPECT_EQ(app->playbackCounts.shown + app->playbackCounts.skipped, kH264At24Frames);
    // One second at 24 frames per second is 24 late frames. The bounds of 20 and 26 leave room for
    // timing on a busy machine.
    EXPECT_GE(app->playbackCounts.skipped, 20) << "about a second of late frames";
    EXPECT_LE(app->playbackCounts.skipped, 26);
    EXPECT_EQ(seen.back(), kH264At24Frames - 1);
    EXPECT_NEAR(selected().seconds, (kH264At24Frames - 1) * kFrame, 1e-3) << "the clip keeps the last time shown";
    EXPECT_FALSE(app->dirty()) << "playing marks nothing changed";
    EXPECT_FALSE(app->audioPlayer);
    // The render was only pretended, so the flag is cleared by hand. The wait then covers the load
    // of the frame on which playback ended.
    app->isRendering = false;
    ASSERT_TRUE(waitUntil([&] { return !app->frameLoading; }, kLoadTimeout));
    EXPECT_EQ(shownFrame(), kH264At24Frames - 1) << "the last frame reloaded";
}

TEST_F(AppPlaybackTest, PlayingKeepsThePaceOfTheClock)
{
    const ClipRecord& clip = addClip("Take 1", TestClip::h264At24, 2.0);
    show(clip);
    const double started = platform::dispatch::monotonicSeconds();
    app->playPreview();
    ASSERT_TRUE(waitUntil([&] { return !app->playing(); }, 20000));
    const double took = platform::dispatch::monotonicSeconds() - started;
    // Starting at 2 s, frames 48 to 71 are shown. Twenty-four frames have 23 gaps between them, so
    // at least 23 / 24 s, about 0.96 s, must pass. There is no tight upper bound, since a slow
    // machine may take longer.
    EXPECT_GE(took, 23 * kFrame) << "24 frames from 2 s take about a second";
    EXPECT_EQ(app->playbackCounts.skipped, 0) << "no render ran late";
    EXPECT_EQ(app->playbackCounts.shown, 24);
}

TEST_F(AppPlaybackTest, TheLoopPlaysTheRangeAgainUntilStopped)
{
    const ClipRecord& clip = addClip("Take 1", TestClip::h264At24, 2.6);
    show(clip);
    // setChecked() does not emit clicked, so the handler is called by hand after the button has
    // its new state.
    app->loopButton->setChecked(true);
    app->toggleLoop();
    EXPECT_EQ(app->loopButton->toolTip(), "Loop Playback: on");
    app->playPreview();
    // Playback starts at 2.6 s, which is frame 62, so a frame below 10 can be seen only after a
    // wrap to the start. The check for 0 keeps the -1 of a missing picture from passing as such a
    // frame.
    ASSERT_TRUE(waitUntil([&] { return app->playing() && shownFrame() >= 0 && shownFrame() < 10; }, 20000))
        << "playback went round to the start";
    app->stopPlayback();
    EXPECT_FALSE(app->playing());
    EXPECT_DOUBLE_EQ(selected().seconds, app->scrubber->doubleValue());
    app->loopButton->setChecked(false);
    app->toggleLoop();
    EXPECT_EQ(app->loopButton->toolTip(), "Loop Playback");
}

TEST_F(AppPlaybackTest, PlayStartsAgainFromTheStartNearTheEndAndNotWithoutARange)
{
    ClipRecord& chart = addClip("Chart", TestClip::h264At24, 0.0);
    // Setting demo turns the record into a still, even though it has a movie's path. This must
    // happen before show() loads it.
    chart.demo = 0;
    show(chart);
    app->playPreview();
    EXPECT_FALSE(app->playing()) << "a still has nothing to play";

    const ClipRecord& clip = addClip("Take 1", TestClip::h264At24, 0.0);
    show(clip);
    // 5 ms before the end is less than one frame, so there is nothing left to play and the
    // scrubber has to go back to its minimum. That happens inside playPreview(), before any event
    // is handled.
    app->scrubber->setDoubleValue(app->scrubber->maxValue() - 0.005);
    app->playPreview();
    EXPECT_TRUE(app->playing());
    EXPECT_DOUBLE_EQ(app->scrubber->doubleValue(), app->scrubber->minValue());
    app->togglePlay();
    EXPECT_FALSE(app->playing());
}

TEST_F(AppPlaybackTest, ARotatedFileIsSteppedAndEachStepSeeksFinalCut)
{
    NotificationRecorder seeks(FinalCutLink::seekRequested);
    ClipRecord& clip = addClip("Portrait", TestClip::rotated, 0.0);
    // The clip's place on the timeline is needed to turn a source time t into a playhead time:
    // timelineStart + (t - sourceIn), here 20 + t.
    clip.timelineStart = 20.0;
    clip.sourceIn = 0.0;
    clip.sourceDuration = 0.08;
    show(clip);
    ASSERT_TRUE(app->scrubber->isEnabled());
    app->playPreview();
    // playPreview() begins without the stepping timer, which appears once the rotated file has
    // been handed over. That is why the test waits for it and then finds playbackTask empty.
    ASSERT_TRUE(waitUntil([&] { return app->playback != nullptr; }, 10000)) << "handed to stepping playback";
    EXPECT_FALSE(app->playbackTask);
    EXPECT_TRUE(app->playing());
    ASSERT_TRUE(waitUntil([&] { return !app->playing(); }, 10000)) << "stopped at the end";
    ASSERT_TRUE(waitUntil([&] { return !seeks.objects.empty(); }));
    // The first seek recorded already names the end of this very short range, moved by 20 s to its
    // place on the timeline.
    EXPECT_EQ(seeks.objects.front(), FinalCutLink::seekText(20.0 + app->scrubber->maxValue()));
}

TEST_F(AppPlaybackTest, AFileThatIsGoneStopsPlaybackAndKeepsThePicture)
{
    TempDir folder;
    // The test deletes its file, so it works on a copy and leaves the shared test clip for the
    // others.
    const std::filesystem::path copy = folder / "copy.mp4";
    std::filesystem::copy_file(testClip(TestClip::h264At24), copy);
    ClipRecord& clip = addClip("Take 1", TestClip::h264At24, 1.0);
    clip.path = copy.string();
    show(clip);
    app->setDirty(false);
    // QImage's cache key changes when the picture is replaced or altered, so an equal key later
    // proves that this very picture was kept, not one that looks the same.
    const qint64 shown = app->source->cacheKey();
    std::filesystem::remove(copy);
    // With looping on, a failed start could be tried again without end; the last check of this
    // test rules that out.
    app->loopButton->setChecked(true);
    app->playPreview();
    ASSERT_TRUE(waitUntil([&] { return !app->playing(); }, 10000));
    ASSERT_TRUE(waitUntil([&] { return !app->frameLoading; }, kLoadTimeout));
    // rfind() with position 0 compares the beginning alone, so the reason that follows the prefix
    // may be worded in any way.
    EXPECT_EQ(app->status->text().toStdString().rfind("Could not load Take 1: ", 0), 0u)
        << app->status->text().toStdString();
    EXPECT_EQ(app->source->cacheKey(), shown);
    EXPECT_DOUBLE_EQ(selected().seconds, 1.0);
    EXPECT_FALSE(app->dirty());
    // The condition is false on purpose: this lets events run for 300 ms, time enough for an
    // unwanted restart to show itself.
    waitUntil([] { return false; }, 300);
    EXPECT_FALSE(app->playing()) << "looping does not start it again";
}

TEST_F(AppPlaybackTest, ScrubbingLoadsTheExactFrameAndMovesFinalCutsPlayheadOnRelease)
{
    NotificationRecorder seeks(FinalCutLink::seekRequested);
    ClipRecord& clip = addClip("Take 1", TestClip::h264At24, 0.0);
    clip.timelineStart = 10.0;
    clip.sourceIn = 0.0;
    clip.sourceDuration = 3.0;
    show(clip);
    app->setDirty(false);

    // A drag: the knob moves twice while the first frame loads; nothing goes to Final Cut.
    app->scrubber->setSliderDown(true);
    // Moving the knob and telling the controller are two steps: the value is set first, then
    // scrub() reads it along with whether the slider is held down.
    app->scrubber->setDoubleValue(1.0);
    app->scrub();
    EXPECT_TRUE(app->frameLoading);
    app->scrubber->setDoubleValue(2.0);
    app->scrub();
    // A second scrub during a load is kept as pending instead of starting another read, while the
    // clip's time moves to 2.0 at once. No events run between the two calls, so the first load
    // cannot have ended yet.
    EXPECT_TRUE(app->pendingScrub);
    EXPECT_DOUBLE_EQ(selected().seconds, 2.0);
    EXPECT_TRUE(app->dirty());
    ASSERT_TRUE(waitUntil([&] { return !app->frameLoading && !app->pendingScrub; }, kLoadTimeout));
    // 2.0 s is frame 48; six frames either way are a quarter of a second. After the release the
    // test demands the exact frame.
    EXPECT_NEAR(shownFrame(), 48, 6) << "the newest time, within the drag's tolerance";

    // Letting go: the exact frame and one seek.
    app->scrubber->setSliderDown(false);
    app->scrubber->setDoubleValue(1.5);
    app->scrub();
    ASSERT_TRUE(waitUntil([&] { return !app->frameLoading; }, kLoadTimeout));
    EXPECT_EQ(shownFrame(), 36);
    ASSERT_TRUE(waitUntil([&] { return !seeks.objects.empty(); }));
    // 10 + 1.5 gives 11.5. Comparing the whole list also proves that the drag itself sent nothing.
    EXPECT_EQ(seeks.objects, std::vector<std::string>{"11.5"});

    // Steps stay in the range; while following Final Cut's playhead no seek goes out.
    app->stepForward();
    app->stepForward();
    EXPECT_DOUBLE_EQ(app->scrubber->doubleValue(), app->scrubber->maxValue());
    app->followingPlayhead = true;
    for (int k = 0; k < 4; ++k)
        app->stepBack();
    EXPECT_DOUBLE_EQ(app->scrubber->doubleValue(), 0.0);
    EXPECT_DOUBLE_EQ(selected().seconds, 0.0);
    waitUntil([] { return false; }, 300);
    // The three are the release and the two steps forward. The four steps back add none, and the
    // pause before this line gives a late one time to arrive.
    EXPECT_EQ(seeks.objects.size(), 3u);
    ASSERT_TRUE(waitUntil([&] { return !app->frameLoading; }, kLoadTimeout));
    EXPECT_EQ(shownFrame(), 0);
}

TEST_F(AppPlaybackTest, SelectingAnotherClipStopsPlaybackAndKeepsTheReachedTime)
{
    const size_t first = app->project.clips.size();
    addClip("First", TestClip::h264At24, 0.0);
    // Copies the id at once, and the first clip is reached by index from here on, because adding
    // this clip may move the records.
    const Uuid secondID = addClip("Second", TestClip::h264, 0.4).id;
    show(app->project.clips[first]);
    app->playPreview();
    ASSERT_TRUE(waitUntil([&] { return shownFrame() >= 6; }, 20000));
    app->selectClip(int(first) + 1);
    EXPECT_FALSE(app->playing());
    const double reached = app->project.clips[first].seconds;
    // Frame 6 starts at 0.25 s, so the time kept must be beyond 0.2 s.
    EXPECT_GT(reached, 0.2);
    ASSERT_TRUE(waitUntil([&] { return !app->frameLoading; }, kLoadTimeout));
    waitUntil([] { return false; }, 400);
    EXPECT_EQ(app->sourceID, secondID) << "no frame of the first clip came after the stop";
    ASSERT_TRUE(app->source);
    // The second clip is 160 by 90 and the first 64 by 36, so a stray frame of the first would
    // show by its size.
    EXPECT_EQ(app->source->size(), QSize(160, 90));
    EXPECT_DOUBLE_EQ(app->project.clips[first].seconds, reached);
}

TEST_F(AppPlaybackTest, AQualityChangeRestartsReaderPlaybackAtTheNewSizeAndNotStepping)
{
    const ClipRecord& clip = addClip("Take 1", TestClip::h264At24, 0.0);
    show(clip);
    QAction quarter("Quarter");
    // The menu action carries the divisor as its data: 4 shows a quarter of the width and height.
    quarter.setData(4);
    app->playPreview();
    ASSERT_TRUE(waitUntil([&] { return shownFrame() >= 12; }, 20000));
    ASSERT_EQ(app->source->size(), QSize(64, 36));
    const auto before = app->playbackTask;
    app->choosePlaybackQuality(&quarter);
    EXPECT_EQ(app->playbackDivisor(), 4);
    EXPECT_TRUE(app->playbackTask);
    EXPECT_NE(app->playbackTask, before);
    const double reached = app->scrubber->doubleValue();
    EXPECT_GT(reached, 0.4);
    // 64 / 4 is 16, and 36 / 4 would be 9, but the expected height is the even number below it, 8.
    ASSERT_TRUE(waitUntil([&] { return app->source && app->source->size() == QSize(16, 8); }, 20000));
    EXPECT_GE(app->scrubber->doubleValue(), reached) << "went on from where it was";
    app->stopPlayback();

    QAction half("Half");
    half.setData(2);
    ClipRecord& portrait = addClip("Portrait", TestClip::rotated, 0.0);
    portrait.sourceIn = 0.0;
    show(portrait);
    app->playPreview();
    // The portrait clip is short and may end before the wait sees its timer, so either outcome is
    // accepted. The later comparison holds for both, with a timer or with null.
    ASSERT_TRUE(waitUntil([&] { return app->playback != nullptr || !app->playing(); }, 10000));
    const platform::dispatch::RepeatingTimer* stepping = app->playback.get();
    app->choosePlaybackQuality(&half);
    EXPECT_EQ(app->playbackDivisor(), 2);
    EXPECT_EQ(app->playback.get(), stepping) << "stepping playback is not restarted";
    EXPECT_FALSE(app->playbackTask);
}

TEST_F(AppPlaybackTest, TheClipsVolumeGoesToItsSound)
{
    ClipRecord& clip = addClip("Take 1", TestClip::h264At24, 0.0);
    clip.volume = 0.5;
    show(clip);
    app->playPreview();
    ASSERT_TRUE(waitUntil([&] { return app->audioPlayer != nullptr; }, 20000));
    EXPECT_DOUBLE_EQ(app->audioPlayer->volume(), 0.5);
    EXPECT_TRUE(app->audioPlayer->isPlaying());
    // A second owner keeps the player alive after the controller lets go of it, so the test can
    // still ask whether the sound stopped.
    const std::shared_ptr<preview::AudioPlayer> sound = app->audioPlayer;
    app->stopPlayback();
    EXPECT_FALSE(app->audioPlayer);
    EXPECT_FALSE(sound->isPlaying());
}

TEST_F(AppPlaybackTest, ThePlayButtonShowsWhatAClickDoes)
{
    QPushButton button;
    app->playButton = &button;
    const ClipRecord& clip = addClip("Take 1", TestClip::h264At24, 0.0);
    show(clip);
    app->updatePlayButton();
    EXPECT_EQ(button.toolTip(), "Play");
    app->playPreview();
    EXPECT_EQ(button.toolTip(), "Pause");
    EXPECT_EQ(button.accessibleName(), "Pause");
    app->togglePlay();
    EXPECT_EQ(button.toolTip(), "Play");
    // The button is a local and is gone by the time TearDown() stops playback, which would update
    // it through this pointer.
    app->playButton = nullptr;
}

TEST_F(AppPlaybackTest, ZoomCommandsZoomThePlayerOrTheFocusedFlowCanvas)
{
    const struct {
        double from;
        bool in;
        double to;
    } player[] = {{6.5, true, 8}, {1, true, 1.25}, {0.3, false, 0.25}, {1, false, 0.8}};
    for (const auto& c : player) {
        app->player()->setZoom(c.from);
        c.in ? app->zoomIn() : app->zoomOut();
        EXPECT_DOUBLE_EQ(app->player()->zoom(), c.to) << c.from;
    }

    app->window = std::make_unique<QMainWindow>();
    app->window->setCentralWidget(app->flowCanvas.get());
    app->window->show();
    app->window->activateWindow();
    QApplication::setActiveWindow(app->window.get());
    // The zoom commands pick their target by focus, so the canvas needs a shown, active window and
    // a viewport that accepts focus before the second table can run.
    app->flowCanvas->viewport()->setFocusPolicy(Qt::StrongFocus);
    app->flowCanvas->viewport()->setFocus();
    ASSERT_TRUE(waitUntil([&] { return app->flowPanelFocused(); }));
    app->player()->setZoom(1);
    const struct {
        double from;
        bool in;
        double to;
    } canvas[] = {{2.4, true, 2.5}, {1, true, 1.2}, {0.55, false, 0.5}, {1.2, false, 1.0}};
    for (const auto& c : canvas) {
        app->flowCanvas->setMagnification(c.from);
        c.in ? app->zoomIn() : app->zoomOut();
        EXPECT_NEAR(app->flowCanvas->magnification(), c.to, 1e-9) << c.from;
    }
    EXPECT_DOUBLE_EQ(app->player()->zoom(), 1) << "the player stays";
    // setCentralWidget() made the window the canvas's owner, but the controller owns it as well.
    // Taking it out again keeps the window from deleting it.
    app->window->takeCentralWidget();
}

TEST_F(AppPlaybackTest, AnotherClipClearsTheScopesAndTheLastRenderAndSetsThePixelSize)
{
    const ClipRecord& first = addClip("First", TestClip::h264, 0.4);
    show(first);
    ASSERT_TRUE(waitUntil([&] { return app->installedRender.has_value(); }, kLoadTimeout));
    ASSERT_TRUE(waitUntil([&] { return app->player()->sourcePixels().has_value(); }, kLoadTimeout));
    EXPECT_EQ(*app->player()->sourcePixels(), QSizeF(160, 90));
    const ClipRecord& second = addClip("Second", TestClip::rotated, 0.0);
    // Selects by hand instead of using show(), which would wait for the new render and hide the
    // moment under test. The checks that follow run before any event, so it is loadSource() itself
    // that clears the old results.
    app->project.selected = second.id;
    app->loadSource();
    EXPECT_FALSE(app->installedRender);
    for (const auto& view : app->scopeViews)
        EXPECT_TRUE(view->densityImages().empty());
    ASSERT_TRUE(waitUntil([&] { return *app->player()->sourcePixels() == QSizeF(16, 32); }, kLoadTimeout))
        << "the upright size";
}

} // namespace
