// The wheel column's layout: the wheel as large as width and height allow, the fields and the slider
// under it, the reset button at its corner; and the shown fields spread over their row.

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "app/controls/WheelColumn.hpp"

namespace {

using namespace wheel_column;

const Parts kParts{15, 16, 18, 160, {20, 20}};

TEST(WheelColumn, TheWheelTakesWhatTheColumnAllowsAndTheRestStandsBelowIt)
{
    const struct {
        const char* name;
        QSize column;
        int side;
    } cases[] = {{"short: the height decides", {170, 180}, 180 - fixedHeight(kParts)},
                 {"narrow: the width less 4", {164, 400}, 160},
                 {"large: at most 220", {400, 600}, kWheelLimit},
                 {"too short for any wheel", {170, 40}, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Geometry g = layout(c.column, kParts);
        EXPECT_EQ(g.wheel.width(), c.side);
        EXPECT_EQ(g.wheel.height(), c.side);
        EXPECT_EQ(g.wheel.center().x(), QRect(QPoint(), c.column).center().x());
        // QRect's bottom() and right() name the last row and column inside, one less than top +
        // height or left + width, hence the + 1 before a gap is added.
        EXPECT_EQ(g.wheel.top(), g.title.bottom() + 1 + kSpacing);
        EXPECT_EQ(g.fields.top(), g.wheel.bottom() + 1 + kAfterWheel) << "8 under the wheel, never over it";
        EXPECT_EQ(g.slider.top(), g.fields.bottom() + 1 + kSpacing);
        // 160 is the least width of the fields: a wheel of side 160 gives 0.84 * 160 = 134, so 160
        // holds, while one of 220 gives 185.
        EXPECT_EQ(g.fields.width(), std::max(160, int(std::lround(0.84 * c.side))));
        EXPECT_EQ(g.slider.width(), g.fields.width());
        EXPECT_EQ(g.reset.right(), g.wheel.right() + kResetRight);
        EXPECT_EQ(g.reset.bottom(), g.wheel.bottom() + kResetBelow);
        // A column lower than the fixed parts gets a wheel of side 0, not a negative one, and its
        // content may then run past the bottom edge.
        if (c.column.height() >= fixedHeight(kParts)) {
            EXPECT_LE(g.slider.bottom(), c.column.height() - 1) << "everything inside the column";
        }
    }
}

TEST(WheelColumn, TheContentIsCentredVerticallyAndTheResetButtonClearsTheRing)
{
    const Geometry g = layout({220, 400}, kParts);
    const int above = g.title.top();
    const int below = 400 - 1 - g.slider.bottom();
    EXPECT_LE(std::abs(above - below), 1);
    // The reset button's inner corner lies outside the wheel's round backdrop.
    const QPointF centre = QRectF(g.wheel).center();
    // The top left corner is the reset button's nearest point to the wheel's centre, so if it lies
    // outside the circle the whole button does.
    const QPointF inner(g.reset.left(), g.reset.top());
    EXPECT_GT(std::hypot(inner.x() - centre.x(), inner.y() - centre.y()), g.wheel.width() / 2.0);
}

// The row ends at pixel 169. Four fields of 37 leave 160 - 148 = 12, so three gaps of 4 and starts
// at 10, 51, 92 and 133. Three fields leave 49 for two gaps, and the last one still ends at 169. A
// single field has no gap to share out and stands at the start.
TEST(WheelColumn, ShownFieldsSpreadFromTheRowsStartToItsEnd)
{
    const QRect row(10, 50, 160, 16);
    const std::vector<QRect> four = spread(row, {37, 37, 37, 37});
    ASSERT_EQ(four.size(), 4u);
    EXPECT_EQ(four.front().left(), 10);
    EXPECT_EQ(four.back().right(), row.right());
    EXPECT_EQ(four[1].left() - four[0].right(), four[2].left() - four[1].right());
    const std::vector<QRect> three = spread(row, {37, 37, 37});
    EXPECT_EQ(three.front().left(), 10) << "a hidden field leaves no gap at the start";
    EXPECT_EQ(three.back().right(), row.right());
    const std::vector<QRect> one = spread(row, {37});
    EXPECT_EQ(one.front().left(), 10);
}

} // namespace
