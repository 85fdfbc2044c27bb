/*
 * Checks the strip on which a hue, saturation or luminance range is dragged, first as plain
 * arithmetic and then as a widget. The maths turns four values into a trapezoid, finds the grip
 * under a point and computes new values from those at the start of a drag; QualifierRangeView
 * joins these steps through press, move and release. For saturation and luminance the values are
 * low, high, low soft and high soft; for hue they are centre, width and the two softs. The small
 * toggle buttons are checked at the end.
 */
#include <QImage>
#include <QTest>
#include <vector>

#include <gtest/gtest.h>

#include "app/controls/MatteToggle.hpp"
#include "app/controls/QualifierRangeMaths.hpp"
#include "app/controls/QualifierRangeView.hpp"
#include "app/controls/SharedUI.hpp"
#include "app/controls/SquareToggle.hpp"
#include "platform/ui/Colors.hpp"
#include "tests/app/controls/MouseEvents.hpp"
#include "tests/support/WidgetApplication.hpp"

namespace {

using namespace qualifier_range;
using namespace testing_support;

TEST(QualifierRangeMaths, TheTrapezoidOfASaturationRange)
{
    // At 200 points for 100 units, the low edge 20 lies at x 40. Its soft of 10 is 20 points wide
    // and straddles the edge, half inside and half outside: 50 at the top, 30 at the bottom.
    const Trapezoid t = trapezoid(Kind::saturation, {20, 60, 10, 0}, 0, 200);
    EXPECT_DOUBLE_EQ(t.innerLow, 50);
    EXPECT_DOUBLE_EQ(t.right, 120);
    EXPECT_DOUBLE_EQ(t.outerLow, 30) << "the left ramp falls to x 30 at the bottom";
    EXPECT_DOUBLE_EQ(t.outerHigh, 120) << "no high soft: a vertical right side";
    // Half a soft inward from each side would put the top corners at 55 and 47, the wrong way
    // round, so they are made to meet.
    const Trapezoid crossed = trapezoid(Kind::saturation, {50, 52, 10, 10}, 0, 100);
    EXPECT_DOUBLE_EQ(crossed.right, crossed.innerLow) << "soft ramps wider than the range do not cross";
}

TEST(QualifierRangeMaths, AHueRangeAcrossTheSeamIsDrawnThroughTheLowerCopy)
{
    const std::vector<double> copies = offsets(Kind::hue);
    ASSERT_EQ(copies, (std::vector<double>{-100, 0, 100}));
    // Centre 95 and width 20 span 85 to 105. Shifted by -100 that is -15 to 5, or x -30 to 10 at 2
    // points per unit.
    const Trapezoid left = trapezoid(Kind::hue, {95, 20, 0, 0}, -100, 200);
    EXPECT_DOUBLE_EQ(left.innerLow, -30);
    EXPECT_DOUBLE_EQ(left.right, 10) << "the part beyond 100 shows at the left end";
    // x 10 is the high edge in the lower copy, so the part that wrapped round can be gripped too.
    EXPECT_EQ(gripAt(Kind::hue, {95, 20, 0, 0}, 0.05 * 200, 200), Grip::high);
    EXPECT_EQ(offsets(Kind::luminance), std::vector<double>{0});
}

TEST(QualifierRangeMaths, WhatShowsTheRange)
{
    EXPECT_FALSE(showsRange(Kind::hue, {50, 100, 0, 0}, true)) << "the whole circle shows no marks";
    EXPECT_TRUE(showsRange(Kind::hue, {50, 99.9, 0, 0}, true));
    EXPECT_TRUE(showsRange(Kind::saturation, {0, 100, 0, 0}, true));
    // With the last argument false no marks are shown, even for a partial range.
    EXPECT_FALSE(showsRange(Kind::saturation, {20, 60, 0, 0}, false));
}

// One search: the grip expected at point x for the given kind and values.
struct GripCase {
    const char* what;
    Kind kind;
    Values values;
    double x;
    Grip grip;
};

// A grip is caught at less than 6 points; at exactly 6 the whole range moves. Softs are gripped
// half their width outside the edge: high 60 with soft 10 puts that grip at 65, or x 130. A hue
// low edge at -5 is also found at 95, x 190, in the upper copy.
TEST(QualifierRangeMaths, GripSearch)
{
    // Strips 200 points wide: one value unit is 2 points.
    const std::vector<GripCase> cases{
        {"6 points from every grip moves", Kind::saturation, {20, 60, 0, 0}, 46, Grip::move},
        {"5.9 points from the low edge", Kind::saturation, {20, 60, 0, 0}, 45.9, Grip::low},
        {"a tie with low soft 0 keeps low", Kind::saturation, {20, 60, 0, 0}, 40, Grip::low},
        {"the nearer grip wins", Kind::saturation, {20, 60, 4, 0}, 37, Grip::lowSoft},
        {"the high soft grip sits half a soft out", Kind::luminance, {20, 60, 0, 10}, 130, Grip::highSoft},
        {"between the edges", Kind::luminance, {20, 60, 0, 0}, 80, Grip::move},
        {"a whole-circle hue keeps its grips at centre +- 50", Kind::hue, {50, 100, 0, 0}, 198, Grip::high},
        {"the hue low edge in the upper copy", Kind::hue, {5, 20, 0, 0}, 190, Grip::low},
    };
    for (const GripCase& c : cases)
        EXPECT_EQ(gripAt(c.kind, c.values, c.x, 200), c.grip) << c.what;
}

// One drag of dx points from the start values; dx is a distance, not a position.
struct DragCase {
    const char* what;
    Kind kind;
    Grip grip;
    Values start;
    double dx;
    Values expected;
};

TEST(QualifierRangeMaths, Drags)
{
    // On this 200-point strip, 10 points are 5 units. A hue edge moves both sides about a fixed
    // centre, so the width changes by 10. A soft also changes by twice the distance, since its
    // grip sits half a soft out: 4 becomes 14. Moving a whole range keeps its width at the ends:
    // 20 to 60 stops at 60 to 100.
    const std::vector<DragCase> cases{
        {"hue high edge", Kind::hue, Grip::high, {50, 20, 4, 4}, 10, {50, 30, 4, 4}},
        {"hue low edge", Kind::hue, Grip::low, {50, 20, 4, 4}, 10, {50, 10, 4, 4}},
        {"hue soft grips keep both softs equal", Kind::hue, Grip::highSoft, {50, 20, 4, 4}, 10, {50, 20, 14, 14}},
        {"hue low soft", Kind::hue, Grip::lowSoft, {50, 20, 4, 4}, 10, {50, 20, 0, 0}},
        {"hue centre wraps past 100", Kind::hue, Grip::move, {98, 20, 0, 0}, 10, {3, 20, 0, 0}},
        {"hue centre moved by -100 returns", Kind::hue, Grip::move, {98, 20, 0, 0}, -200, {98, 20, 0, 0}},
        {"hue centre below 0", Kind::hue, Grip::move, {2, 20, 0, 0}, -10, {97, 20, 0, 0}},
        {"hue width stops at 100", Kind::hue, Grip::high, {50, 90, 0, 0}, 40, {50, 100, 0, 0}},
        {"saturation low soft", Kind::saturation, Grip::lowSoft, {20, 60, 4, 0}, -10, {20, 60, 14, 0}},
        {"saturation high soft", Kind::saturation, Grip::highSoft, {20, 60, 4, 0}, 10, {20, 60, 4, 10}},
        {"move stops at the top end", Kind::saturation, Grip::move, {20, 60, 0, 0}, 100, {60, 100, 0, 0}},
        {"move stops at the bottom end", Kind::luminance, Grip::move, {20, 60, 0, 0}, -100, {0, 40, 0, 0}},
        {"low cannot pass high", Kind::luminance, Grip::low, {20, 60, 0, 0}, 200, {60, 60, 0, 0}},
        {"high cannot pass low", Kind::luminance, Grip::high, {20, 60, 0, 0}, -200, {20, 20, 0, 0}},
        {"low stops at 0", Kind::luminance, Grip::low, {20, 60, 0, 0}, -100, {0, 60, 0, 0}},
        {"high stops at 100", Kind::luminance, Grip::high, {20, 60, 0, 0}, 100, {20, 100, 0, 0}},
        {"soft stops at 100", Kind::luminance, Grip::highSoft, {20, 60, 0, 90}, 100, {20, 60, 0, 100}},
    };
    for (const DragCase& c : cases)
        EXPECT_EQ(dragged(c.kind, c.grip, c.start, 100, 100 + c.dx, 200), c.expected) << c.what;
}

TEST(QualifierRangeMaths, ValuesComeOutInTenthsAndANarrowStripNeverDividesByZero)
{
    // 100 of 300 points are 33.33 units, stored as 33.3.
    EXPECT_DOUBLE_EQ(dragged(Kind::luminance, Grip::low, {0, 100, 0, 0}, 0, 100, 300)[0], 33.3);
    // 12.25 is exact in binary, so this is a true tie and not a rounding accident.
    EXPECT_DOUBLE_EQ(tenth(12.25), 12.3);
    EXPECT_DOUBLE_EQ(tenth(-12.25), -12.3) << "halves away from zero";
    // With the width taken as 1, 0.2 points are 20 units, and low goes from 10 to 30.
    const Values narrow = dragged(Kind::luminance, Grip::low, {10, 100, 0, 0}, 0, 0.2, 0);
    EXPECT_DOUBLE_EQ(narrow[0], 30) << "a width of 0 counts as 1";
}

TEST(QualifierRangeMaths, StripColoursAreSpreadOverTheHues)
{
    std::vector<double> hues;
    // Samples the strip at 0, 25, 50 and 75, a quarter of the circle apart.
    for (int i = 0; i < 4; ++i)
        hues.push_back(stripHue(i * 25.0, 0.26, 0.5));
    // Compares each pair once; the hues must differ by more than 0.1, so no two quarters of the
    // strip look alike.
    for (size_t i = 0; i < hues.size(); ++i)
        for (size_t j = i + 1; j < hues.size(); ++j)
            EXPECT_GT(std::abs(hues[i] - hues[j]), 0.1) << i << " and " << j;
    const QColor c = QualifierRangeView::hueColor(40);
    EXPECT_NEAR(c.hsvSaturationF(), 0.85, 0.01);
    EXPECT_NEAR(c.valueF(), 0.97, 0.01);
    EXPECT_NEAR(stripHue(0, 0.26, 0.5), stripHue(100, 0.26, 0.5), 1e-9) << "the strip is circular";
}

// A visible strip 200 points wide, so one unit is 2 points and the expected values can be worked
// out from the mouse positions. Reports are recorded but not handed back.
struct ShownStrip {
    // First member, so the application is there before the strip is constructed.
    bool made = (widgetApplication(), true);
    QualifierRangeView strip;
    std::vector<Values> reports;

