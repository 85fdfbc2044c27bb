// The eyedroppers' rules without the controller: which white-balance eyedropper stays on, when a tab
// change turns them off, where a click samples the picture and what the status line says.

#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "app/inspector/BalanceStatus.hpp"
#include "app/inspector/BalanceStorage.hpp"
#include "app/inspector/ClickRelay.hpp"
#include "app/inspector/PaletteWidthRule.hpp"
#include "app/inspector/PlayerPicking.hpp"
#include "app/inspector/WhitePickers.hpp"
#include "tests/support/WidgetApplication.hpp"

namespace {

using white_pickers::State;

// The first flag gates all three results, and primaries is the fallback, set only when neither
// basic nor advanced is asked for. The other two pass through as given, so (true, false, true)
// yields {false, false, true} and a false first flag yields an empty State whatever follows.
TEST(WhitePickers, AtMostOneIsOn)
{
    const struct {
        bool on, basic, advanced;
        State expected;
    } cases[] = {
        {true, false, false, {true, false, false}},   {true, true, false, {false, true, false}},
        {true, false, true, {false, false, true}},    {true, true, true, {false, true, true}},
        {false, true, false, {false, false, false}},  {false, false, true, {false, false, false}},
        {false, false, false, {false, false, false}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(white_pickers::chosen(c.on, c.basic, c.advanced), c.expected) << c.on << c.basic << c.advanced;
}

// leftBehind answers whether a picker has lost the tab it belongs to. Primaries belongs to segment
// 0 and advanced to segment 4. They differ when no segment is given: primaries stays on while
// advanced goes off. A State with nothing on has nothing to turn off, so it gives false.
TEST(WhitePickers, LeavingTheirTabTurnsThemOff)
{
    const State primaries{true, false, false};
    const State basic{false, true, false};
    const State advanced{false, false, true};
    const struct {
        State state;
        std::optional<int> segment;
        bool off;
    } cases[] = {
        {primaries, 0, false}, {primaries, 1, true}, {primaries, 4, true}, {primaries, std::nullopt, false},
        {advanced, 4, false},  {advanced, 0, true},  {advanced, 5, true},  {advanced, std::nullopt, true},
        {basic, 2, false},     {State{}, 3, false},
    };
    // The -1 only stands for an absent segment in the failure message; leftBehind itself receives
    // the empty optional.
    for (const auto& c : cases)
        EXPECT_EQ(white_pickers::leftBehind(c.state, c.segment), c.off)
            << c.state.primaries << c.state.basic << c.state.advanced << " on " << c.segment.value_or(-1);
}

// A picture whose left half is one colour and right half another.
platform::media::Image halves(int width, int height, RGB left, RGB right)
{
    platform::media::Image image;
    image.width = width;
    image.height = height;
    // Pixels are stored row by row without padding, four floats each. The factors are widened
    // before multiplying so that the product is not computed in int.
    image.rgba.resize(std::size_t(width) * std::size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Integer division sets the border: at width 1000, columns 0 to 499 are left and 500
            // to 999 right. An odd width gives its extra column to the right half.
            const RGB c = x < width / 2 ? left : right;
            float* p = &image.rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
            // Narrowing to float loses digits, which is why samples read back from this image are
            // compared within 1e-6 and not exactly.
            p[0] = float(c.x);
            p[1] = float(c.y);
            p[2] = float(c.z);
            p[3] = 1;
        }
    return image;
}

// A position is divided by the size of the view, so (50, 25) in 200 x 100 becomes (0.25, 0.25).
// The far edge still counts as inside: y = 100 of 100 gives exactly 1, while 201 of 200 gives no
// result.
TEST(PlayerPicking, ClicksAsFractionsOfThePicture)
{
    EXPECT_EQ(player_picking::normalised({50, 25}, {200, 100}), QPointF(0.25, 0.25));
    EXPECT_EQ(player_picking::normalised({0, 100}, {200, 100}), QPointF(0, 1));
    EXPECT_FALSE(player_picking::normalised({201, 50}, {200, 100}));
    EXPECT_FALSE(player_picking::normalised({-1, 50}, {200, 100}));
    // The point itself is not out of bounds here; the zero width alone must refuse it, since 0 / 0
    // has no meaning as a fraction.
    EXPECT_FALSE(player_picking::normalised({0, 0}, {0, 100}));
}

TEST(PlayerPicking, TheGridIsClampedToThePicture)
{
    // 1000 pixels wide: the grid's 0.004 steps are 4 pixels, so at the left edge every point lies
    // in the left colour once clamped, and the mean is that colour.
    const RGB left{0.8, 0.4, 0.2};
    const platform::media::Image image = halves(1000, 100, left, RGB{0, 0, 1});
    // The fraction 0.001 lands on pixel 1, so one step of 4 pixels to the left would read column
    // -3 without the clamp.
    const std::optional<RGB> edge = player_picking::gridMean(image, {0.001, 0.5}, player_picking::kWhiteOffsets);
    ASSERT_TRUE(edge);
    EXPECT_NEAR(edge->x, left.x, 1e-6);
    EXPECT_NEAR(edge->z, left.z, 1e-6);
    // On the border the grid straddles both halves: a third of its columns lie right of it.
    const std::optional<RGB> border = player_picking::gridMean(image, {0.5, 0.5}, player_picking::kWhiteOffsets);
    ASSERT_TRUE(border);
    // Blue is 0.2 in the left half and 1 in the right. With a third of the columns on the right
    // the mean is 0.2 * 2/3 + 1/3, about 0.47.
    EXPECT_GT(border->z, 0.2);
    EXPECT_LT(border->z, 0.8);
    // An image without pixels has nothing to clamp to, so the result is empty instead of a black
    // colour that could pass for a sample.
    EXPECT_FALSE(player_picking::gridMean(platform::media::Image{}, {0.5, 0.5}, player_picking::kWhiteOffsets));
}

// The last argument tells whether the pick was reached exactly; false appends the note in
// brackets. Each palette has its own number format: the basic pick signs both values and shows two
// decimals, the primaries pick shows no plus sign and gives Temp one decimal but Tint two.
TEST(BalanceStatus, Texts)
{
    EXPECT_EQ(balance_status::basicPick(0, 0, true), "Automatic White Balance: Temperature +0.00, Tint +0.00");
    EXPECT_EQ(balance_status::basicPick(-0.3, 1.256, false),
              "Automatic White Balance: Temperature -0.30, Tint +1.26 (as close as Temperature and Tint go)");
    EXPECT_EQ(balance_status::primariesPick(12.34, -3.5, true), "White Balance: Temp 12.3, Tint -3.50");
    EXPECT_EQ(balance_status::primariesPick(0, 35, false),
              "White Balance: Temp 0.0, Tint 35.00 (as close as Temp and Tint go)");
    AdvancedWhiteBalance value;
    value.red = 0.6;
    value.green = -0.2;
    value.blue = -0.4;
    value.intensity = 0.5;
    // The text shows the effect and not the raw wheel: each channel is multiplied by the
    // intensity, so red 0.6 at 0.5 reads +0.30.
    EXPECT_EQ(balance_status::advancedPick(value, true), "Get Color: R +0.30, G -0.10, B -0.20 stops");
    EXPECT_EQ(balance_status::advancedPick(AdvancedWhiteBalance(), false),
              "Get Color: R +0.00, G +0.00, B +0.00 stops (as close as the wheel goes)");
}

// The storage functions return an empty optional for a neutral balance, so a pick that changes
// nothing leaves no settings behind. One value away from zero is enough to store the pair, as with
// temperature 0 and tint -0.5.
TEST(BalanceStorage, NeutralPicksStoreNothing)
{
    EXPECT_FALSE(balance_storage::basic(0, 0));
    ASSERT_TRUE(balance_storage::basic(0, -0.5));
    EXPECT_DOUBLE_EQ(balance_storage::basic(0, -0.5)->tint, -0.5);

    AdvancedWhiteBalance back;
    back.intensity = 0.4;
    EXPECT_FALSE(balance_storage::advanced(back)) << "neutral whatever the intensity";
    // The master counts as a change by itself, even with the three colour channels at their
    // defaults.
    back.master = 0.1;
    EXPECT_TRUE(balance_storage::advanced(back));

    // Temperature and tint are unset one by one: 0 becomes nullopt while 35 is kept. Once both are
    // unset and nothing else is graded, the whole ResolvePrimaries goes too.
    const std::optional<ResolvePrimaries> tinted = balance_storage::primariesBalanced(std::nullopt, 0, 35);
    ASSERT_TRUE(tinted);
    EXPECT_EQ(tinted->temperature, std::nullopt);
    EXPECT_EQ(tinted->tint, 35);
    EXPECT_FALSE(balance_storage::primariesBalanced(tinted, 0, 0)) << "back to neutral";
    ResolvePrimaries graded;
    graded.saturation = 70;
    // The saturation keeps the settings alive here, so a zero tint clears only its own member.
    const std::optional<ResolvePrimaries> kept = balance_storage::primariesBalanced(graded, 1.5, 0);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->saturation, 70) << "the rest of the primaries stays";
    EXPECT_EQ(kept->temperature, 1.5);
    EXPECT_EQ(kept->tint, std::nullopt);
}

TEST(PaletteWidthRule, HalfWidthWhileTheScopesFloat)
{
    // Qt needs the application object before the first widget is constructed.
    testing_support::widgetApplication();
    QWidget container;
    auto* layout = new QVBoxLayout(&container);
    // Without margins the row can be as wide as the container, so the expected widths are exactly
    // 600, 300, 400 and 800.
    layout->setContentsMargins(0, 0, 0, 0);
    auto* row = new QWidget;
    // An aligned widget gets its size hint from the layout and not the full cell, so the 600
    // pixels below have to come from the rule. Adding the row also makes it a child of the
    // container, which then deletes it.
    layout->addWidget(row, 0, Qt::AlignLeft);
    auto* rule = new PaletteWidthRule(row, &container, false);
    container.resize(600, 200);
    container.show();
    // Qt delivers layout changes through posted events, so the queue is emptied before each width
    // is read.
    QApplication::processEvents();
    EXPECT_EQ(row->width(), 600) << "docked: the whole width, whatever the layout's alignment";
    rule->setFloating(true);
    QApplication::processEvents();
    EXPECT_EQ(row->width(), 300);
    container.resize(800, 200);
    QApplication::processEvents();
    EXPECT_EQ(row->width(), 400) << "the half follows the container";
    rule->setFloating(false);
    QApplication::processEvents();
    EXPECT_EQ(row->width(), 800);
}

// Of the three gestures only the first counts. A left release 30 pixels from its press is a drag,
// and a right click is ignored even though it does not move.
TEST(ClickRelay, ReportsClicksButNotDrags)
{
    testing_support::widgetApplication();
    QWidget view;
    view.resize(100, 100);
    view.show();
    std::vector<QPointF> clicks;
    auto* relay = new ClickRelay(&view);
    relay->clicked = [&](QPointF at) { clicks.push_back(at); };
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(10, 20));
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(10, 20));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(40, 20));
    QTest::mouseClick(&view, Qt::RightButton, {}, QPoint(30, 30));
    // This has to be an ASSERT, because indexing an empty vector on the next line would be
    // undefined.
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], QPointF(10, 20));
}

} // namespace
