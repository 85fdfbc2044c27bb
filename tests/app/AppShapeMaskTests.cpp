/*
 * Drives the shape mask through a shown main window and checks that the selected flow's stored
 * settings, the panel on its grading tab and the overlay on the player stay equal. Edits travel
 * both ways: one test clicks the panel's buttons and expects the overlay to follow, the other
 * drags on the overlay and expects the grade and the panel to follow during the drag. Both read
 * the grade through an optional that is empty when the flow has no shape mask.
 */
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "app/controls/WindowOverlayGeometry.hpp"
#include "app/shell/App.hpp"
#include "tests/support/WidgetApplication.hpp"

namespace {

using testing_support::widgetApplication;

// The page's index in gradingTabs. The first test checks that the panel really sits there, so a
// new tab order shows up in that check.
constexpr int kShapeMaskPage = 5;

struct ShownApp {
    // Declared before app because members are built in order: the application object must exist
    // before the controller makes widgets.
    bool made = (widgetApplication(), true);
    AppDelegate app;

    ShownApp()
    {
        app.makeMenu();
        app.makeMainWindow();
        app.window->resize(1600, 1000);
        app.window->show();
        // The overlay checks need a window that is really on screen, with its layout done.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(app.window.get()));
    }
    std::optional<WindowSettings> stored() { return app.selectedSettings().windows; }
    // Call it only with a shape selected, since the optional index is read without a check.
    QPointF shapeCentre()
    {
        const WindowSettings& s = app.windowOverlay->settings();
        const PowerWindow& w = s.windows[size_t(*s.selected)];
        return app.windowOverlay->widgetAt(window_overlay::centre(w, app.windowOverlay->pictureSize()));
    }
};

TEST(AppShapeMask, ThePanelIsTheShapeMaskPageAndItsEditsGoIntoTheSelectedFlow)
{
    ShownApp shown;
    AppDelegate& app = shown.app;
    ASSERT_TRUE(app.gradingTabs);
    EXPECT_TRUE(app.gradingTabs->widget(kShapeMaskPage)->isAncestorOf(app.maskWindowPanel));
    EXPECT_FALSE(app.windowOverlay->isVisible());

    app.gradingTabs->setCurrentIndex(kShapeMaskPage);
    app.maskWindowPanel->addButtons()[1]->click();
    ASSERT_TRUE(shown.stored());
    ASSERT_EQ(shown.stored()->windows.size(), 1u);
    EXPECT_EQ(shown.stored()->windows[0].kind, WindowKind::circle);
    EXPECT_EQ(shown.stored()->selected, 0);
    EXPECT_TRUE(app.windowOverlay->isVisible()) << "the panel's edit syncs the overlay";
    EXPECT_EQ(app.windowOverlay->settings(), *shown.stored());

    app.gradingTabs->setCurrentIndex(0);
    app.syncWindowOverlay();
    EXPECT_FALSE(app.windowOverlay->isVisible()) << "only on the Shape Mask page";
    app.gradingTabs->setCurrentIndex(kShapeMaskPage);
    app.syncMaskWindow();
    EXPECT_TRUE(app.windowOverlay->isVisible());

    app.maskWindowPanel->rows()[0]->trash()->click();
    // Removing the last shape resets the optional instead of leaving an empty list behind.
    EXPECT_EQ(shown.stored(), std::nullopt) << "no shapes left: no shape mask";
    EXPECT_FALSE(app.windowOverlay->isVisible());
}

TEST(AppShapeMask, DraggingOnThePlayerMovesTheShapeInTheGradeAndThePanel)
{
    ShownApp shown;
    AppDelegate& app = shown.app;
    app.gradingTabs->setCurrentIndex(kShapeMaskPage);
    app.maskWindowPanel->addButtons()[4]->click();
    ASSERT_TRUE(app.windowOverlay->isVisible());
    const QSizeF picture = app.windowOverlay->pictureSize();
    ASSERT_GT(picture.width(), 100);
    const QPointF from = shown.shapeCentre();
    const QPointF to = from + QPointF(picture.width() / 4, 0);
    QTest::mousePress(app.windowOverlay, Qt::LeftButton, {}, from.toPoint());
    QTest::mouseMove(app.windowOverlay, to.toPoint());
    ASSERT_TRUE(shown.stored());
    const double pan = shown.stored()->windows[0].pan;
    // A quarter of the picture's width gives a pan of 75, so 300 units span the whole width. The
    // tolerance takes in the rounding of the mouse points to whole pixels.
    EXPECT_NEAR(pan, 75, 0.5) << "stored during the drag";
    EXPECT_EQ(app.maskWindowPanel->value(), *shown.stored()) << "the panel shows the shape being dragged";
    // The field shows one decimal: a pan of 75.04 reads as 75.
    EXPECT_EQ(app.maskWindowPanel->transformFields()[2]->text().toDouble(), std::round(pan * 10) / 10);
    QTest::mouseRelease(app.windowOverlay, Qt::LeftButton, {}, to.toPoint());
    EXPECT_EQ(shown.stored()->windows[0].pan, pan);

    app.imageView->setPicking(true);
    const QPointF centre = shown.shapeCentre();
    QTest::mousePress(app.windowOverlay, Qt::LeftButton, {}, centre.toPoint());
    QTest::mouseMove(app.windowOverlay, (centre - QPointF(picture.width() / 4, 0)).toPoint());
    QTest::mouseRelease(app.windowOverlay, Qt::LeftButton, {}, centre.toPoint());
    EXPECT_EQ(shown.stored()->windows[0].pan, pan) << "while picking the shape stays";
}

} // namespace