    ShownStrip()
    {
        strip.resize(200, 20);
        strip.changed = [this](const Values& v) { reports.push_back(v); };
        strip.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&strip));
    }
};

TEST(QualifierRangeView, ADragReportsEveryStepFromTheValuesAtThePress)
{
    ShownStrip shown;
    shown.strip.setKind(Kind::saturation);
    shown.strip.setValues({20, 60, 4, 0});
    // Low 20 with soft 4 puts the soft grip at 18, which is x 36.
    press(&shown.strip, {36, 10});
    EXPECT_TRUE(shown.reports.empty()) << "no report on the press";
    // 10 points outward are 5 units, and the soft grows by twice that, from 4 to 14.
    drag(&shown.strip, {26, 10});
    // Replaces the values in the middle of the drag. The next move goes to the same point and must
    // still be computed from the values at the press.
    shown.strip.setValues({0, 0, 0, 0});
    drag(&shown.strip, {26, 10});
    release(&shown.strip, {26, 10});
    ASSERT_EQ(shown.reports.size(), 2u) << "also a step that changes nothing reports";
    EXPECT_EQ(shown.reports[0], (Values{20, 60, 14, 0}));
    EXPECT_EQ(shown.reports[1], (Values{20, 60, 14, 0})) << "the drag's origin does not follow setValues";
    drag(&shown.strip, {100, 10});
    EXPECT_EQ(shown.reports.size(), 2u) << "no drag after the release";
}

