// Render scheduling with a fake renderer and fake queues: one render at a time, one pending, stale
// results dropped.

#include <deque>

#include <gtest/gtest.h>

#include "app/preview/RenderScheduler.hpp"

namespace {

using namespace preview;

// The controller's state as the scheduler sees it, with hand-run queues.
struct Fixture : RenderScheduler::Host {
    // Tasks wait here until a test runs them, so "during a render" means the time between
    // requestRender() and runOne(), with no threads involved.
    std::deque<RenderScheduler::Task> renderQueue;
    std::deque<RenderScheduler::Task> mainQueue;
    bool hasSource = true;
    int serial = 1;
    int exposureNow = 0;
    // The first field is only a placeholder: controls() overwrites it with the serial of that
    // moment.
    RenderControls controlsNow{1, {VideoScope::waveform}, false, false};
    int requests = 0;
    int rendersRunning = 0;
    int maxRunning = 0;
    std::vector<int> rendered;
    std::vector<RenderResult> installed;
    RenderFlags flags;
    // Members are built in the order they are declared, so the scheduler has to follow the flags
    // it is given.
    RenderScheduler scheduler{*this, flags};

    void renderRequested() override { ++requests; }
    bool readyToRender() override { return hasSource; }
    // Copies the state at the moment of the call. Edits made afterwards reach a render only
    // through a new snapshot.
    RenderSnapshot snapshot() override
    {
        RenderSnapshot s;
        s.grade.exposure = exposureNow;
        s.serial = serial;
        s.scopes = controlsNow.scopes;
        s.bypass = controlsNow.bypass;
        s.before = controlsNow.before;
        return s;
    }
    void toRenderQueue(RenderScheduler::Task t) override { renderQueue.push_back(std::move(t)); }
    void toMain(RenderScheduler::Task t) override { mainQueue.push_back(std::move(t)); }
    // The result repeats the serial, scopes and modes of its snapshot; the scheduler can compare
    // these with controls() to see whether the result is stale.
    RenderResult render(const RenderSnapshot& s) override
    {
        ++rendersRunning;
        // The counter goes down again before the return, so a maximum above 1 would mean that one
        // render began inside another.
        maxRunning = std::max(maxRunning, rendersRunning);
        rendered.push_back(int(s.grade.exposure));
        RenderResult r;
        r.picture = Bitmap{1, 1, {0, 0, 0, 255}};
        r.serial = s.serial;
        r.scopes = s.scopes;
        r.bypass = s.bypass;
        r.before = s.before;
        --rendersRunning;
        return r;
    }
    RenderControls controls() override
    {
        RenderControls c = controlsNow;
        c.sourceSerial = serial;
        return c;
    }
    void install(const RenderResult& r) override { installed.push_back(r); }

