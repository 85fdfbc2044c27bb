/*
 * Drives the shape overlay as a widget with synthetic mouse events and checks which edits it
 * reports, which presses reach the widget below, and what cursor and drawing it shows. A press
 * takes a grip, selects another shape, adds or removes an outline point, or goes through. A drag
 * has an effect on the shapes only if the press began one, and its release sends a report marked
 * finished. The overlay holds the edited settings itself. The last test places it in the player to
 * check its position.
 */
#include <QImage>
#include <QTest>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/controls/WindowOverlayView.hpp"
#include "app/preview/PlayerImageView.hpp"
#include "app/preview/PreviewTransportView.hpp"
#include "tests/app/controls/MouseEvents.hpp"
#include "tests/support/WidgetApplication.hpp"

namespace {

using namespace testing_support;

// Records the presses that reach it.
class Beneath : public QWidget {
public:
    std::vector<QPointF> presses;
    int releases = 0;

protected:
    // The base handler is not called, since it would ignore the event and Qt would offer it to the
    // parent.
    void mousePressEvent(QMouseEvent* event) override { presses.push_back(event->position()); }
    void mouseReleaseEvent(QMouseEvent*) override { ++releases; }
};

struct Report {
    WindowSettings settings;
    bool finished = false;
};

// A 1000 x 500 overlay over a recording view of the same frame. Picture points have y upwards,
// the mouse events here widget points: widget y = 500 - picture y.
struct ShownOverlay {
    // Written first so that the application exists when host is built; members are built in this
    // order.
    bool made = (widgetApplication(), true);
    QWidget host;
    // Built without a parent and handed to host in the constructor. Host then owns and deletes
    // both children, so plain pointers are enough.
    Beneath* beneath = new Beneath;
    WindowOverlayView* overlay = new WindowOverlayView;
    std::vector<Report> reports;

