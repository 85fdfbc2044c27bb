// The player's overlay switches through their real buttons: Highlight and Invert edit the mask of
// the page in front, one undo step each, and the picture follows; the false-colour legend follows
// the clip's flows at every render request and its button switches the deciding flow's legend.

#include <QTest>

#include <gtest/gtest.h>

#include "app/preview/PreviewTransportView.hpp"
#include "app/preview/ZoneLegendView.hpp"
#include "tests/app/ShownControllerTest.hpp"
#include "tests/support/EventLoopWait.hpp"
#include "tests/support/GradeBuilders.hpp"

namespace {

using testing_support::waitUntil;

constexpr int kShapeMaskPage = 5;

struct AppPlayerOverlaysTest : ShownControllerTest {
    // The selected clip graded by this one flow alone, synced as a selection does.
    void gradeWith(const Flow& flow)
    {
        ClipRecord& clip = app->project.clips.at(std::size_t(app->current()));
        clip.grade = builders::graded({flow});
        app->select(clip.id);
        // The clip's own frame, loading since the selection, is not wanted: the tests show theirs.
        ++app->sourceSerial;
    }

    // A picture whose left half is a dark red and whose right half a bright green.
    void showHalves()
    {
        QImage image(320, 180, QImage::Format_RGBA8888);
        image.fill(QColor::fromRgbF(0.6f, 0.08f, 0.08f));
        for (int y = 0; y < image.height(); ++y)
            for (int x = image.width() / 2; x < image.width(); ++x)
                image.setPixelColor(x, y, QColor::fromRgbF(0.35f, 0.95f, 0.35f));
        app->source = image;
        app->sourceID = app->project.clips.at(std::size_t(app->current())).id;
    }

    // Waits for the render the last change requested, and every one pending after it.
    void rendered()
    {
        app->requestRender();
        ASSERT_TRUE(waitUntil([&] { return !app->isRendering && !app->renderPending; }, 60000));
    }

    // The shown picture at a fraction of its width, half way down.
    QColor shownAt(double fraction) const
    {
        const QImage image = app->imageView->image();
        return image.pixelColor(int(fraction * (image.width() - 1)), image.height() / 2);
    }