TEST(QualifierRangeView, ADisabledStripIgnoresTheMouseAndIsVeiled)
{
    ShownStrip shown;
    shown.strip.setKind(Kind::luminance);
    shown.strip.setValues({20, 60, 0, 0});
    // Taken before the strip is disabled, as the bright reference for the comparison below.
    const QImage enabled = shown.strip.grab().toImage();
    shown.strip.setRangeEnabled(false);
    press(&shown.strip, {80, 10});
    drag(&shown.strip, {120, 10});
    release(&shown.strip, {120, 10});
    EXPECT_TRUE(shown.reports.empty());
    EXPECT_EQ(shown.strip.values(), (Values{20, 60, 0, 0}));
    const QImage veiled = shown.strip.grab().toImage();
    // At x 80 the enabled strip shows the light plateau; the disabled one only the darkened ramp.
    EXPECT_LT(qGray(veiled.pixel(80, 10)), qGray(enabled.pixel(80, 10)));
    // Pixel 199 lies outside the range, so only the gradient shows there. Its centre is at 199.5
    // of 200, and the veil leaves 55 % of the brightness: about 118.
    const int plain = int(0.85 * 255 * (199.5 / 200) * 0.55);
    EXPECT_NEAR(qGray(veiled.pixel(199, 10)), plain, 6) << "the gradient's light end under the 45 % veil";
}