    explicit ShownOverlay(std::vector<PowerWindow> windows, int selected = 0)
    {
        host.resize(1000, 500);
        beneath->setParent(&host);
        // Added after beneath, so it lies on top: Qt stacks later children higher.
        overlay->setParent(&host);
        beneath->setGeometry(0, 0, 1000, 500);
        overlay->setGeometry(0, 0, 1000, 500);
        WindowSettings s;
        s.windows = std::move(windows);
        s.selected = selected;
        overlay->setSettings(s);
        overlay->changed = [this](const WindowSettings& edited, bool finished) {
            reports.push_back({edited, finished});
        };
        host.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
    static QPointF w(double x, double y) { return {x, 500 - y}; }
};

TEST(WindowOverlayView, ACornerDragReportsEachStepAndFinishesAtTheRelease)
{
    ShownOverlay shown({PowerWindow(WindowKind::linear)});
    press(shown.overlay, ShownOverlay::w(300, 350));
    EXPECT_TRUE(shown.reports.empty()) << "a press on a handle reports nothing yet";
    drag(shown.overlay, ShownOverlay::w(250, 350));
    // Corner 0 goes from above the centre to below it. The half extents take the absolute values,
    // 0.5 and 0.2, so the shape does not turn inside out.
    drag(shown.overlay, ShownOverlay::w(250, 150));
    release(shown.overlay, ShownOverlay::w(250, 150));
    ASSERT_EQ(shown.reports.size(), 3u);
    EXPECT_FALSE(shown.reports[0].finished);
    EXPECT_FALSE(shown.reports[1].finished);
    EXPECT_TRUE(shown.reports[2].finished);
    EXPECT_DOUBLE_EQ(shown.reports[1].settings.windows[0].size, 55.9) << "local (-0.5, -0.2) from the centre";
    EXPECT_DOUBLE_EQ(shown.reports[1].settings.windows[0].aspect, 58.05);
    EXPECT_EQ(shown.overlay->settings(), shown.reports[2].settings);
    EXPECT_TRUE(shown.beneath->presses.empty());
}

TEST(WindowOverlayView, PressesOutsideTheShapesAndEveryPressWhilePickingReachThePicture)
{
    ShownOverlay shown({PowerWindow(WindowKind::linear)});
    press(shown.overlay, ShownOverlay::w(900, 50));
    release(shown.overlay, ShownOverlay::w(900, 50));
    ASSERT_EQ(shown.beneath->presses.size(), 1u);
    // Both widgets have the same geometry, so the forwarded position must equal the sent one. The
    // release is forwarded too, so that the picture does not see a press without an end.
    EXPECT_EQ(shown.beneath->presses[0], ShownOverlay::w(900, 50));
    EXPECT_EQ(shown.beneath->releases, 1);
    bool picking = true;
    // The callback reads picking when it is asked, so changing the variable later takes effect
    // without setting the callback again.
    shown.overlay->passThrough = [&picking] { return picking; };
    press(shown.overlay, ShownOverlay::w(300, 350));
    drag(shown.overlay, ShownOverlay::w(200, 350));
    release(shown.overlay, ShownOverlay::w(200, 350));
    EXPECT_EQ(shown.beneath->presses.size(), 2u) << "even a handle lets the click through";
    EXPECT_TRUE(shown.reports.empty());
    picking = false;
    press(shown.overlay, ShownOverlay::w(300, 350));
    release(shown.overlay, ShownOverlay::w(300, 350));
    EXPECT_EQ(shown.beneath->presses.size(), 2u);
    EXPECT_EQ(shown.reports.size(), 1u) << "the release after a grip reports";
}

TEST(WindowOverlayView, AClickInsideAnotherShapeSelectsItWithoutADrag)
{
    PowerWindow circle(WindowKind::circle);
    circle.pan = 85;
    // Size 20 makes the half width 0.4 * 20 / 50 = 0.16, or 80 points. The circle spans 770 to
    // 930, clear of the rectangle's edge at 700, so the press cannot land on the selected shape.
    circle.size = 20;
    ShownOverlay shown({PowerWindow(WindowKind::linear), circle});
    press(shown.overlay, ShownOverlay::w(850, 250));
    drag(shown.overlay, ShownOverlay::w(800, 250));
    release(shown.overlay, ShownOverlay::w(800, 250));
    ASSERT_EQ(shown.reports.size(), 1u) << "the selection, and nothing for the drag or the release";
    EXPECT_TRUE(shown.reports[0].finished);
    EXPECT_EQ(shown.reports[0].settings.selected, 1);
    EXPECT_EQ(shown.reports[0].settings.windows[1], circle);
}

TEST(WindowOverlayView, OutlineClicksAddPointsAndAltClicksRemoveThem)
{
    ShownOverlay shown({PowerWindow(WindowKind::polygon)});
    press(shown.overlay, ShownOverlay::w(500, 352));
    ASSERT_EQ(shown.reports.size(), 1u);
    EXPECT_FALSE(shown.reports[0].finished);
    EXPECT_EQ(shown.reports[0].settings.windows[0].points->size(), 10u) << "a fifth point on the top edge";
    drag(shown.overlay, ShownOverlay::w(500, 450));
    release(shown.overlay, ShownOverlay::w(500, 450));
    ASSERT_EQ(shown.reports.size(), 3u);
    // Position 3 is the y of point 1, the one just added: (450 - 250) / 100 = 2.
    EXPECT_NEAR((*shown.reports[1].settings.windows[0].points)[3], 2, 1e-12) << "the new point follows the drag";
    EXPECT_TRUE(shown.reports[2].finished);

    // Alt on a point removes it at the press, and the report is finished at once because no drag
    // follows.
    press(shown.overlay, ShownOverlay::w(500, 450), Qt::AltModifier);
    ASSERT_EQ(shown.reports.size(), 4u);
    EXPECT_TRUE(shown.reports[3].finished);
    EXPECT_EQ(*shown.reports[3].settings.windows[0].points, (std::vector<double>{-1, 1, 1, 1, 1, -1, -1, -1}));
    drag(shown.overlay, ShownOverlay::w(400, 450));
    release(shown.overlay, ShownOverlay::w(400, 450));
    EXPECT_EQ(shown.reports.size(), 4u) << "removing starts no drag";
    press(shown.overlay, ShownOverlay::w(300, 350), Qt::AltModifier);
    release(shown.overlay, ShownOverlay::w(300, 350));
    ASSERT_EQ(shown.reports.size(), 5u) << "a fourth point goes";
    // With three points left the press is refused: no report, and no drag whose release would
    // report.
    press(shown.overlay, ShownOverlay::w(700, 350), Qt::AltModifier);
    release(shown.overlay, ShownOverlay::w(700, 350));
    EXPECT_EQ(shown.reports.size(), 5u) << "three points stay";
}

// Alt removes a point when the press lands on one; on a bare edge it adds one like a plain press.
// Alt stays down during the drag, which must not turn into a removal of the point it carries.
TEST(WindowOverlayView, AnAltClickOnTheOutlineAddsAPointAndDragsIt)
{
    ShownOverlay shown({PowerWindow(WindowKind::polygon)});
    press(shown.overlay, ShownOverlay::w(500, 352), Qt::AltModifier);
    drag(shown.overlay, ShownOverlay::w(500, 400), Qt::AltModifier);
    release(shown.overlay, ShownOverlay::w(500, 400));
    ASSERT_EQ(shown.reports.size(), 3u);
    EXPECT_EQ(shown.reports[0].settings.windows[0].points->size(), 10u);
    EXPECT_EQ(shown.reports[2].settings.windows[0].points->size(), 10u) << "the new point is not removed at once";
}

TEST(WindowOverlayView, CursorsOverTheHandles)
{
    ShownOverlay shown({PowerWindow(WindowKind::linear)});
    const auto hover = [&](QPointF at) {
        // A move with no button is a hover. The cursor is set while the event is handled, so it
        // can be read straight after.
        sendMouse(shown.overlay, QEvent::MouseMove, at, Qt::NoButton);
        return shown.overlay->cursor().shape();
    };
    EXPECT_EQ(hover(ShownOverlay::w(500, 295)), Qt::OpenHandCursor) << "rotate";
    // 6 right of corner 0 and 6 below it is 8.5 points away in a straight line, yet inside the
    // 14-point square of its cursor area.
    EXPECT_EQ(hover(ShownOverlay::w(306, 344)), Qt::CrossCursor) << "within 7 points of corner 0";
    EXPECT_EQ(hover(ShownOverlay::w(900, 50)), Qt::ArrowCursor) << "the picture's own cursor";
    shown.beneath->setCursor(Qt::PointingHandCursor);
    // Off the handles the overlay takes on the cursor of the widget below, so a change there shows
    // at the next move.
    EXPECT_EQ(hover(ShownOverlay::w(900, 60)), Qt::PointingHandCursor);
    bool picking = true;
    shown.overlay->passThrough = [&picking] { return picking; };
    EXPECT_EQ(hover(ShownOverlay::w(500, 295)), Qt::PointingHandCursor) << "no handles while picking";
}

TEST(WindowOverlayView, OnlyTheEnabledSelectedShapeIsDrawn)
{
    PowerWindow circle(WindowKind::circle);
    ShownOverlay shown({circle});
    const QImage drawn = shown.overlay->grab().toImage();
    // Pixel (5, 5) lies outside the shape and serves as the blank colour. Image positions equal
    // widget points at a device pixel ratio of 1.
    EXPECT_NE(drawn.pixel(500, 250), drawn.pixel(5, 5)) << "the centre mark";
    circle.enabled = false;
    WindowSettings off;
    off.windows = {circle};
    off.selected = 0;
    shown.overlay->setSettings(off);
    const QImage empty = shown.overlay->grab().toImage();
    EXPECT_EQ(empty.pixel(500, 250), empty.pixel(5, 5)) << "nothing drawn";
    EXPECT_EQ(empty.pixel(300, 150), empty.pixel(5, 5));
}

TEST(WindowOverlayView, TheOverlayFollowsThePictureAtEveryZoom)
{
    widgetApplication();
    auto* image = new PlayerImageView;
    QImage picture(400, 200, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    image->setImage(picture);
    auto* overlay = new WindowOverlayView;
    PreviewTransportView player(image, new QWidget, nullptr, overlay);
    player.resize(600, 428);
    player.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&player));
    PowerWindow shape(WindowKind::circle);
    shape.pan = 25;
    shape.tilt = 75;
    for (const double zoom : {0.5, 1.0, 2.0, 4.0}) {
        player.setZoom(zoom);
        EXPECT_EQ(overlay->geometry(), image->geometry()) << zoom;
        // The shape's centre lies over the picture's pixel (100, 50), counted from the top left.
        const QPointF centre = window_overlay::centre(shape, overlay->pictureSize());
        const QPointF inViewport = overlay->mapTo(player.viewport(), overlay->widgetAt(centre).toPoint());
        const QRect shown = image->geometry();
        // Pan 25 is a quarter from the left; tilt 75, counted upward, is a quarter from the top.
        // The tolerance of 1 covers the rounding in toPoint().
        EXPECT_NEAR(inViewport.x(), shown.x() + shown.width() / 4.0, 1) << zoom;
        EXPECT_NEAR(inViewport.y(), shown.y() + shown.height() / 4.0, 1) << zoom;
    }
}

} // namespace
