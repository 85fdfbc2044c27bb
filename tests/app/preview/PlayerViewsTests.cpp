/*
 * Runs the player's widgets for real and checks their geometry, stacking, visibility and drawn
 * pixels. Most tests start from a shown player, change its zoom, source size or parent window, and
 * then read the child widgets' geometry back. The viewport is the shared piece: it holds the
 * picture and its overlays, and moves as a whole between the player and a detached window. The
 * legend, the safe zones and the picking cursor are also tested on their own, without a player.
 */
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include "app/preview/DetachedVideoView.hpp"
#include "app/preview/PreviewTransportView.hpp"
#include "tests/support/WidgetApplication.hpp"

namespace {

struct PlayerTest : testing::Test {
    // Qt needs an application object before the first widget is constructed, so this runs ahead of
    // each test body.
    void SetUp() override { testing_support::widgetApplication(); }

    // A player laid out so that its viewport is 960 x 700.
    static std::unique_ptr<PreviewTransportView> player(QSize picture = {1920, 1080})
    {
        auto view = std::make_unique<PreviewTransportView>(new PlayerImageView, new QSlider(Qt::Horizontal));
        if (!picture.isEmpty()) {
            QImage image(picture, QImage::Format_RGB32);
            image.fill(Qt::red);
            view->imageView()->setImage(image);
        }
        // Of the 728 height, 28 goes to the scrubber and its gap. Qt holds back a hidden widget's
        // resize event until it is shown, so the size alone wouldn't be enough for the layout to
        // react.
        view->resize(960, 728);
        view->show();
        return view;
    }
};

TEST_F(PlayerTest, TheViewTreeStacksTheOverlaysOverThePictureAndStartsHidden)
{
    auto view = player();
    // Qt paints siblings in child order, so the picture must come first and the legend last to end
    // up on top.
    const QObjectList children = view->viewport()->children();
    ASSERT_EQ(children.size(), 5);
    EXPECT_EQ(children[0], view->imageView());
    EXPECT_EQ(children[1], view->wipe());
    EXPECT_EQ(children[2], view->safeZones());
    EXPECT_EQ(children[3], view->windowOverlay());
    EXPECT_EQ(children[4], view->zoneLegend());
    // The casts give the braced list a single pointer type, which the loop needs to deduce it.
    for (QWidget* overlay : {view->wipe(), static_cast<QWidget*>(view->safeZones()), view->windowOverlay(),
                             static_cast<QWidget*>(view->zoneLegend())})
        EXPECT_TRUE(overlay->isHidden());
    EXPECT_TRUE(view->detachedNote()->isHidden());
    EXPECT_EQ(view->detachedNote()->text(), "The video is in its own window");
    EXPECT_EQ(view->zoom(), 1);
    // Mouse events pass through these two to what lies beneath, so they can't block work on the
    // picture.
    EXPECT_TRUE(view->safeZones()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(view->zoneLegend()->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(PlayerTest, LayoutFitsThePictureAndEveryOverlayAboveTheScrubber)
{
    auto view = player();
    EXPECT_EQ(view->viewport()->geometry(), QRect(0, 0, 960, 700));
    EXPECT_EQ(view->scrubber()->geometry(), QRect(0, 706, 960, 22));
    EXPECT_EQ(view->imageView()->geometry(), QRect(0, 80, 960, 540));
    EXPECT_EQ(view->safeZones()->geometry(), QRect(0, 80, 960, 540));
    EXPECT_EQ(view->wipe()->geometry(), QRect(0, 80, 960, 540));
    EXPECT_EQ(view->zoneLegend()->geometry(), QRect(0, 80, 96, 540));

    // A default QSize counts as empty, so the helper sets no image.
    auto empty = player({});
    EXPECT_EQ(empty->imageView()->geometry(), QRect(0, 0, 960, 700)) << "without an image: the whole viewport";
}

TEST_F(PlayerTest, ZoomAndPercentTellOnZoomEachTime)
{
    auto view = player();
    int told = 0;
    view->onZoom = [&] { ++told; };
    view->setZoom(2);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(view->imageView()->geometry(), QRect(-480, -190, 1920, 1080));
    // The zoomed picture overflows the viewport, so the legend spans the full 700 instead of the
    // fitted 540.
    EXPECT_EQ(view->zoneLegend()->geometry(), QRect(0, 0, 96, 700));

    EXPECT_FALSE(view->percent());
    view->zoomToPercent(50);
    EXPECT_EQ(told, 1) << "without a source size nothing changes";
    EXPECT_EQ(view->zoom(), 2);

    // A new source size changes the percentage although the zoom stays, so it is reported too. The
    // two zoom changes below bring the count to 4.
    view->setSourcePixels(QSizeF(1920, 1080));
    EXPECT_EQ(told, 2);
    view->setZoom(1);
    // Offscreen windows have a backing scale of 1.
    EXPECT_DOUBLE_EQ(*view->percent(), 50);
    // 25 % of 1920 is 480, half of the fitted 960.
    view->zoomToPercent(25);
    EXPECT_DOUBLE_EQ(view->zoom(), 0.5);
    EXPECT_EQ(told, 4);
}

TEST_F(PlayerTest, DetachingMovesTheViewportAndReattachingPutsItBackBelowTheNote)
{
    auto view = player();
    DetachedVideoView window;
    window.player = view.get();
    window.resize(1280, 720);
    window.show();
    view->detach(&window);
    EXPECT_TRUE(view->isDetached());
    EXPECT_FALSE(view->detachedNote()->isHidden());
    EXPECT_EQ(view->viewport()->geometry(), QRect(0, 0, 1280, 720));
    // 1280 x 720 has the picture's proportions, so no bars remain.
    EXPECT_EQ(view->imageView()->geometry(), QRect(0, 0, 1280, 720));
    window.resize(1000, 1000);
    EXPECT_EQ(view->viewport()->geometry(), QRect(0, 0, 1000, 1000)) << "follows the window";
    // The fitted height is 562.5 from y 218.75 to 781.25. Those edges round to 219 and 781, which
    // leaves 562.
    EXPECT_EQ(view->imageView()->geometry(), QRect(0, 219, 1000, 562));
    view->resize(960, 728);
    EXPECT_EQ(view->viewport()->parentWidget(), &window) << "the player's layout leaves a detached viewport";

    // While detached, the viewport is a child of the window, and a Qt parent deletes its children.
    // It has to return to the player before the window goes out of scope.
    view->reattach();
    EXPECT_FALSE(view->isDetached());
    EXPECT_TRUE(view->detachedNote()->isHidden());
    EXPECT_EQ(view->children().first(), view->viewport()) << "below the note and the scrubber";
    EXPECT_EQ(view->viewport()->geometry(), QRect(0, 0, 960, 700));
    window.resize(500, 500);
    EXPECT_EQ(view->viewport()->geometry(), QRect(0, 0, 960, 700)) << "no longer follows the window";
}

TEST_F(PlayerTest, TheLegendHidesWithoutRowsAndDrawsItsRowsTopToBottom)
{
    ZoneLegendView legend;
    legend.resize(100, 200);
    legend.show();
    legend.setZones({{"Over", "+0.1 to +0.2", QColor(255, 255, 0)}, {"Under", "-1.0 to -0.5", QColor(0, 77, 255)}});
    EXPECT_FALSE(legend.isHidden());
    // Two rows share 200, so each is 100 high. The samples sit near the right edge and 5 from the
    // top and bottom, to hit a row's fill and not its text.
    const QImage picture = legend.grab().toImage();
    EXPECT_EQ(picture.pixelColor(95, 5), QColor(255, 255, 0));
    EXPECT_EQ(picture.pixelColor(95, 195), QColor(0, 77, 255));
    legend.setZones({});
    EXPECT_TRUE(legend.isHidden());
}

TEST_F(PlayerTest, SafeZonesAreDrawnAtNinetyAndEightyPercent)
{
    SafeZoneView zones;
    zones.resize(200, 100);
    // At 200 x 100 the left edges fall on pixel columns 10 and 20. Column 15 lies between the
    // frames and column 100 in the middle, where nothing may be drawn. Grabbing also renders a
    // widget that was never shown.
    const QImage picture = zones.grab().toImage();
    // Ranges instead of one exact colour let a line blended with its background pass.
    auto yellowish = [&](int x, int y) {
        const QColor c = picture.pixelColor(x, y);
        return c.red() > 120 && c.green() > 100 && c.blue() < 60;
    };
    EXPECT_TRUE(yellowish(10, 50)) << "action-safe left edge";
    EXPECT_TRUE(yellowish(20, 50)) << "title-safe left edge";
    EXPECT_FALSE(yellowish(15, 50));
    EXPECT_FALSE(yellowish(100, 50));
}

TEST_F(PlayerTest, PickingShowsTheEyedropper)
{
    PlayerImageView view;
    view.setPicking(true);
    // The attribute tells a cursor set on this widget from one inherited from a parent.
    EXPECT_TRUE(view.testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(view.cursor().hotSpot(), QPoint(3, 3));
    EXPECT_EQ(view.cursor().pixmap().size(), QSize(22, 22));
    view.setPicking(false);
    EXPECT_EQ(view.cursor().shape(), Qt::ArrowCursor);
}

} // namespace