TEST(MatteToggle, LooksOnOffEnabledAndDisabled)
{
    // Uses the same 0.45 opacity as the dimmed accent below, so both colours fade alike when
    // disabled.
    const QColor dimGray = platform::ui::calibratedWhite(0.45, 0.45);
    QColor dimAccent = accent();
    dimAccent.setAlphaF(0.45f);
    const QColor darkGlyph = platform::ui::calibratedWhite(0.09);
    // The first argument fills the button and darkens its glyph, the second chooses the accent
    // over gray, and the third gives full opacity instead of 0.45.
    EXPECT_EQ(MatteToggle::look(false, false, false), (MatteToggle::Look{dimGray, dimGray, false}));
    EXPECT_EQ(MatteToggle::look(false, true, false), (MatteToggle::Look{dimAccent, dimAccent, false}));
    EXPECT_EQ(MatteToggle::look(true, true, false), (MatteToggle::Look{dimAccent, darkGlyph, true}));
    EXPECT_EQ(MatteToggle::look(true, false, true),
              (MatteToggle::Look{platform::ui::calibratedWhite(0.45), darkGlyph, true}));
    EXPECT_EQ(MatteToggle::look(false, true, true), (MatteToggle::Look{accent(), accent(), false}));
}

TEST(MatteToggle, TogglesAreSizedAndFollowTheirState)
{
    // Called directly because these widgets are made without a fixture, and the application has to
    // exist first.
    widgetApplication();
    MatteToggle invert(true);
    EXPECT_TRUE(invert.inverts());
    EXPECT_EQ(invert.size(), QSize(22, 18));
    EXPECT_TRUE(invert.isCheckable());
    SquareToggle square;
    EXPECT_EQ(square.size(), QSize(16, 16));
    square.setChecked(true);
    // Grabbing renders the widget without showing it; pixel 8, 8 is in the middle of the 16-point
    // square, away from the border.
    const QImage on = square.grab().toImage();
    EXPECT_EQ(QColor(on.pixel(8, 8)).rgb(), accent().rgb());
    square.setChecked(false);
    EXPECT_EQ(QColor(square.grab().toImage().pixel(8, 8)).rgb(), SquareToggle::fill(false).rgb());
}

} // namespace
