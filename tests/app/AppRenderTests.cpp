// The controller's render scheduling end to end: the selected clip's source rendered on the render
// queue and installed in the player, the status line and the thumbnail; stale and failed renders.

#include <QPixmap>
#include <QTest>
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "app/preview/GPUPreview.hpp"
#include "app/preview/Preview.hpp"
#include "app/preview/QtPictures.hpp"
#include "app/shell/App.hpp"
#include "tests/app/ShownControllerTest.hpp"
#include "tests/support/EventLoopWait.hpp"
#include "tests/support/GradeBuilders.hpp"
#include "tests/support/WidgetApplication.hpp"

namespace {

using testing_support::waitUntil;

// The fixture makes the controller without a window and puts a demonstration picture in as the
// source by hand, so no file is read and a test only has to ask for a render.
struct AppRenderTest : testing::Test {
    void SetUp() override
    {
        testing_support::widgetApplication();
        app = std::make_unique<AppDelegate>();
        app->source = preview::imageOf(preview::Preview::demo(0));
        // The id has to be the current clip's. With another id requestRender starts nothing, as
        // WithoutAMatchingSourceNothingRenders checks.
        app->sourceID = app->project.clips.at(size_t(app->current())).id;
    }

    void renderAndWait()
    {
        // The render finishes on another queue, so the wait has to keep the event loop running
        // until isRendering is cleared.
        app->requestRender();
        ASSERT_TRUE(waitUntil([&] { return !app->isRendering; }, 60000));
    }

    QImage shown() const { return app->imageView->image(); }

    std::unique_ptr<AppDelegate> app;
};

TEST_F(AppRenderTest, InstallsThePictureStatusAndThumbnail)
{
    // Set before the render because the status line is put together when the picture is installed.
    // The notice brings its own separator: "SDR Preview" and " · linked" are simply joined.
    app->timelineNotice = " · linked";
    renderAndWait();
    ASSERT_FALSE(shown().isNull());
    EXPECT_EQ(shown().width(), 960) << "the chart fits the preview size";
    EXPECT_EQ(app->status->text().toStdString(), "SDR Preview · linked");
    EXPECT_EQ(app->thumbnails.count(*app->sourceID), 1u);
    ASSERT_TRUE(app->installedRender);
    EXPECT_EQ(app->installedRender->traces.size(), 1u) << "the waveform is on";
}

TEST_F(AppRenderTest, WithoutAMatchingSourceNothingRenders)
{
    // A random id matches no clip, so the request is refused at once and isRendering can be read
    // without a wait. The second half takes the source away altogether and expects the same.
    app->sourceID = Uuid::random();
    app->requestRender();
    EXPECT_FALSE(app->isRendering);
    app->source.reset();
    app->requestRender();
    EXPECT_FALSE(app->isRendering);
    EXPECT_TRUE(app->imageView->image().isNull());
}

TEST_F(AppRenderTest, BypassAndBeforeStatusTexts)
{
    app->bypass->setChecked(true);
    renderAndWait();
    EXPECT_EQ(app->status->text().toStdString(), "Original · Unprocessed");
    EXPECT_TRUE(app->installedRender->traces.empty());
    // This is the first render of the test, so an empty map proves that the bypassed picture was
    // not stored.
    EXPECT_TRUE(app->thumbnails.empty()) << "the card keeps its thumbnail";
    // Bypass is cleared before Before is checked, so the second status text comes from Before
    // alone.
    app->bypass->setChecked(false);
    app->before->setChecked(true);
    renderAndWait();
    EXPECT_EQ(app->status->text().toStdString(), "Before · CST only");
}

TEST_F(AppRenderTest, AFailingGradeKeepsThePreviousPicture)
{
    renderAndWait();
    const QImage good = shown();
    // The first render has left a picture to keep. A NaN exposure then makes the second one fail.
    app->project.clips.at(size_t(app->current())).grade.exposure = NAN;
    renderAndWait();
    // rfind with position 0 can match only at the very start, so this tests the prefix and leaves
    // the rest of the message open.
    EXPECT_EQ(app->status->text().toStdString().rfind("Render error: ", 0), 0u) << app->status->text().toStdString();
    EXPECT_EQ(shown(), good);
}

TEST_F(AppRenderTest, AResultForAReplacedSourceIsDroppedAndThePendingRenderInstalls)
{
    app->requestRender();
    // Raising the serial while the first render is under way makes its result stale. The second
    // request then finds a render running and is only marked as pending.
    ++app->sourceSerial;
    app->requestRender();
    EXPECT_TRUE(app->renderPending);
    // installedRender is part of the condition because the dropped result leaves it empty. If the
    // first render began with serial n, the one installed must carry n + 1.
    ASSERT_TRUE(waitUntil([&] { return !app->isRendering && !app->renderPending && app->installedRender; }, 60000));
    EXPECT_EQ(app->installedRender->serial, app->sourceSerial);
}

// The render through the shown window, where the scope views and the curve editors have their sizes.
struct ShownRenderTest : ShownControllerTest {
    // The base SetUp comes first, since the lines after it need its controller.
    void SetUp() override
    {
        ShownControllerTest::SetUp();
        // A grade with a correction, which the GPU preview renders (a neutral one has no program).
        app->project.clips.at(std::size_t(app->current())).grade =
            builders::graded({builders::flow({"Exposição"}, builders::withExposure(0.5))});
        showPicture(QColor::fromRgbF(0.3f, 0.5f, 0.7f));
    }