    const Flow& flow() const { return app->project.clips.at(std::size_t(app->current())).grade.flows->at(0); }
};

bool gray(const QColor& c) { return std::abs(c.redF() - c.greenF()) < 0.03 && std::abs(c.greenF() - c.blueF()) < 0.03; }

TEST_F(AppPlayerOverlaysTest, HighlightShowsTheHslMaskAsAMatteInOneUndoStep)
{
    // The key takes the bright green half and leaves the dark red one.
    gradeWith(builders::flow({Flow::qualifier}, [] {
        Grade s;
        s.qualifier = builders::luminanceKey(60, 100);
        return s;
    }()));
    showHalves();
    rendered();
    ASSERT_TRUE(app->playerHighlight->isEnabled());
    EXPECT_FALSE(gray(shownAt(0.25))) << "the red half before";

    const std::size_t steps = app->undoHistory.size();
    QTest::mouseClick(app->playerHighlight.get(), Qt::LeftButton);
    EXPECT_TRUE(flow().settings.qualifier->highlight);
    EXPECT_FALSE(flow().settings.qualifier->invert);
    EXPECT_EQ(app->undoHistory.size(), steps + 1);
    EXPECT_TRUE(app->playerHighlight->isChecked());
    rendered();
    EXPECT_TRUE(gray(shownAt(0.25))) << "outside the key the picture is gray";
    EXPECT_GT(shownAt(0.75).greenF(), shownAt(0.75).redF() + 0.3) << "the keyed half keeps its colour";

    app->undo();
    EXPECT_FALSE(flow().settings.qualifier->highlight);
    EXPECT_FALSE(app->playerHighlight->isChecked()) << "the switch shows the model";
    rendered();
    EXPECT_FALSE(gray(shownAt(0.25)));
}

TEST_F(AppPlayerOverlaysTest, TheSwitchesOfAFlowWithoutAMaskStayOffAndEditNothing)
{
    gradeWith(builders::flow({"Exposição"}, builders::withExposure(1)));
    const Grade before = app->project.clips.at(std::size_t(app->current())).grade;
    app->playerHighlight->setEnabled(true);
    QTest::mouseClick(app->playerHighlight.get(), Qt::LeftButton);
    EXPECT_FALSE(app->playerHighlight->isChecked());
    EXPECT_FALSE(app->playerHighlight->isEnabled());
    EXPECT_EQ(app->project.clips.at(std::size_t(app->current())).grade, before);
}

TEST_F(AppPlayerOverlaysTest, InvertOnTheShapeMaskPageMovesTheCorrectionOutsideTheSelectedShape)
{
    Grade settings = builders::withExposure(2);
    WindowSettings shapes;
    shapes.windows.resize(1);
    shapes.windows[0].kind = WindowKind::circle;
    shapes.windows[0].size = 20;
    shapes.selected = 0;
    settings.windows = shapes;
    gradeWith(builders::flow({Flow::window, "Exposição"}, settings));
    app->changeGradingTab(kShapeMaskPage);
    showPicture(QColor::fromRgbF(0.4f, 0.4f, 0.4f));
    rendered();
    const QColor centreBefore = shownAt(0.5);
    const QColor edgeBefore = shownAt(0.02);
    ASSERT_TRUE(app->playerInvert->isEnabled());

    const std::size_t steps = app->undoHistory.size();
    QTest::mouseClick(app->playerInvert.get(), Qt::LeftButton);
    EXPECT_TRUE(flow().settings.windows->windows.at(0).invert);
    EXPECT_FALSE(flow().settings.windows->windows.at(0).highlight);
    EXPECT_EQ(app->undoHistory.size(), steps + 1);
    EXPECT_TRUE(app->playerInvert->isChecked());
    EXPECT_TRUE(app->maskWindowPanel->value().windows.at(0).invert) << "the panel shows the flag";
    rendered();
    EXPECT_LT(shownAt(0.5).redF(), centreBefore.redF() - 0.1) << "the shape's inside is no longer brightened";
    EXPECT_GT(shownAt(0.02).redF(), edgeBefore.redF() + 0.1) << "its outside is";
}

TEST_F(AppPlayerOverlaysTest, TheLegendFollowsTheFlowsAndItsButtonSwitchesTheDecidingFlowsLegend)
{
    ZoneLegendView* legend = app->player()->zoneLegend();
    gradeWith(builders::flow({"Exposição"}, builders::withExposure(1)));
    rendered();
    EXPECT_TRUE(app->legendButton->isHidden()) << "no false-colour tool";
    EXPECT_TRUE(legend->zones().empty());

    Grade settings;
    settings.falseColor = FalseColorSettings();
    gradeWith(builders::flow({Flow::falseColor}, settings));
    showHalves();
    rendered();
    EXPECT_FALSE(app->legendButton->isHidden());
    EXPECT_TRUE(app->legendButton->isChecked());
    EXPECT_FALSE(legend->zones().empty());
    EXPECT_TRUE(legend->isVisible());

    const std::size_t steps = app->undoHistory.size();
    QTest::mouseClick(app->legendButton.get(), Qt::LeftButton);
    EXPECT_EQ(flow().settings.falseColor->showLegend, false);
    EXPECT_EQ(app->undoHistory.size(), steps + 1);
    EXPECT_FALSE(app->legendButton->isChecked());
    EXPECT_TRUE(legend->zones().empty());
    EXPECT_FALSE(legend->isVisible());

    QTest::mouseClick(app->legendButton.get(), Qt::LeftButton);
    EXPECT_EQ(flow().settings.falseColor->showLegend, true);
    EXPECT_TRUE(legend->isVisible());
    // The ungraded picture has no legend, and no button for it.
    QTest::mouseClick(app->bypass.get(), Qt::LeftButton);
    EXPECT_TRUE(app->legendButton->isHidden());
    EXPECT_FALSE(legend->isVisible());
}

} // namespace
