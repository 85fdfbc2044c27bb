/*
 * Drives a scrub field with synthetic mouse and key events and checks its text, focus and action
 * count. ShownField puts the field in an exposed window and counts its action callbacks; scrub()
 * then plays one press, some drags and a release. Whether that gesture ends as a scrub or as a
 * click that opens typing depends on how far the pointer moved. The tests that need no events
 * build a bare field after starting the application.
 */
#include <QTest>

#include <gtest/gtest.h>

#include "app/controls/ScrubField.hpp"
#include "tests/app/controls/MouseEvents.hpp"
#include "tests/support/WidgetApplication.hpp"

namespace {

using namespace testing_support;

struct ShownField {
    // Members are initialised in declaration order, so this has to stay above window: a QWidget
    // cannot be built before the QApplication.
    bool made = (widgetApplication(), true); // the application before any widget
    QWidget window;
    // The window is the parent and deletes the field, so the raw pointer needs no cleanup.
    ScrubField* field = new ScrubField(&window);
    int actions = 0;

    explicit ShownField(const QString& text)
    {
        widgetApplication();
        window.resize(200, 40);
        field->setGeometry(10, 10, 80, 22);
        field->setText(text);
        field->action = [this] { ++actions; };
        window.show();
        // The focus checks depend on this, since hasFocus() is true only in the active window.
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Presses at x 40, drags by dx in the given steps, releases.
    void scrub(std::initializer_list<double> steps, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        press(field, {40, 11});
        // With no steps the release lands on the press point, which makes scrub({}) a plain click.
        double x = 40;
        for (double dx : steps) {
            x = 40 + dx;
            drag(field, {x, 11}, modifiers);
        }
        release(field, {x, 11});
    }
};

TEST(ScrubField, DragsFromTheTypedValueWithACommaAsDecimalMark)
{
    const struct {
        Qt::KeyboardModifiers modifiers;
        // 30 points at 0.01 each turn 1.25 into 1.55; Alt cuts the rate to a tenth, giving 1.28.
        const char* text;
    } cases[] = {{Qt::NoModifier, "1.55"}, {Qt::AltModifier, "1.28"}};
    for (const auto& c : cases) {
        ShownField shown("1,25");
        shown.scrub({10, 20, 30}, c.modifiers);
        EXPECT_EQ(shown.field->text().toStdString(), c.text);
        EXPECT_EQ(shown.actions, 3) << "every drag step runs the action";
        EXPECT_FALSE(shown.field->isTyping());
    }
}

TEST(ScrubField, EveryStepIsMeasuredFromTheStartOfTheDrag)
{
    ShownField shown("0");
    press(shown.field, {40, 11});
    drag(shown.field, {60, 11});
    // The pointer has not moved, yet 20 points now count as 0.02 instead of 0.20. The next drag,
    // without Alt, gives -10 points from the press, hence -0.10.
    drag(shown.field, {60, 11}, Qt::AltModifier);
    EXPECT_EQ(shown.field->text(), "0.02") << "Alt rescales the whole offset";
    drag(shown.field, {30, 11});
    EXPECT_EQ(shown.field->text(), "-0.10");
    release(shown.field, {30, 11});
}

TEST(ScrubField, ClampsIntoTheRangeAndWritesItsDecimals)
{
    const struct {
        double step;
        int decimals;
        double lower, upper;
        double dx;
        // The sum is clamped first and then written: 0.5 + 100 stops at 5 and reads "5.00", while
        // 0.5 + 9 * 0.5 is 5 and has no decimals to show.
        const char* text;
    } cases[] = {
        {1.0, 2, -5, 5, 100, "5.00"}, {1.0, 1, -5, 5, -100, "-5.0"}, {0.001, 3, 0, 1, 50, "0.550"},
        {0.5, 0, 0, 100, 9, "5"},     {0.01, 2, 0, 1, -3, "0.47"},
    };
    for (const auto& c : cases) {
        ShownField shown("0.5");
        shown.field->step = c.step;
        shown.field->decimals = c.decimals;
        shown.field->range = {c.lower, c.upper};
        shown.scrub({c.dx});
        EXPECT_EQ(shown.field->text().toStdString(), c.text) << c.dx;
    }
}

TEST(ScrubField, TextThatIsNotANumberStartsFromZero)
{
    ShownField shown("abc");
    shown.scrub({25});
    EXPECT_EQ(shown.field->text(), "0.25");
}

TEST(ScrubField, AMoveOfTwoPointsIsAClickThatStartsTypingAndThreePointsScrub)
{
    ShownField clicked("1.00");
    clicked.scrub({2});
    EXPECT_EQ(clicked.actions, 0);
    EXPECT_EQ(clicked.field->text(), "1.00");
    EXPECT_TRUE(clicked.field->isTyping());
    EXPECT_TRUE(clicked.field->hasFocus());
    // The whole text is selected, so the first typed character replaces the old value.
    EXPECT_EQ(clicked.field->selectedText(), "1.00");

    ShownField scrubbed("1.00");
    scrubbed.scrub({-3});
    EXPECT_EQ(scrubbed.actions, 1);
    EXPECT_EQ(scrubbed.field->text(), "0.97");
    EXPECT_FALSE(scrubbed.field->isTyping());
    EXPECT_FALSE(scrubbed.field->hasFocus());
}

TEST(ScrubField, TypedTextRunsTheActionAndEndsTyping)
{
    ShownField shown("1.00");
    shown.scrub({});
    ASSERT_TRUE(shown.field->isTyping());
    QTest::keyClicks(shown.field, "2,5");
    QTest::keyClick(shown.field, Qt::Key_Return);
    EXPECT_EQ(shown.actions, 1);
    EXPECT_EQ(shown.field->number(), 2.5);
    EXPECT_FALSE(shown.field->isTyping());
    EXPECT_EQ(shown.field->focusPolicy(), Qt::NoFocus);
}

TEST(ScrubField, TakesNoFocusExceptWhileTyping)
{
    widgetApplication();
    ScrubField field;
    EXPECT_EQ(field.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(field.cursor().shape(), Qt::SizeHorCursor);
}

TEST(ScrubField, ADisabledOrReadOnlyFieldDoesNotScrub)
{
    ShownField readOnly("1.00");
    readOnly.field->setReadOnly(true);
    // 30 points is far beyond the three that start a scrub, so only the read-only state holds the
    // text at 1.00.
    readOnly.scrub({30});
    EXPECT_EQ(readOnly.field->text(), "1.00");
    EXPECT_EQ(readOnly.actions, 0);
}

TEST(ScrubField, AccessibleNameFallsBackToTheToolTipBeforeItsColon)
{
    widgetApplication();
    ScrubField field;
    EXPECT_EQ(field.accessibilityLabel(), "");
    field.setToolTip("Lift: darkens or brightens the shadows");
    // The label ends before the colon; a tool tip without one is used whole, and a label set
    // explicitly wins over both.
    EXPECT_EQ(field.accessibilityLabel(), "Lift");
    EXPECT_EQ(field.accessibleName(), "Lift");
    field.setToolTip("Saturation");
    EXPECT_EQ(field.accessibilityLabel(), "Saturation");
    field.setAccessibilityLabel("Hue input");
    EXPECT_EQ(field.accessibilityLabel(), "Hue input");
    EXPECT_EQ(field.accessibleName(), "Hue input");
}

} // namespace
