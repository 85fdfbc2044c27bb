// The wipe: line position and the still's aspect fill, what is drawn at either split, which
// presses grab the line, and drags clamped to the edges.

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <memory>

#include <gtest/gtest.h>

#include "app/library/WipeView.hpp"
#include "tests/support/WidgetApplication.hpp"

namespace {

using testing_support::widgetApplication;

QImage solid(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// `host` owns the wipe as its parent, so the raw pointer is valid as long as `host` is. The offset
// of (50, 20) makes mistakes between wipe and host coordinates visible, because the grip's
// geometry is given in the host's.
struct WipeViewTest : testing::Test {
    void SetUp() override
    {
        widgetApplication();
        host = std::make_unique<QWidget>();
        host->resize(400, 200);
        wipe = new WipeView(host.get());
        wipe->setGeometry(50, 20, 200, 100);
        host->show();
    }
    // The wipe drawn over blue.
    QImage drawn()
    {
        QImage image = solid(wipe->size(), Qt::blue);
        // Only DrawChildren is passed, without the flag for the window background, so blue remains
        // wherever the wipe paints nothing.
        wipe->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }
    // The position is relative to the grip, which moves with the line. The global position is
    // worked out anew for each event from where the grip is at that moment.
    void send(QEvent::Type type, QPointF inGrip)
    {
        QWidget* grip = wipe->grip();
        QMouseEvent event(type, inGrip, grip->mapToGlobal(inGrip), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grip, &event);
    }
    std::unique_ptr<QWidget> host;
    WipeView* wipe = nullptr;
};

TEST(WipeGeometryTest, TheLineRoundsHalvesAwayAndTheStillFillsTheBoundsCentred)
{
    EXPECT_EQ(WipeView::lineX(200, 0.5), 100);
    // 100.5 becomes 101 and 99.5 becomes 100. Rounding halves to even would give 100 for both.
    EXPECT_EQ(WipeView::lineX(201, 0.5), 101);
    EXPECT_EQ(WipeView::lineX(199, 0.5), 100);
    EXPECT_EQ(WipeView::lineX(200, 0), 0);
    EXPECT_EQ(WipeView::lineX(200, 1), 200);
    // The larger of the two scales is used, so no edge stays uncovered. For the square it is
    // max(200/100, 100/100) = 2, giving 200x200 with the top at (100 - 200) / 2 = -50. For 4:1 it
    // is 1, with the left at (200 - 400) / 2 = -100.
    const std::vector<std::tuple<QSizeF, QRectF>> cases{
        {{100, 100}, {0, -50, 200, 200}},  // square into 2:1: cropped top and bottom
        {{400, 100}, {-100, 0, 400, 100}}, // 4:1 into 2:1: cropped at the sides
        {{1000, 500}, {0, 0, 200, 100}}};  // same aspect: exactly the bounds
    for (const auto& [still, expected] : cases)
        EXPECT_EQ(WipeView::fillRect(QRectF(0, 0, 200, 100), still), expected) << still.width();
}

TEST_F(WipeViewTest, TheStillIsDrawnLeftOfTheLineOnlyWithTheLineInWhite)
{
    wipe->setStill(solid({100, 100}, Qt::red));
    wipe->setStillName("Still 1");
    QImage half = drawn();
    EXPECT_EQ(half.pixelColor(20, 90), QColor(Qt::red));
    EXPECT_EQ(half.pixelColor(180, 90), QColor(Qt::blue)) << "the clip shows through on the right";
    EXPECT_GT(half.pixelColor(100, 90).lightness(), 200) << "the line";

    wipe->setSplit(0);
    const QImage none = drawn();
    EXPECT_EQ(none.pixelColor(20, 90), QColor(Qt::blue));
    wipe->setSplit(1);
    const QImage whole = drawn();
    EXPECT_EQ(whole.pixelColor(190, 90), QColor(Qt::red));

    wipe->setStill(std::nullopt);
    wipe->setSplit(0.5);
    EXPECT_EQ(drawn().pixelColor(100, 90), QColor(Qt::blue)) << "nothing at all without a still";
}

TEST_F(WipeViewTest, APressGrabsTheLineOnlyWithinEightPoints)
{
    wipe->show();
    // The line starts in the middle, at 100 of 200. A distance of 8 still counts on both sides and
    // 9 does not, which makes the grip 8 + 1 + 8 = 17 wide.
    EXPECT_TRUE(wipe->grabs({108, 50}));
    EXPECT_TRUE(wipe->grabs({92, 50}));
    EXPECT_FALSE(wipe->grabs({109, 50}));
    EXPECT_FALSE(wipe->grabs({91, 50}));
    EXPECT_EQ(wipe->grip()->geometry(), QRect(50 + 100 - 8, 20, 17, 100));
    // The grip covers 142 to 158 in the host and this point is at 159. Finding the host rather
    // than the wipe shows that the wipe itself lets the mouse through.
    EXPECT_EQ(QApplication::widgetAt(host->mapToGlobal(QPoint(50 + 109, 70))), host.get())
        << "a press 9 points away reaches what lies beneath";
    // The grip has to be hidden along with the wipe, or it would go on catching presses over
    // nothing.
    wipe->hide();
    EXPECT_FALSE(wipe->grabs({100, 50}));
    EXPECT_FALSE(wipe->grip()->isVisible());
}

TEST_F(WipeViewTest, DraggingMovesTheLineAndClampsAtTheEdges)
{
    wipe->show();
    send(QEvent::MouseButtonPress, {8, 50});
    EXPECT_TRUE(wipe->dragging());
    // The press was at 8, the grip's middle and so on the line. Moving 50 to the left puts the
    // line at 50 of 200, a split of 0.25.
    send(QEvent::MouseMove, {8 - 50, 50});
    EXPECT_DOUBLE_EQ(wipe->split(), 0.25);
    EXPECT_EQ(wipe->grip()->geometry().x(), 50 + 50 - 8) << "the grip follows the line";
    send(QEvent::MouseMove, {-500, 50});
    EXPECT_DOUBLE_EQ(wipe->split(), 0);
    send(QEvent::MouseMove, {900, 50});
    EXPECT_DOUBLE_EQ(wipe->split(), 1);
    send(QEvent::MouseButtonRelease, {900, 50});
    EXPECT_FALSE(wipe->dragging());
    send(QEvent::MouseMove, {-500, 50});
    EXPECT_DOUBLE_EQ(wipe->split(), 1) << "no drag after the release";

    // With a width of 0 there is nothing to divide the position by, so a drag must leave the split
    // at its last value.
    wipe->setGeometry(50, 20, 0, 100);
    send(QEvent::MouseButtonPress, {8, 50});
    send(QEvent::MouseMove, {-100, 50});
    EXPECT_DOUBLE_EQ(wipe->split(), 1) << "a view without width keeps its split";
}

} // namespace
