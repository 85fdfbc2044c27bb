/*
 * Checks how a slider treats values set from code, keys and double clicks, and how its custom
 * style draws the knob and track. ShownSlider shows a slider running from 0 to 1 in a real window
 * and counts its action callbacks, which separates user input from changes made by code. The
 * geometry checks call static functions and need no window.
 */
#include <QTest>

#include <gtest/gtest.h>

#include "app/controls/MasterSliderCell.hpp"
#include "app/controls/ResettableSlider.hpp"
#include "tests/app/controls/MouseEvents.hpp"
#include "tests/support/WidgetApplication.hpp"

namespace {

using namespace testing_support;

struct ShownSlider {
    bool made = (widgetApplication(), true); // the application before any widget
    QWidget window;
    // Owned by the window, which is why made and window are declared first.
    ResettableSlider* slider = new ResettableSlider(0.5, 0, 1, &window);
    int actions = 0;

    ShownSlider()
    {
        widgetApplication();
        window.resize(240, 40);
        slider->setGeometry(10, 10, 200, 20);
        slider->action = [this] { ++actions; };
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
};

TEST(ValueSlider, SettingFromCodeClampsAndNeverRunsTheAction)
{
    ShownSlider shown;
    shown.slider->setRange(0.4, 4);
    shown.slider->setDoubleValue(1);
    EXPECT_DOUBLE_EQ(shown.slider->doubleValue(), 1);
    shown.slider->setDoubleValue(9);
    EXPECT_DOUBLE_EQ(shown.slider->doubleValue(), 4);
    // Not a number falls to the lower bound, here 0.4, so it never reaches doubleValue().
    shown.slider->setDoubleValue(std::nan(""));
    EXPECT_DOUBLE_EQ(shown.slider->doubleValue(), 0.4);
    // Reversed bounds are put in order, giving 0 to 10.
    shown.slider->setRange(10, 0);
    EXPECT_DOUBLE_EQ(shown.slider->minValue(), 0);
    EXPECT_DOUBLE_EQ(shown.slider->maxValue(), 10);
    EXPECT_EQ(shown.actions, 0);
}

TEST(ValueSlider, KeysAndDragsRunTheActionWithTheNewValue)
{
    ShownSlider shown;
    shown.slider->setFocus();
    QTest::keyClick(shown.slider, Qt::Key_Home);
    EXPECT_EQ(shown.actions, 1);
    EXPECT_DOUBLE_EQ(shown.slider->doubleValue(), 0);
    QTest::keyClick(shown.slider, Qt::Key_End);
    EXPECT_DOUBLE_EQ(shown.slider->doubleValue(), 1);
    EXPECT_EQ(shown.actions, 2);
}

TEST(ResettableSlider, DoubleClickResetsWithoutMovingTheValue)
{
    ShownSlider shown;
    int resets = 0;
    shown.slider->onReset = [&] {
        ++resets;
        // Setting the value here does not run the action, so a reset handler can do this freely.
        shown.slider->setDoubleValue(0.5);
    };
    // Close to the right end of the 200 point slider: if the second click tracked the pointer
    // after the reset, the value would leave 0.5.
    const QPointF nearEnd(195, 10);
    doubleClick(shown.slider, nearEnd);
    EXPECT_EQ(resets, 1);
    EXPECT_DOUBLE_EQ(shown.slider->doubleValue(), 0.5) << "the second click of the pair does not track";
}

TEST(ResettableSlider, WithoutOnResetADoubleClickIsTwoClicks)
{
    ShownSlider once;
    press(once.slider, {195, 10});
    release(once.slider, {195, 10});
    const double afterOneClick = once.slider->doubleValue();

    // A fresh slider, so both start from the same value. One click at x 195 goes only part of the
    // way, which leaves room for the second to go further.
    ShownSlider twice;
    doubleClick(twice.slider, {195, 10});
    EXPECT_GT(afterOneClick, 0.5);
    EXPECT_GT(twice.slider->doubleValue(), afterOneClick);
    EXPECT_GE(twice.actions, 2);
}

TEST(MasterSliderCell, KnobIsAPillNoTallerThanItsHeight)
{
    const struct {
        QRectF knob;
        double knobHeight;
        // The height is the smaller of the wanted height and the knob's own, the width is 4 more,
        // and the pill is centred. For 13 in a 20 x 20 knob that is 17 x 13 at (1.5, 3.5); a knob
        // 8 high limits it to 12 x 8.
        QRectF pill;
    } cases[] = {
        {{0, 0, 20, 20}, 13, {1.5, 3.5, 17, 13}},
        {{10, 0, 20, 8}, 13, {14, 0, 12, 8}},
        {{0, 0, 20, 20}, 10, {3, 5, 14, 10}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MasterSliderCell::knobRect(c.knob, c.knobHeight), c.pill);
    // The track is 5 high and centred: (21 - 5) / 2 = 8.
    EXPECT_EQ(MasterSliderCell::trackRect({4, 0, 100, 21}), QRectF(4, 8, 100, 5));
}

TEST(MasterSliderCell, InstalledOnASliderItDrawsTheKnobWhite)
{
    ShownSlider shown;
    MasterSliderCell* cell = MasterSliderCell::install(shown.slider, 10);
    EXPECT_EQ(shown.slider->style(), cell);
    EXPECT_DOUBLE_EQ(cell->knobHeight(), 10);
    const QImage image = shown.slider->grab().toImage();
    // Only exactly white pixels count, so blended ones along the pill's edge are left out.
    int white = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            white += image.pixel(x, y) == qRgb(255, 255, 255) ? 1 : 0;
    EXPECT_GT(white, 40);
}

} // namespace
