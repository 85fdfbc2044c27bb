// The controller's render scheduling end to end: the selected clip's source rendered on the render
// queue and installed in the player, the status line and the thumbnail; stale and failed renders.

#include <QPixmap>
#include <cmath>

#include <gtest/gtest.h>

#include "app/preview/Preview.hpp"
#include "app/preview/QtPictures.hpp"
#include "app/shell/App.hpp"
#include "tests/support/EventLoopWait.hpp"
#include "tests/support/WidgetApplication.hpp"

namespace {

using testing_support::waitUntil;

struct AppRenderTest : testing::Test {
    void SetUp() override
    {
        testing_support::widgetApplication();
        app = std::make_unique<AppDelegate>();
        app->source = preview::imageOf(preview::Preview::demo(0));
        app->sourceID = app->project.clips.at(size_t(app->current())).id;
    }

    void renderAndWait()
    {
        app->requestRender();
        ASSERT_TRUE(waitUntil([&] { return !app->isRendering; }, 60000));
    }

    QImage shown() const { return app->imageView->image(); }

    std::unique_ptr<AppDelegate> app;
};

TEST_F(AppRenderTest, InstallsThePictureStatusAndThumbnail)
{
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
    EXPECT_TRUE(app->thumbnails.empty()) << "the card keeps its thumbnail";
    app->bypass->setChecked(false);
    app->before->setChecked(true);
    renderAndWait();
    EXPECT_EQ(app->status->text().toStdString(), "Before · CST only");
}

TEST_F(AppRenderTest, AFailingGradeKeepsThePreviousPicture)
{
    renderAndWait();
    const QImage good = shown();
    app->project.clips.at(size_t(app->current())).grade.exposure = NAN;
    renderAndWait();
    EXPECT_EQ(app->status->text().toStdString().rfind("Render error: ", 0), 0u) << app->status->text().toStdString();
    EXPECT_EQ(shown(), good);
}

TEST_F(AppRenderTest, AResultForAReplacedSourceIsDroppedAndThePendingRenderInstalls)
{
    app->requestRender();
    ++app->sourceSerial;
    app->requestRender();
    EXPECT_TRUE(app->renderPending);
    ASSERT_TRUE(waitUntil([&] { return !app->isRendering && !app->renderPending && app->installedRender; }, 60000));
    EXPECT_EQ(app->installedRender->serial, app->sourceSerial);
}

} // namespace
