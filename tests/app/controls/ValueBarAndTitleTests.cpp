/*
 * Checks the pure helpers of some small controls, which turn a fraction or an id into a rectangle,
 * colours or a title, and then the builders that return widgets. The pure helpers need no setup.
 * The widget tests first call widgetApplication(), because Qt allows no QWidget before its
 * application exists, and they delete what they build. The last test also changes the process
 * environment, on which logoView's result depends, and sets it again.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "app/controls/SharedUI.hpp"
#include "app/controls/ToolTitle.hpp"
#include "app/controls/ValueBar.hpp"
#include "tests/support/WidgetApplication.hpp"

namespace {

// The marker is 3 wide, centred on the fraction and then held inside the bar. For 0.5 that gives
// 10 + 50 - 1.5 = 58.5; for 0.01 the centring gives 9.5, which is held at 10; for 1 the last place
// is 110 - 3 = 107. NaN goes to the start.
TEST(ValueBar, MarkerStaysInsideTheBar)
{
    const QRectF bounds(10, 0, 100, 4);
    const struct {
        double fraction;
        double x;
    } cases[] = {{0, 10}, {1, 107}, {-5, 10}, {std::nan(""), 10}, {0.5, 58.5}, {0.01, 10}, {7, 107}};
    for (const auto& c : cases) {
        const QRectF marker = ValueBar::markerRect(bounds, c.fraction);
        EXPECT_DOUBLE_EQ(marker.x(), c.x) << c.fraction;
        EXPECT_DOUBLE_EQ(marker.width(), 3);
        EXPECT_DOUBLE_EQ(marker.height(), 4);
    }
}

TEST(ValueBar, StylesHaveTheirGradients)
{
    EXPECT_EQ(ValueBar::colors(ValueBar::Style::luminance).size(), 2u);
    const auto rainbow = ValueBar::colors(ValueBar::Style::rainbow);
    ASSERT_EQ(rainbow.size(), 7u);
    // Compared as 8-bit rgb() values, because QColor's own equality also compares the colour model
    // and its components.
    EXPECT_EQ(rainbow.front().rgb(), rainbow.back().rgb()) << "hue 1 is red again";
    EXPECT_EQ(ValueBar::colors(ValueBar::Style::temperature)[0], QColor::fromRgbF(0.25f, 0.5f, 1.0f));
    EXPECT_EQ(ValueBar::colors(ValueBar::Style::tint)[2], QColor::fromRgbF(0.9f, 0.3f, 0.85f));
}

TEST(ToolTitle, MapsTheFourteenIdsAndLeavesEveryOtherTextAlone)
{
    const std::pair<const char*, const char*> mapped[] = {
        {"Log Wheels", "Primaries"},
        {"CST de entrada", "CST IN"},
        {"CST de saída", "CST OUT"},
        {"Exposição", "Exposure"},
        {"Balanço de branco", "White Balance"},
        {"Curvas", "Custom Curves"},
        {"Contraste e saturação", "Contrast and Saturation"},
        {"Vermelho", "Red"},
        {"Verde", "Green"},
        {"Azul", "Blue"},
        {"Corte direto", "Hard Clip"},
        {"Compressão suave", "Soft Compression"},
        {"Qualifier", "HSL Mask"},
        {"Mask Window", "Shape Mask"},
    };
    for (const auto& [id, title] : mapped)
        EXPECT_EQ(toolTitle(id), title) << id;
    // Matching is exact: case and a trailing space count. The titles in this list map to
    // themselves, so a second call on such a result changes nothing.
    for (const char* same : {"Advanced White Balance", "Hue Curves", "Custom LUT", "Sharpen", "Mid Gray",
                             "Skin False Color", "False Color", "Noise Reduction", "Master", "curvas", "CURVAS", "",
                             "Primaries", "Exposure", "HSL Mask", "Curvas ", "\xF0\x9F\x8E\xA8 any text"})
        EXPECT_EQ(toolTitle(same), same) << same;
}

// The lookup must treat a letter with combining marks like the single composed letter. The letter
// a is written \x61 because a hex escape takes in all hex digits that follow, so a plain a after
// \xA7 would join it; o is no hex digit and can stand as it is.
TEST(ToolTitle, CanonicallyEquivalentSpellingsMatch)
{
    // "Exposic" + combining cedilla + "a" + combining tilde + "o".
    EXPECT_EQ(toolTitle("Exposic\xCC\xA7\x61\xCC\x83o"), "Exposure");
    EXPECT_EQ(toolTitle("Contraste e saturac\xCC\xA7\x61\xCC\x83o"), "Contrast and Saturation");
}

TEST(SharedUI, LabelsAndStacks)
{
    testing_support::widgetApplication();
    QLabel* title = label("Stills", 14, accent());
    EXPECT_EQ(title->text(), "Stills");
    EXPECT_EQ(title->font().pixelSize(), 14);
    EXPECT_EQ(title->palette().color(QPalette::WindowText), QColor::fromRgbF(0.49f, 0.78f, 0.70f));
    QLabel* captionLabel = caption("Waveform");
    EXPECT_EQ(captionLabel->font().pixelSize(), 12);
    EXPECT_EQ(captionLabel->palette().color(QPalette::WindowText), QColor::fromRgbF(0.86f, 0.86f, 0.86f));
    QLabel* dim = label("x", 11);
    EXPECT_LT(dim->palette().color(QPalette::WindowText).alphaF(), 1.0);

    StackView* row = stack({title, captionLabel, dim}, false);
    EXPECT_FALSE(row->isVertical());
    EXPECT_EQ(row->spacing(), 12);
    EXPECT_EQ(row->boxLayout()->count(), 3);
    EXPECT_EQ(row->boxLayout()->itemAt(0)->alignment(), Qt::AlignVCenter);
    row->setVertical(true);
    EXPECT_EQ(row->boxLayout()->itemAt(0)->alignment(), Qt::AlignLeft);
    delete row;
}

TEST(SharedUI, LogoKeepsItsProportionsAndFallsBackToText)
{
    testing_support::widgetApplication();
    QWidget* logo = logoView(28);
    ASSERT_EQ(dynamic_cast<QLabel*>(logo), nullptr) << "the resource is in the build tree";
    EXPECT_EQ(logo->height(), 28);
    EXPECT_GT(logo->width(), 28);
    EXPECT_EQ(logo->accessibleName(), "Quorin Pro");
    delete logo;

    qputenv("QUORIN_RESOURCES", "/nonexistent");
    QWidget* fallback = logoView(28);
    // Set again before the assertions, since a failing ASSERT leaves the test at once and later
    // tests in the process would then look in the wrong folder.
    qputenv("QUORIN_RESOURCES", QUORIN_BUILD_RESOURCES);
    auto* text = dynamic_cast<QLabel*>(fallback);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "QUORIN PRO");
    EXPECT_EQ(text->font().pixelSize(), 19);
    delete fallback;
}

} // namespace
