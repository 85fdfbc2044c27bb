/*
 * Checks the white balance editor first as plain arithmetic, then as a panel driven by mouse and
 * keyboard. A balance stores its gains undivided while the fields show them times the intensity,
 * so a typed or scrubbed number is divided by the intensity on its way in and multiplied again on
 * its way out. User input ends in the panel's changed callback, whereas a value assigned by the
 * host updates the fields without a report. The panel tests record the reports in a shared fixture
 * and read the last one as the outcome of a gesture.
 */
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <cmath>

#include <gtest/gtest.h>

#include "app/controls/AdvancedBalancePanel.hpp"
#include "app/controls/BalanceMaths.hpp"
#include "tests/app/controls/MouseEvents.hpp"
#include "tests/support/DecimalCommaLocale.hpp"
#include "tests/support/WidgetApplication.hpp"

namespace {

using namespace balance_maths;
using namespace testing_support;

// Field 0 is the master and 1 to 3 are red, green and blue. At intensity 0.5 a stored red of 1
// reads 0.50, and a typed 0,8 is stored as 0.8 / 0.5 = 1.6, the comma being taken as a decimal
// mark.
TEST(BalanceMaths, FieldsShowGainsTimesTheIntensityAndStoreTypedGainsDividedByIt)
{
    AdvancedWhiteBalance half;
    half.intensity = 0.5;
    half.red = 1;
    EXPECT_EQ(fieldText(displayed(half, 1)), "0.50");
    EXPECT_DOUBLE_EQ(committed(half, 1, "0,8").red, 1.6);
    AdvancedWhiteBalance off;
    off.intensity = 0;
    // At intensity 0 the divisor is held at 0.05, so 1 is stored as 1 / 0.05 = 20; shown again it
    // is 20 × 0 = 0.00.
    EXPECT_DOUBLE_EQ(committed(off, 2, "1").green, 20) << "divided by at least 0.05";
    EXPECT_EQ(fieldText(displayed(committed(off, 2, "1"), 2)), "0.00");
    EXPECT_EQ(committed(half, 0, "0.3").master, 0.3) << "the exposure is never divided";
    // A gain other than 0 is set first, so the 0 below shows that unreadable text replaces the old
    // gain instead of leaving it.
    half.blue = 0.7;
    EXPECT_EQ(committed(half, 3, "abc").blue, 0) << "text that is not a number counts as 0";
    // A number that rounds to zero loses its minus sign.
    EXPECT_EQ(fieldText(-0.004), "0.00");
    EXPECT_EQ(fieldText(-0.006), "-0.01");
    EXPECT_EQ(roundedIntensity(1.234), 1.23);
    // 0.125 is exact in binary, so this is a true tie and shows that halves round up rather than
    // to the even digit.
    EXPECT_EQ(roundedIntensity(0.125), 0.13);
}

TEST(BalanceMaths, TheBallStopsAtTheRimAndMidGrayFollowsTheBalance)
{
    // A red of 2 lies beyond the wheel, so the ball is pulled back to a distance of 1 with its
    // direction kept.
    AdvancedWhiteBalance far;
    far.red = 2;
    const Wheel w = ball(far);
    EXPECT_NEAR(std::hypot(w.x, w.y), 1, 1e-12);
    EXPECT_GT(w.x, 0);
    AdvancedWhiteBalance neutral;
    // With no gains set the intensity has nothing to scale, so mid gray stays at 0.5 whatever its
    // value.
    neutral.intensity = 1.7;
    for (double c : editedGray(neutral))
        EXPECT_NEAR(c, 0.5, 1e-9);
    AdvancedWhiteBalance strong;
    strong.red = 4;
    strong.master = 3;
    EXPECT_NEAR(editedGray(strong)[0], 1.0, 1e-12) << "a channel above linear 1 shows at full";
}

struct ShownBalance {
    // Members are initialised in the order they are declared, so this creates the application
    // before the panel; a QWidget cannot be built without one.
    bool made = (widgetApplication(), true);
    AdvancedBalancePanel panel;
    std::vector<AdvancedWhiteBalance> reports;