    void rendered()
    {
        app->requestRender();
        // Waits for renderPending as well: while a render is running a request is only marked as
        // pending, and the result a test looks at may be that later one.
        ASSERT_TRUE(waitUntil([&] { return !app->isRendering && !app->renderPending; }, 60000));
    }

    // The views are indexed by the enum's number, so their order has to follow VideoScope.
    VideoScopeView* scope(preview::VideoScope mode) const { return app->scopeViews[std::size_t(mode)]; }
};

TEST_F(ShownRenderTest, TracesAreDrawnAtTheirScopeViewsPixelSize)
{
    app->scopeMenu->setCurrentIndex(4);
    app->changeScope();
    // Lets the new scope layout take effect before the render, as the traces are sized by the
    // panels.
    QApplication::processEvents();
    rendered();
    ASSERT_TRUE(app->installedRender);
    for (const auto& [trace, images] : app->installedRender->traces) {
        // Vectorscope images are not held to the panel's size, here or in the next test.
        if (trace.mode == preview::VideoScope::vectorscope)
            continue;
        const QSize panel = scope(trace.mode)->panelPixelSize();
        ASSERT_GE(panel.width(), preview::GPUPreview::minTraceSize) << preview::title(trace.mode);
        // Without this an empty list would skip the loop below and pass unchecked.
        ASSERT_FALSE(images.empty()) << preview::title(trace.mode);
        for (const preview::Bitmap& image : images)
            EXPECT_EQ(QSize(image.width, image.height), panel) << preview::title(trace.mode);
    }
}

// Floating, docking and a smaller window lay the scope views out anew after the render: each traces
// again at its new panel size, and the images installed are those of that size.
TEST_F(ShownRenderTest, TracesFollowTheirPanelsLaidOutAnew)
{
    app->scopeMenu->setCurrentIndex(4);
    app->changeScope();
    rendered();
    // True once no render is running or waiting and the installed images match the panels as they
    // are now. An empty image list also passes, which is why the loop after the wait checks for
    // it.
    const auto atPanelSizes = [&] {
        if (app->isRendering || app->renderPending || !app->installedRender)
            return false;
        for (const auto& [trace, images] : app->installedRender->traces)
            for (const preview::Bitmap& image : images)
                if (trace.mode != preview::VideoScope::vectorscope &&
                    QSize(image.width, image.height) != scope(trace.mode)->panelPixelSize())
                    return false;
        return true;
    };
    // The steps build on each other: the same button floats the scopes on the first click and
    // docks them on the second, so the order matters.
    const std::vector<std::pair<const char*, std::function<void()>>> layouts{
        {"floating", [&] { QTest::mouseClick(app->scopesButton.data(), Qt::LeftButton); }},
        {"docked", [&] { QTest::mouseClick(app->scopesButton.data(), Qt::LeftButton); }},
        {"smaller window", [&] { app->window->resize(1300, 820); }}};
    for (const auto& [name, layOut] : layouts) {
        SCOPED_TRACE(name);
        const QSize before = scope(preview::VideoScope::waveform)->panelPixelSize();
        layOut();
        // The panel must have changed before the images are compared. Otherwise the old images
        // would still match the old size and the next wait would succeed at once.
        ASSERT_TRUE(waitUntil([&] { return scope(preview::VideoScope::waveform)->panelPixelSize() != before; }));
        EXPECT_TRUE(waitUntil(atPanelSizes, 20000));
        for (const auto& [trace, images] : app->installedRender->traces)
            EXPECT_FALSE(images.empty()) << preview::title(trace.mode);
    }
}

TEST_F(ShownRenderTest, EachCurveEditorGetsTheHistogramOfItsOwnPage)
{
    rendered();
    EXPECT_TRUE(app->curveView->histogram()) << "the curves page shows by default";
    EXPECT_FALSE(app->hueCurveView->histogram());
    app->changeGradingTab(2);
    // The histogram changes editors with a render, so one has to follow the tab change before
    // either editor is checked.
    rendered();
    EXPECT_TRUE(app->hueCurveView->histogram());
    EXPECT_FALSE(app->curveView->histogram());
}

TEST_F(ShownRenderTest, BypassEmptiesTheScopesAndTheCurveBackdrop)
{
    rendered();
    // Establishes that the scope and the curve editor were filled, so that finding them empty
    // later is the effect of bypass.
    ASSERT_FALSE(scope(preview::VideoScope::waveform)->densityImages().empty());
    ASSERT_TRUE(app->curveView->histogram());
    QTest::mouseClick(app->bypass.get(), Qt::LeftButton);
    rendered();
    EXPECT_EQ(app->status->text().toStdString(), "Original · Unprocessed");
    EXPECT_TRUE(scope(preview::VideoScope::waveform)->densityImages().empty());
    EXPECT_FALSE(app->curveView->histogram());
}

} // namespace