    // Runs the render job and then its main-thread continuation.
    void runOne()
    {
        // front() on an empty deque is undefined, so the size is asserted first. The assertion
        // leaves only this helper, and the calling test carries on.
        ASSERT_EQ(renderQueue.size(), 1u) << "exactly one job is queued";
        // The task is moved out and removed before it runs, because running it may add to the
        // queues.
        auto job = std::move(renderQueue.front());
        renderQueue.pop_front();
        job();
        ASSERT_EQ(mainQueue.size(), 1u);
        auto install = std::move(mainQueue.front());
        mainQueue.pop_front();
        // The continuation installs or drops the result and then starts a pending render, which
        // puts the next job into renderQueue.
        install();
    }
};

TEST(RenderScheduler, TenRequestsDuringARenderGiveExactlyOneMore)
{
    Fixture f;
    // The first request finds nothing running and starts at once, with exposure 0.
    f.scheduler.requestRender();
    EXPECT_TRUE(f.scheduler.isRendering());
    for (int i = 1; i <= 10; ++i) {
        f.exposureNow = i;
        f.scheduler.requestRender();
    }
    EXPECT_EQ(f.renderQueue.size(), 1u) << "never two jobs at once";
    // Ten requests leave one mark, not ten jobs: pending is a state and not a count.
    EXPECT_TRUE(f.scheduler.renderPending());
    f.runOne();
    // The pending render started from the state of that moment.
    EXPECT_TRUE(f.scheduler.isRendering());
    EXPECT_FALSE(f.scheduler.renderPending());
    f.runOne();
    EXPECT_TRUE(f.renderQueue.empty());
    EXPECT_FALSE(f.scheduler.isRendering());
    // Exposures 1 to 9 are never rendered. The second job takes its snapshot when it starts and so
    // sees the last edit, 10.
    EXPECT_EQ(f.rendered, (std::vector<int>{0, 10}));
    EXPECT_EQ(f.installed.size(), 2u) << "an edit during a render does not drop its result";
    EXPECT_EQ(f.maxRunning, 1);
    // Ten and the first, and the one the install step makes for the pending request.
    EXPECT_EQ(f.requests, 12);
}

TEST(RenderScheduler, WithoutASourceNothingRendersButTheRequestStepRuns)
{
    Fixture f;
    f.hasSource = false;
    f.scheduler.requestRender();
    // The request step comes before the check for a source, so the host hears of a request even
    // when nothing can be drawn.
    EXPECT_EQ(f.requests, 1);
    EXPECT_TRUE(f.renderQueue.empty());
    EXPECT_FALSE(f.scheduler.isRendering());
    // Nothing is left pending either; a source that arrives later needs a request of its own.
    EXPECT_FALSE(f.scheduler.renderPending());
}

TEST(RenderScheduler, StaleResultsAreDroppedAndTheNextRenderInstalls)
{
    struct Change {
        const char* name;
        void (*apply)(Fixture&);
    };
    // Each change touches one of the values that a result is compared by, and each runs with a new
    // fixture so that the changes do not add up.
    const Change changes[] = {
        {"another source", [](Fixture& f) { ++f.serial; }},
        {"a scope turned on", [](Fixture& f) { f.controlsNow.scopes.push_back(VideoScope::parade); }},
        {"bypass", [](Fixture& f) { f.controlsNow.bypass = true; }},
        {"before", [](Fixture& f) { f.controlsNow.before = true; }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.scheduler.requestRender();
        // The job's snapshot was taken by the request above, so the change makes that render stale
        // while it is still queued.
        c.apply(f);
        f.scheduler.requestRender();
        f.runOne();
        // The old result is dropped, yet the pending render must still start, or the next runOne()
        // would find no job.
        EXPECT_TRUE(f.installed.empty());
        f.runOne();
        ASSERT_EQ(f.installed.size(), 1u);
        EXPECT_EQ(f.installed[0].serial, f.serial);
        EXPECT_EQ(f.installed[0].scopes, f.controlsNow.scopes);
        EXPECT_EQ(f.installed[0].bypass, f.controlsNow.bypass);
        EXPECT_EQ(f.installed[0].before, f.controlsNow.before);
    }
}

TEST(RenderScheduler, ClearingThePendingRequestSkipsTheExtraRender)
{
    Fixture f;
    f.scheduler.requestRender();
    f.scheduler.requestRender();
    // Takes back the second request only. The first render is already queued, so runOne() still
    // has a job and finds nothing to follow it.
    f.scheduler.clearPending();
    f.runOne();
    EXPECT_TRUE(f.renderQueue.empty());
    EXPECT_FALSE(f.scheduler.isRendering());
}

TEST(RenderJob, FailedRendersAndStatusTexts)
{
    RenderSnapshot s;
    s.source = nullptr;
    // The failure is carried in the result and not thrown, so it can travel back to the main
    // thread like a picture.
    const RenderResult failed = runRenderJob(s, nullptr);
    ASSERT_TRUE(failed.failed());
    // The suffix is used only for a normal preview: an error leaves it out, as the bypass text
    // further down does.
    EXPECT_EQ(statusText(failed, " · x"), "Render error: the source picture is empty");

    s.source = preview::Preview::demoSource(0);
    s.scopes = {VideoScope::waveform, VideoScope::vectorscope};
    s.histogramScope = true;
    const RenderResult ok = runRenderJob(s, nullptr);
    ASSERT_FALSE(ok.failed());
    // A null second argument still gives a finished picture and all the traces asked for.
    EXPECT_EQ(statusText(ok, " · linked"), "SDR Preview · linked");
    ASSERT_EQ(ok.traces.size(), 2u);
    EXPECT_EQ(ok.traces[0].first.mode, VideoScope::waveform);
    EXPECT_EQ(ok.traces[0].second.size(), 1u) << "density images made on the render queue";
    EXPECT_TRUE(ok.histogramPicture);
    EXPECT_TRUE(ok.curveHistogram);

    s.bypass = true;
    // The snapshot still asks for two scopes and the histogram; bypass takes precedence and none
    // of them is made.
    const RenderResult bypass = runRenderJob(s, nullptr);
    EXPECT_EQ(statusText(bypass, " · linked"), "Original · Unprocessed");
    EXPECT_TRUE(bypass.traces.empty());
    EXPECT_FALSE(bypass.curveHistogram);
    EXPECT_FALSE(bypass.histogramPicture);

    s.bypass = false;
    s.before = true;
    EXPECT_EQ(statusText(runRenderJob(s, nullptr), ""), "Before · CST only");
    // The order of the other scopes does not matter to this case, as only one is left once the
    // histogram is taken out.
    EXPECT_EQ(withoutHistogram({VideoScope::histogram, VideoScope::parade}),
              std::vector<VideoScope>{VideoScope::parade});
}

} // namespace
