/*
 * Drives a shown PrimariesPanel through its wheels, number fields and scrubbing, and compares the
 * reported grade with the texts on screen. User edits arrive through changed, while values and
 * modes set by code must not report. The callback here only records, so later texts show what the
 * panel itself has kept. The last test repeats typing and scrubbing while the C library uses a
 * decimal comma.
 */
#include <QTest>

#include <gtest/gtest.h>

#include "app/controls/PrimariesPanel.hpp"
#include "tests/app/controls/MouseEvents.hpp"
#include "tests/support/DecimalCommaLocale.hpp"
#include "tests/support/WidgetApplication.hpp"

namespace {

using namespace testing_support;

// A visible panel with its reports in order. Unlike an owner that stores the value, it never calls
// setPrimaries in answer to a report.
struct ShownPanel {
    // Declared first so that the application exists before the panel is constructed.
    bool made = (widgetApplication(), true);
    PrimariesPanel panel;
    std::vector<ResolvePrimaries> reports;

    ShownPanel()
    {
        panel.resize(900, 360);
        panel.changed = [this](const ResolvePrimaries& p) { reports.push_back(p); };
        panel.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&panel));
    }
};

TEST(PrimariesPanel, NeutralPrimariesShowTheirNumbers)
{
    ShownPanel shown;
    const PrimariesPanel& p = shown.panel;
    EXPECT_EQ(p.titles()[0]->text(), "Lift");
    EXPECT_EQ(p.titles()[3]->text(), "Offset");
    // The first index is the wheel, the second the column: 0 is Y and 1 the first colour channel.
    EXPECT_EQ(p.fields()[0][0]->text(), "0.00");
    EXPECT_EQ(p.fields()[2][1]->text(), "1.00");
    EXPECT_EQ(p.fields()[3][1]->text(), "25.00");
    EXPECT_TRUE(p.fields()[3][0]->isHidden()) << "Offset has no Y";
    EXPECT_EQ(p.top("Contrast")->text(), "1.000");
    EXPECT_EQ(p.top("Pivot")->text(), "0.435");
    EXPECT_EQ(p.top("Saturation")->text(), "50.00");
    EXPECT_EQ(p.top("Temp")->text(), "0.0");
    EXPECT_EQ(p.top("Tint")->text(), "0.00");
    // The parent is checked because a parameter is hidden together with the container around its
    // field.
    EXPECT_TRUE(p.top("Low Range")->parentWidget()->isHidden());
    shown.panel.setLogMode(true);
    EXPECT_EQ(p.titles()[0]->text(), "Shadow");
    EXPECT_EQ(p.top("Low Range")->text(), "0.333");
    EXPECT_EQ(p.top("High Range")->text(), "0.550");
    EXPECT_FALSE(p.top("Low Range")->parentWidget()->isHidden());
    EXPECT_TRUE(p.top("Shadows")->parentWidget()->isHidden());
    EXPECT_TRUE(shown.reports.empty()) << "a mode change reports nothing";
}

TEST(PrimariesPanel, AWheelDragReportsTheGradeAndADoubleClickResetsIt)
{
    ShownPanel shown;
    WheelView* lift = shown.panel.wheelViews()[0];
    const QPointF centre(lift->width() / 2.0, lift->height() / 2.0);
    // The point lies outside the widget, but a directly sent event still arrives. The ball stops
    // at the rim, which gives 0.25, -0.125, -0.125.
    press(lift, centre + QPointF(lift->width(), 0)); // beyond the rim, to the right
    release(lift, centre);
    ASSERT_FALSE(shown.reports.empty());
    EXPECT_EQ(shown.reports.back().lift, (std::vector<double>{0.25, -0.125, -0.125, 0}));
    EXPECT_EQ(shown.panel.fields()[0][1]->text(), "0.25") << "the fields follow";
    // Off centre on purpose: the presses inside the double click would themselves move the ball,
    // so a neutral last report shows that the reset wins.
    doubleClick(lift, centre + QPointF(5, 5));
    EXPECT_EQ(shown.reports.back().lift, (std::vector<double>{0, 0, 0, 0}));
    EXPECT_EQ(shown.panel.wheelViews()[0]->value(), Wheel());
}

TEST(PrimariesPanel, TypedNumbersAreStoredOrRestored)
{
    ShownPanel shown;
    ScrubField* gainY = shown.panel.fields()[2][0];
    gainY->setText("1,5");
    gainY->action();
    ASSERT_EQ(shown.reports.size(), 1u);
    EXPECT_EQ(shown.reports[0].gain, (std::vector<double>{1, 1, 1, 1.5})) << "Y is the last element";
    EXPECT_EQ(shown.panel.masters()[2]->doubleValue(), 1.5);
    ScrubField* temp = shown.panel.top("Temp");
    // Unreadable text must not report, so the count stays at 1.
    temp->setText("abc");
    temp->action();
    EXPECT_EQ(shown.reports.size(), 1u);
    EXPECT_EQ(temp->text(), "0.0") << "the stored value comes back";
    ScrubField* low = shown.panel.top("Low Range");
    // 0.9 is cut to 0.54, which is 0.01 below the high range's 0.55.
    low->setText("0.9");
    low->action();
    ASSERT_EQ(shown.reports.size(), 2u);
    EXPECT_NEAR(shown.reports[1].lowRange, 0.54, 1e-12);
    EXPECT_EQ(low->text(), "0.540");
}

TEST(PrimariesPanel, AssigningPrimariesReportsNothingAndTheLegacyRowFollowsItsFlag)
{
    ShownPanel shown;
    ResolvePrimaries graded;
    // The Offset master shows the mean of the three channels: (20 + 25 + 30) / 3 = 25.
    graded.offset = {20, 25, 30};
    shown.panel.setPrimaries(graded);
    EXPECT_TRUE(shown.reports.empty());
    EXPECT_EQ(shown.panel.masters()[3]->doubleValue(), 25);
    EXPECT_TRUE(shown.panel.legacyRow()->isHidden());
    shown.panel.setLegacyWheels(true);
    EXPECT_FALSE(shown.panel.legacyRow()->isHidden());
}

TEST(PrimariesPanel, TypedAndScrubbedNumbersReadTheSameUnderADecimalCommaLocale)
{
    // After the application, which sets the locale from the environment when it starts.
    widgetApplication();
    // A named object, so it lives until the test ends and covers the panel's construction as well
    // as the edits.
    const DecimalCommaLocale comma(QUORIN_TEST_LOCALES);
    // Fatal, because without a decimal comma in force the rest would prove nothing.
    ASSERT_TRUE(comma.active()) << "the C library takes \",\" as the decimal mark";
    ShownPanel shown;
    ScrubField* contrast = shown.panel.top("Contrast");
    EXPECT_EQ(contrast->text(), "1.000");
    for (const auto& [typed, stored] : {std::pair{"1.5", 1.5}, std::pair{"1,25", 1.25}}) {
        contrast->setText(typed);
        contrast->action();
        ASSERT_FALSE(shown.reports.empty()) << typed;
        EXPECT_EQ(shown.reports.back().contrast, stored) << typed;
    }
    EXPECT_EQ(contrast->text(), "1.250");
    // Every step of a scrub keeps its thousandths.
    ScrubField* pivot = shown.panel.top("Pivot");
    // Three points to the right add 0.002 each: 0.435 + 0.006 = 0.441.
    press(pivot, {20, 8});
    drag(pivot, {23, 8});
    release(pivot, {23, 8});
    EXPECT_DOUBLE_EQ(shown.reports.back().pivot, 0.441);
    EXPECT_EQ(pivot->text(), "0.441");
}

} // namespace