    ShownBalance()
    {
        panel.resize(700, 330);
        panel.changed = [this](const AdvancedWhiteBalance& v) { reports.push_back(v); };
        panel.show();
        // A fatal assertion returns from its function, which a constructor does not allow, so this
        // one only records the failure.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&panel));
    }
};

// At a grading page's size: the wheel's column as the primaries' columns are, the swatches level
// with the wheel and sized after it, right of it, with whole titles.
TEST(AdvancedBalancePanel, TheSwatchesFollowTheWheelBesideIt)
{
    ShownBalance shown;
    shown.panel.resize(793, 255);
    QApplication::processEvents();
    const auto in = [&](const QWidget* w) { return QRect(w->mapTo(&shown.panel, QPoint()), w->size()); };
    const QRect wheel = in(shown.panel.wheel());
    EXPECT_GE(wheel.width(), 100);
    EXPECT_GE(in(shown.panel.fields()[1]).top(), wheel.bottom() + 1 + 8) << "the fields clear of the wheel";
    for (const QWidget* swatch : {shown.panel.neutralSwatch(), shown.panel.editedSwatch()}) {
        const QRect placed = in(swatch);
        // A wheel 100 high gives swatches 73 high and about 63 wide, each within one point for
        // rounding.
        EXPECT_NEAR(placed.height(), 0.73 * wheel.height(), 1);
        EXPECT_NEAR(placed.width(), 0.86 * placed.height(), 1);
        EXPECT_GE(placed.left(), wheel.right() + 36);
        // Two parents up from a swatch is the view that holds both of them with their titles.
        EXPECT_NEAR(in(swatch->parentWidget()->parentWidget()).center().y(), wheel.center().y(), 1)
            << "the pair level with the wheel";
        const auto* title = swatch->parentWidget()->findChild<QLabel*>();
        ASSERT_NE(title, nullptr);
        EXPECT_GE(title->width(), title->sizeHint().width()) << title->text().toStdString();
    }
}

TEST(AdvancedBalancePanel, AWheelDragReportsAndADoubleClickCentres)
{
    ShownBalance shown;
    WheelView* wheel = shown.panel.wheel();
    const QPointF centre(wheel->width() / 2.0, wheel->height() / 2.0);
    // One full width right of the centre is twice the radius, so the ball stops at the rim: red 1
    // and green -0.5. The release at the centre must not move it back.
    press(wheel, centre + QPointF(wheel->width(), 0));
    release(wheel, centre);
    ASSERT_FALSE(shown.reports.empty());
    EXPECT_NEAR(shown.reports.back().red, 1, 1e-9);
    EXPECT_NEAR(shown.reports.back().green, -0.5, 1e-9);
    EXPECT_EQ(shown.panel.fields()[1]->text(), "1.00");
    // Slightly off the centre on purpose: the exact 0 must come from the reset, not from the
    // pointer's position.
    doubleClick(wheel, centre + QPointF(3, 3));
    EXPECT_EQ(shown.reports.back().red, 0);
    EXPECT_EQ(shown.reports.back().intensity, 1);
}

TEST(AdvancedBalancePanel, TheHostsAssignmentDuringTheReportIsSyncedOnceAfterwards)
{
    ShownBalance shown;
    AdvancedWhiteBalance start;
    start.intensity = 0.5;
    start.red = 1;
    shown.panel.setValue(start);
    EXPECT_TRUE(shown.reports.empty());
    EXPECT_EQ(shown.panel.fields()[1]->text(), "0.50");
    QString textDuringReport;
    // Plays a host that assigns a changed value from within the report. The master's text is read
    // inside the callback, because by the time action() returns the panel has caught up and shows
    // 0.25.
    shown.panel.changed = [&](const AdvancedWhiteBalance& v) {
        AdvancedWhiteBalance echoed = v;
        echoed.master = 0.25;
        shown.panel.setValue(echoed);
        textDuringReport = shown.panel.fields()[0]->text();
    };
    shown.panel.fields()[1]->setText("0,8");
    shown.panel.fields()[1]->action();
    EXPECT_DOUBLE_EQ(shown.panel.value().red, 1.6);
    EXPECT_EQ(textDuringReport, "0.00") << "no rebuild while reporting";
    EXPECT_EQ(shown.panel.fields()[0]->text(), "0.25") << "synced after the report";
}

TEST(AdvancedBalancePanel, AColumnEyedropperPressSetsThePickerAndReportsOnlyThePress)
{
    ShownBalance shown;
    int presses = 0;
    shown.panel.pickerChanged = [&] { ++presses; };
    // The column's button and the picker mirror each other: a click here checks the picker, and
    // showPicker() carries the picker's state back to the button.
    QTest::mouseClick(shown.panel.columnPicker(), Qt::LeftButton);
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(shown.panel.picker()->isChecked());
    EXPECT_TRUE(shown.reports.empty());
    shown.panel.showPicker();
    EXPECT_TRUE(shown.panel.columnPicker()->isChecked());
}

TEST(AdvancedBalancePanel, TypedAndScrubbedNumbersReadTheSameUnderADecimalCommaLocale)
{
    // After the application, which sets the locale from the environment when it starts.
    widgetApplication();
    const DecimalCommaLocale comma(QUORIN_TEST_LOCALES);
    // Without a locale that really uses the comma the test would pass while proving nothing, so it
    // stops here.
    ASSERT_TRUE(comma.active()) << "the C library takes \",\" as the decimal mark";
    ShownBalance shown;
    AdvancedWhiteBalance start;
    start.intensity = 0.5;
    start.red = 1;
    shown.panel.setValue(start);
    EXPECT_EQ(shown.panel.fields()[1]->text(), "0.50");
    // The C library's own number reading would stop at the point under this locale and give 0; the
    // field has to read 0.8 and store 0.8 / 0.5 = 1.6.
    shown.panel.fields()[1]->setText("0.8");
    shown.panel.fields()[1]->action();
    ASSERT_FALSE(shown.reports.empty());
    EXPECT_DOUBLE_EQ(shown.reports.back().red, 1.6);
    // A scrub of the G field by ten steps of 0.005 shows 0.05, stored divided by the intensity.
    ScrubField* green = shown.panel.fields()[2];
    // From x 10 to x 20 makes the ten steps: 0.05 shown, 0.05 / 0.5 = 0.1 stored.
    press(green, {10, 8});
    drag(green, {20, 8});
    release(green, {20, 8});
    EXPECT_DOUBLE_EQ(shown.reports.back().green, 0.1);
    EXPECT_EQ(green->text(), "0.05");
}

} // namespace
