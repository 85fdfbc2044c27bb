/*
 * Checks the geometry, tinting and mouse handling of a segmented tool selector and of the edit
 * marks laid over it. The geometry functions are static and are tested with plain numbers.
 * ShownSelector shows the real pair, with the marks as a child covering the selector, so the tests
 * can count repaints, click through the marks and read drawn pixels.
 */
#include <QTest>
#include <QWindow>
#include <vector>

#include <gtest/gtest.h>

#include "app/controls/SharedUI.hpp"
#include "app/controls/ToolEditMarks.hpp"
#include "app/controls/ToolSelector.hpp"
#include "tests/support/WidgetApplication.hpp"

namespace {

using namespace testing_support;

TEST(ToolSelector, SegmentsShareTheWidthAndSymbolsAreCentredOnWholePoints)
{
    EXPECT_EQ(ToolSelector::segmentWidth(240, 6), 40);
    EXPECT_EQ(ToolSelector::separatorRect(2, 240, 30, 6), QRectF(80, 6, 1, 18));
    // The inset of 6 at top and bottom would leave 8 - 12 = -4, which is held at 0; x is 100 / 3
    // rounded to 33.
    EXPECT_EQ(ToolSelector::separatorRect(1, 100, 8, 3), QRectF(33, 6, 1, 0)) << "no negative height";
    // 100 / 8 = 12.5 wide: segment 0's centre is 6.25, minus half of 16 is -1.75, rounded -2.
    EXPECT_EQ(ToolSelector::symbolRect(0, 100, 25, 8, {16, 16}), QRectF(-2, 5, 16, 16)) << "halves round away from 0";
    // Segment 1 is centred at 60: 60 - 8.5 = 51.5 rounds to 52, and (30 - 15) / 2 = 7.5 rounds to
    // 8.
    EXPECT_EQ(ToolSelector::symbolRect(1, 240, 30, 6, {17, 15}), QRectF(52, 8, 17, 15));
    EXPECT_EQ(ToolSelector::segmentAt(119.9, 240, 6), 2);
    // The right edge is already outside, and a count of 0 also gives -1 instead of a division by
    // zero.
    EXPECT_EQ(ToolSelector::segmentAt(240, 240, 6), -1);
    EXPECT_EQ(ToolSelector::segmentAt(10, 240, 0), -1);
}

TEST(ToolSelector, OnlyTheSymbolsOpaquePixelsTakeTheTint)
{
    QImage symbol(4, 4, QImage::Format_ARGB32);
    symbol.fill(Qt::transparent);
    symbol.setPixelColor(1, 1, Qt::red);
    const QImage tinted = ToolSelector::tinted(symbol, ToolSelector::iconOn());
    EXPECT_EQ(tinted.pixelColor(1, 1).rgb(), ToolSelector::iconOn().rgb());
    EXPECT_EQ(tinted.pixelColor(2, 2).alpha(), 0);
}

TEST(ToolEditMarks, TheMarkSitsInTheSegmentsLowerRightCorner)
{
    const QPolygonF mark = ToolEditMarks::triangle(2, 6, 240, 30);
    ASSERT_EQ(mark.size(), 3);
    // Segment 2 ends at x 120, so the corner is at (120 - 3, 30 - 4), and both legs are 5 long.
    EXPECT_EQ(mark[0], QPointF(117, 26)) << "the right angle, 3 points in and 4 up";
    EXPECT_EQ(mark[1], QPointF(112, 26));
    EXPECT_EQ(mark[2], QPointF(117, 21));
}

struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        // Returning false passes the event on, so the watched widget still paints.
        return false;
    }
};

struct ShownSelector {
    bool made = (widgetApplication(), true);
    ToolSelector selector;
    ToolEditMarks* marks = new ToolEditMarks(&selector);
    int actions = 0;

    ShownSelector()
    {
        selector.setSegmentCount(6);
        QImage symbol(16, 16, QImage::Format_ARGB32);
        symbol.fill(Qt::white);
        // Four symbols for six segments, so segments 4 and 5 have nothing to draw.
        selector.setSymbols(std::vector<QImage>(4, symbol));
        selector.resize(240, 30);
        // No layout keeps the marks in step, so this has to follow the resize.
        marks->setGeometry(selector.rect());
        selector.action = [this] { ++actions; };
        selector.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&selector));
    }
};

TEST(ToolEditMarks, OnlyADifferentArrayRedraws)
{
    ShownSelector shown;
    PaintCounter counter;
    shown.marks->installEventFilter(&counter);
    // Repaints are queued, so the event loop has to run before the counter is read; a late paint
    // would otherwise be blamed on the next call.
    const auto settle = [] {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    };
    shown.marks->setEdited({false, true, false});
    settle();
    const int afterFirst = counter.paints;
    EXPECT_GT(afterFirst, 0);
    shown.marks->setEdited({false, true, false});
    settle();
    EXPECT_EQ(counter.paints, afterFirst) << "an equal array draws nothing";
    // The added entry is false and shows no mark: the arrays are compared, not the picture.
    shown.marks->setEdited({false, true, false, false});
    settle();
    EXPECT_GT(counter.paints, afterFirst) << "a longer array redraws";
}

TEST(ToolSelector, AClickOnAMarkSelectsTheSegmentUnderneath)
{
    ShownSelector shown;
    shown.marks->setEdited({false, false, true, false, false, false, true});
    // Inside segment 2's triangle, whose corners are (117, 26), (112, 26) and (117, 21).
    const QPoint onMark(115, 24);
    EXPECT_EQ(shown.selector.childAt(onMark), nullptr) << "the marks let clicks through";
    // Sent to the window and not to the selector, so Qt itself picks the widget under the pointer.
    QTest::mouseClick(shown.selector.windowHandle(), Qt::LeftButton, {}, onMark);
    EXPECT_EQ(shown.selector.selectedSegment(), 2);
    EXPECT_EQ(shown.actions, 1);
    shown.selector.setSelectedSegment(4);
    EXPECT_EQ(shown.actions, 1) << "code sends no action";
    const QImage picture = shown.selector.grab().toImage();
    // Segment 4's symbol (none: only four symbols) and segment 1's symbol in the off tint.
    EXPECT_EQ(picture.pixelColor(60, 15).rgb(), ToolSelector::iconOff().rgb());
    EXPECT_NE(picture.pixelColor(180, 15).rgb(), ToolSelector::iconOn().rgb()) << "no symbol past the list";
    EXPECT_EQ(picture.pixelColor(117 - 1, 26 - 1).rgb(), accent().rgb()) << "segment 2's mark";
}

} // namespace
