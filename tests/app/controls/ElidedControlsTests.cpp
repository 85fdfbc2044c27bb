// The controls that give way in a narrow column: given room they show their whole title, given
// less they end it in an ellipsis, never below a few characters (or below the label's least text).

#include <QFontMetrics>

#include <gtest/gtest.h>

#include "app/controls/ElidedCheckBox.hpp"
#include "app/controls/ElidedLabel.hpp"
#include "app/controls/ElidedPopup.hpp"
#include "app/controls/PullDownButton.hpp"
#include "tests/support/WidgetApplication.hpp"

namespace {

// The single ellipsis character; three full stops would not match it.
const QString kEllipsis = QString::fromUtf8("\u2026");

// Widgets and font metrics need a running application, so it is made before a test builds its
// first control.
struct ElidedControls : testing::Test {
    void SetUp() override { testing_support::widgetApplication(); }
};

TEST_F(ElidedControls, PopupsAndCheckBoxesShortenTheirTitlesOnlyWhenShortOfRoom)
{
    ElidedPopup popup;
    popup.addItem("Monitor: Extended (IRE)");
    ElidedCheckBox box("Match Color Space to Gamma");
    for (QWidget* control : {static_cast<QWidget*>(&popup), static_cast<QWidget*>(&box)}) {
        // The two classes are told apart by address to reach each one's shownText(). It is read
        // anew at every call, so it follows the resizes below.
        const auto shown = [&] {
            return control == &popup ? popup.shownText() : box.shownText();
        };
        const QString title = control == &popup ? popup.currentText() : box.text();
        SCOPED_TRACE(title.toStdString());
        control->resize(control->sizeHint());
        EXPECT_EQ(shown(), title) << "whole at its preferred width";
        EXPECT_LT(control->minimumSizeHint().width(), control->sizeHint().width() / 2);
        // The tightest width a layout would give: the title must be cut, yet still begin with its
        // own first character.
        control->resize(control->minimumSizeHint().width(), control->height());
        EXPECT_TRUE(shown().endsWith(kEllipsis));
        EXPECT_TRUE(shown().startsWith(title.left(1))) << "its first characters at the least";
    }
}

TEST_F(ElidedControls, ALabelKeepsItsLeastTextWholeAndShortensLongerOnes)
{
    ElidedLabel name("No LUT loaded", Qt::ElideMiddle);
    name.setLeast("No LUT loaded");
    // The least text sets the minimum width exactly, with no margin added, so at that width it
    // must fit without an ellipsis.
    EXPECT_EQ(name.minimumSizeHint().width(), name.fontMetrics().horizontalAdvance("No LUT loaded"));
    name.resize(name.minimumSizeHint().width(), 20);
    EXPECT_EQ(name.shownText(), "No LUT loaded");
    name.setText("Kodak 2383 Print Film Emulation D65.cube");
    // Too narrow for the long name, so the middle is dropped and the file's extension stays
    // readable. fullText() keeps the whole name regardless.
    name.resize(140, 20);
    EXPECT_EQ(name.fullText(), "Kodak 2383 Print Film Emulation D65.cube");
    EXPECT_TRUE(name.shownText().startsWith("Kodak"));
    EXPECT_TRUE(name.shownText().endsWith(".cube")) << "shortened in the middle";
    EXPECT_TRUE(name.shownText().contains(kEllipsis));
}

TEST_F(ElidedControls, APullDownIsNarrowerThanAPushButtonAndHoldsItsTitle)
{
    PullDownButton chooser;
    chooser.setText("Choose\u2026");
    // The button brings its own menu; none has been set on it here.
    ASSERT_NE(chooser.menu(), nullptr);
    const int title = chooser.fontMetrics().horizontalAdvance(chooser.text());
    // The width is the title with padding on both sides, then the gap and the arrow, with no room
    // for a push button's wider frame.
    EXPECT_EQ(chooser.sizeHint().width(), title + 2 * PullDownButton::kPadding + PullDownButton::kArrowGap +
                                              PullDownButton::kArrowWidth);
    EXPECT_LT(chooser.sizeHint().width(), QPushButton("Choose\u2026").sizeHint().width());
}

} // namespace
