// The grading tabs in the controller: curve and hue-curve edits through the funnel, the tab switch
// with the eyedroppers, the width rule with floating scopes, and white-balance picks on the player.

#include <QTest>
#include <filesystem>

#include <gtest/gtest.h>

#include "app/shell/App.hpp"
#include "platform/defaults/Defaults.hpp"
#include "tests/app/ShownControllerTest.hpp"

namespace {

// Only the middle of five points varies. 0.5 would leave them evenly spaced on the diagonal, so
// 0.6 lifts the curve and 0.4 lowers it.
ToneCurve bent(double middle)
{
    ToneCurve curve;
    curve.points = {0, 0.25, middle, 0.75, 1};
    return curve;
}

// The edits in these tests mostly go through a panel's changed callback or a controller method,
// and the result is read back from the selected flow's settings. settings() returns a copy, so
// call it again after each edit and do not keep references into it.
struct AppGradingTabsTest : ShownControllerTest {
    Grade settings() { return app->selectedSettings(); }
    // Uses whole-number widths: a selector 600 wide with six segments gives 100 each, so the
    // centre of segment 2 is at x = 250.
    QPoint segmentCentre(int segment) const
    {
        const int width = app->toolSelector->width() / app->toolSelector->segmentCount();
        return {width * segment + width / 2, app->toolSelector->height() / 2};
    }

    // Pending layout and paint events are handled first, so that the picture shows the state the
    // test has just set.
    void keepPicture(const char* name)
    {
        QApplication::processEvents();
        app->capture((std::filesystem::path(QUORIN_BUILD_DIR) / name).string());
    }
};

TEST_F(AppGradingTabsTest, TheSelectorSwitchesThePagesAndTheTitle)
{
    ToolSelector* selector = app->toolSelector;
    ASSERT_NE(selector, nullptr);
    ASSERT_EQ(selector->segmentCount(), 6);
    QTest::mouseClick(selector, Qt::LeftButton, {}, segmentCentre(2));
    EXPECT_EQ(app->gradingTabs->currentIndex(), 2);
    EXPECT_EQ(selector->selectedSegment(), 2);
    EXPECT_EQ(app->activeGradingTool->text(), "Hue Curves · Hue vs Sat");
    QTest::mouseClick(selector, Qt::LeftButton, {}, segmentCentre(1));
    EXPECT_EQ(app->gradingSegment(), 1);
    EXPECT_EQ(app->activeGradingTool->text(), "Custom Curves");
    EXPECT_TRUE(app->curveView->isVisibleTo(app->window.get()));
}

TEST_F(AppGradingTabsTest, AFlowWithACurveMarksTheCustomCurvesSegment)
{
    ToolSelector* selector = app->toolSelector;
    ASSERT_EQ(app->toolMarks->parentWidget(), selector);
    EXPECT_EQ(app->toolMarks->geometry(), selector->rect());

    app->changeGradingTab(1);
    // Calling the callback directly stands in for a drag on the curve and goes the same way into
    // the settings.
    app->curveView->changed(bent(0.6));
    QApplication::processEvents();
    EXPECT_EQ(app->toolMarks->edited(), (std::vector<bool>{false, true, false, false, false, false}));

    // Inside the triangle of an edited segment the accent shows; the same spot of another does not.
    const QImage picture = selector->grab().toImage();
    // Samples the centroid of the triangle, the mean of its corners, which is well inside the
    // mark. The grabbed picture is in device pixels, so the point is scaled by the pixel ratio
    // before it is looked up.
    const auto markPixel = [&](int segment) {
        const QPolygonF mark = ToolEditMarks::triangle(segment, 6, selector->width(), selector->height());
        const QPointF inside = (mark[0] + mark[1] + mark[2]) / 3;
        return picture.pixelColor((inside * picture.devicePixelRatio()).toPoint());
    };
    EXPECT_EQ(markPixel(1).rgb(), accent().rgb());
    EXPECT_NE(markPixel(0).rgb(), accent().rgb());

    // A click on the mark reaches the segment underneath.
    app->changeGradingTab(0);
    const QPoint onMark =
        ToolEditMarks::triangle(1, 6, selector->width(), selector->height()).boundingRect().center().toPoint();
    // The marks lie over the whole selector, yet childAt must return the selector itself. That
    // holds only while the overlay lets the mouse through.
    QWidget* hit = app->window->childAt(selector->mapTo(app->window.get(), onMark));
    ASSERT_EQ(hit, selector);
    QTest::mouseClick(hit, Qt::LeftButton, {}, onMark);
    EXPECT_EQ(app->gradingSegment(), 1);
}

TEST_F(AppGradingTabsTest, LinkedAndUnlinkedCurveEditsAndTheIntensity)
{
    app->changeGradingTab(1);
    app->curveView->changed(bent(0.6));
    ASSERT_TRUE(settings().curves);
    EXPECT_EQ(settings().curves->size(), 4u) << "linked: all four channels";

    app->toggleCurveLink();
    EXPECT_EQ(settings().curvesLinked, false);
    EXPECT_EQ(app->curveLink->isChecked(), false);
    // Selecting the segment from code is followed by syncCurve(), which brings the view to that
    // channel. From here an edit changes green alone and red keeps its 0.6.
    app->curveChannels->setSelectedSegment(2);
    app->syncCurve();
    EXPECT_EQ(app->curveView->channel(), CurveChannel::green);
    EXPECT_EQ(app->curveView->others().size(), 4u) << "unlinked: the others show faintly";
    app->curveView->changed(bent(0.4));
    EXPECT_EQ(settings().curves->at(CurveChannel::green), bent(0.4));
    EXPECT_EQ(settings().curves->at(CurveChannel::red), bent(0.6));

    app->curveView->setCurve(bent(0.4));
    // The slider value is rounded to a whole percent before it is stored: 37.6 shows as 38 and is
    // kept as 0.38, not 0.376.
    app->curveIntensity->setDoubleValue(37.6);
    app->changeCurveIntensity();
    EXPECT_EQ(app->curveIntensityValue->text(), "38");
    EXPECT_EQ(settings().curves->at(CurveChannel::green).intensity, 0.38);

    // A neutral curve is not stored but removes the channel's entry. Resetting them all empties
    // the whole optional, while the link setting is kept apart from the curves and survives.
    app->curveView->changed(ToneCurve::neutral());
    EXPECT_EQ(settings().curves->count(CurveChannel::green), 0u) << "back on the diagonal";
    app->resetAllCurves();
    EXPECT_FALSE(settings().curves);
    EXPECT_EQ(settings().curvesLinked, false) << "the link stays";
}

TEST_F(AppGradingTabsTest, HueCurveKindsShowTheirFieldsAndTheDisplayedHue)
{
    app->changeGradingTab(2);
    // Segment 3 is the kind with luminance as its input: the neutral curve has just two points, at
    // 0 and 1, and the input field runs to 1 in steps of 0.002.
    app->hueModes->setSelectedSegment(3);
    app->changeHueMode();
    EXPECT_EQ(app->hueCurveView->curve(), (HueCurve{{0, 1}, {1, 1}}));
    EXPECT_EQ(app->hueInputCaption->text(), "Input Lum");
    EXPECT_EQ(app->hueValueCaption->text(), "Saturation");
    EXPECT_DOUBLE_EQ(app->hueInputField->step, 0.002);
    EXPECT_EQ(app->hueInputField->decimals, 3);
    EXPECT_DOUBLE_EQ(app->hueInputField->range.upper, 1);
    for (const auto& swatch : app->hueSwatchButtons)
        EXPECT_TRUE(swatch->isHidden());
    // Called directly because the swatch buttons are hidden for this kind; the call itself must
    // refuse as well.
    app->addHueSwatch(0);
    EXPECT_FALSE(settings().hueCurves) << "no swatches on Lum vs Sat";
    EXPECT_FALSE(app->hueInputField->isEnabled()) << "no point selected";
    EXPECT_TRUE(app->hueInputField->text().isEmpty());

    app->hueModes->setSelectedSegment(1);
    app->changeHueMode();
    EXPECT_EQ(app->activeGradingTool->text(), "Hue Curves · Hue vs Sat");
    EXPECT_FALSE(app->hueSwatchButtons[0]->isHidden());
    // Given to the view only, so the settings stay without hue curves until a field edit is
    // accepted.
    app->hueCurveView->setCurve(HueCurve{{0, 120, 240}, {1.3, 1, 1}});
    app->hueCurveView->select(0);
    app->syncHueFields();
    // The field shows the stored hue turned by 256 degrees, so a stored 0 reads 256.00.
    EXPECT_EQ(app->hueInputField->text(), "256.00");
    EXPECT_EQ(app->hueValueField->text(), "1.30");

    app->hueInputField->setText("abc");
    app->changeHueInput();
    EXPECT_FALSE(settings().hueCurves) << "letters change nothing";
    EXPECT_EQ(app->hueInputField->text(), "abc");

    app->hueInputField->setText("0");
    app->changeHueInput();
    ASSERT_TRUE(settings().hueCurves);
    const HueCurve stored = settings().hueCurves->at(HueCurveKind::hueSat);
    ASSERT_EQ(stored.inputs.size(), 3u);
    // The way back takes the same 256 off and wraps round: 0 - 256 + 360 = 104. That is still
    // below 120, so the moved point remains the first of the three.
    EXPECT_NEAR(stored.inputs[0], 104, 1e-9);
    app->syncHueCurve(); // as the control sync after every edit
    EXPECT_EQ(app->hueModes->used(), std::set<HueCurveKind>{HueCurveKind::hueSat});
    keepPicture("grading-tabs-hue-curves.png");

    app->resetAllHueCurves();
    EXPECT_FALSE(settings().hueCurves);
}

TEST_F(AppGradingTabsTest, LeavingAPickersTabTurnsEveryWhitePickerOff)
{
    QPushButton* primaries = app->primariesPanel->whitePicker();
    app->changeGradingTab(0);
    primaries->click();
    EXPECT_TRUE(primaries->isChecked());
    EXPECT_TRUE(app->imageView->picking());
    EXPECT_EQ(app->status->text(), "White Balance: click something white or gray in the player");
    // Choosing the tab that is already in front must not count as leaving it, or the eyedropper
    // would go off for no reason.
    app->changeGradingTab(0);
    EXPECT_TRUE(primaries->isChecked()) << "its own tab again";
    app->changeGradingTab(1);
    EXPECT_FALSE(primaries->isChecked());
    EXPECT_FALSE(app->imageView->picking());

    app->changeGradingTab(2);
    app->huePicker->click();
    EXPECT_TRUE(app->imageView->picking());
    app->changeGradingTab(4);
    EXPECT_FALSE(app->huePicker->isChecked()) << "the hue eyedropper belongs to the Hue Curves tab";

    // setChecked sets the state without the clicked signal, so the hue eyedropper is on away from
    // its own tab. The next click then has something to turn off.
    app->huePicker->setChecked(true);
    QPushButton* getColor = app->advancedBalancePanel->picker();
    getColor->click();
    EXPECT_TRUE(getColor->isChecked());
    EXPECT_FALSE(app->huePicker->isChecked());
    EXPECT_EQ(app->status->text(), "Get Color: click something that should be gray or white in the player");
    app->basicWhitePicker->click();
    EXPECT_TRUE(app->basicWhitePicker->isChecked());
    EXPECT_FALSE(getColor->isChecked()) << "one white picker at a time";
    EXPECT_EQ(app->status->text(), "Automatic White Balance: click something white or gray in the player");
    // A second click on the same eyedropper ends picking altogether, in the controller and in the
    // player.
    app->basicWhitePicker->click();
    EXPECT_FALSE(app->whitePicking());
    EXPECT_FALSE(app->imageView->picking());

    app->changeGradingTab(4);
    getColor->click();
    // A marker text shows whether switching off writes to the status line.
    app->status->setText("kept");
    getColor->click();
    EXPECT_FALSE(getColor->isChecked());
    EXPECT_EQ(app->status->text(), "kept") << "turning it off leaves the status line";
    // Switched on once more, so that leaving for tab 5 has a picker to turn off.
    getColor->click();
    app->changeGradingTab(5);
    EXPECT_FALSE(getColor->isChecked());
}

TEST_F(AppGradingTabsTest, TheHslMaskTabShowsTheSettingsOnlyWithAFlow)
{
    app->showInspectorTab(0);
    app->changeGradingTab(3);
    EXPECT_EQ(app->inspectorTab, 0) << "no flow selected";
    // Goes back to tab 0 first, so that opening tab 3 is a real change again, this time with a
    // flow selected.
    app->changeGradingTab(0);
    app->newFlow();
    app->showInspectorTab(0);
    app->changeGradingTab(3);
    EXPECT_EQ(app->inspectorTab, 1);
}

TEST_F(AppGradingTabsTest, AWhitePickerTurnsTheQualifierEyedroppersOff)
{
    for (QPushButton* picker : {app->qualifierPicker.get(), app->qualifierAddPicker.get()}) {
        // setChecked does nothing on a button that is not checkable, so this has to come first.
        picker->setCheckable(true);
        picker->setChecked(true);
    }
    app->changeGradingTab(4);
    app->advancedBalancePanel->picker()->click();
    EXPECT_FALSE(app->qualifierPicker->isChecked());
    EXPECT_FALSE(app->qualifierAddPicker->isChecked());
    EXPECT_TRUE(app->imageView->picking());

    // Both kinds of eyedropper are on at this point, and one change of page must clear the two of
    // them and stop the picking in the player.
    app->qualifierPicker->setChecked(true);
    app->changeGradingTab(2);
    EXPECT_FALSE(app->advancedBalancePanel->picker()->isChecked());
    EXPECT_FALSE(app->qualifierPicker->isChecked()) << "Pick belongs to the HSL Mask page";
    EXPECT_FALSE(app->imageView->picking());
    app->qualifierPicker->setChecked(true);
    app->huePicker->click();
    EXPECT_FALSE(app->qualifierPicker->isChecked()) << "the hue eyedropper excludes Pick";
}

TEST_F(AppGradingTabsTest, ThePrimariesPanelEditsTheWheelsTool)
{
    app->changeGradingTab(0);
    ResolvePrimaries warmer;
    warmer.temperature = 2;
    app->primariesPanel->changed(warmer);
    ASSERT_TRUE(settings().primaries);
    EXPECT_EQ(settings().primaries->temperature, 2);
    // Primaries with nothing set are removed from the flow instead of being stored as a neutral
    // tool.
    app->primariesPanel->changed(ResolvePrimaries());
    EXPECT_FALSE(settings().primaries);

    // The panel learns of wheels edited elsewhere only through syncWheels(), so it is called after
    // the edit and again after the clearing. Clearing puts the wheels back to those of a fresh
    // Grade.
    app->editTool("Log Wheels", [](Grade& grade) { grade.wheels[1].x = 0.2; });
    app->syncWheels();
    EXPECT_TRUE(app->primariesPanel->legacyWheels());
    app->primariesPanel->clearLegacy();
    EXPECT_EQ(settings().wheels, Grade().wheels);
    app->syncWheels();
    EXPECT_FALSE(app->primariesPanel->legacyWheels());
}

TEST_F(AppGradingTabsTest, FloatingScopesHalveThePaletteRows)
{
    app->changeGradingTab(1);
    QApplication::processEvents();
    // The row whose width changes is two levels above the curve view, and the page is its parent.
    // Events are processed after each switch because the new widths come with the layout.
    QWidget* row = app->curveView->parentWidget()->parentWidget();
    QWidget* page = row->parentWidget();
    ASSERT_GT(page->width(), 200);
    EXPECT_EQ(row->width(), page->width());
    app->setFloatingScopes(true);
    QApplication::processEvents();
    EXPECT_EQ(row->width(), page->width() / 2);
    app->setFloatingScopes(false);
    QApplication::processEvents();
    EXPECT_EQ(row->width(), page->width());
}

TEST_F(AppGradingTabsTest, AdvancedBalanceBackAtZeroIsRemoved)
{
    AdvancedWhiteBalance value;
    value.red = 0.3;
    value.blue = -0.3;
    app->advancedBalancePanel->changed(value);
    ASSERT_TRUE(settings().advancedBalance);
    value.red = value.blue = 0;
    // An intensity other than the default does not keep the tool alive: with every colour back at
    // zero there is nothing to apply.
    value.intensity = 0.5;
    app->advancedBalancePanel->changed(value);
    EXPECT_FALSE(settings().advancedBalance);
}

TEST_F(AppGradingTabsTest, BasicPickOnGrayAndOnATintedPatch)
{
    ASSERT_FALSE(app->flowEditor().validFlow(app->selectedFlow));
    // Equal red, green and blue need no correction, so both values are 0.00 and no white balance
    // is stored. The flow is made all the same, since a pick needs one to write to.
    showPicture(QColor(128, 128, 128));
    app->basicWhitePicker->click();
    app->pickFromPlayer(playerCentre());
    ASSERT_TRUE(app->flowEditor().validFlow(app->selectedFlow)) << "the pick made a flow";
    EXPECT_FALSE(settings().whiteBalance);
    EXPECT_EQ(app->status->text(), "Automatic White Balance: Temperature +0.00, Tint +0.00");

    // Red 150 against blue 100 is a warm cast, so the temperature must move away from 0. The test
    // does not fix its sign or size.
    showPicture(QColor(150, 128, 100));
    app->pickFromPlayer(playerCentre());
    ASSERT_TRUE(settings().whiteBalance);
    EXPECT_NE(settings().whiteBalance->temperature, 0);
    EXPECT_TRUE(app->status->text().startsWith("Automatic White Balance: Temperature "));
    EXPECT_TRUE(app->basicWhitePicker->isChecked()) << "the eyedropper stays on";
}

TEST_F(AppGradingTabsTest, PrimariesAndAdvancedPicksOnATintedPatch)
{
    showPicture(QColor(150, 128, 100));
    app->changeGradingTab(0);
    app->primariesPanel->whitePicker()->click();
    app->pickFromPlayer(playerCentre());
    ASSERT_TRUE(settings().primaries);
    // Either value may carry the correction, so it is enough that one of them is not zero.
    EXPECT_TRUE(settings().primaries->temperature || settings().primaries->tint);
    EXPECT_TRUE(app->status->text().startsWith("White Balance: Temp "));

    // Takes the first correction out again, so that the second pick starts from a grade without
    // it.
    app->editTool("Log Wheels", [](Grade& grade) { grade.primaries.reset(); });
    app->changeGradingTab(4);
    EXPECT_FALSE(app->primariesPanel->whitePicker()->isChecked());
    app->advancedBalancePanel->picker()->click();
    app->pickFromPlayer(playerCentre());
    ASSERT_TRUE(settings().advancedBalance);
    EXPECT_TRUE(app->status->text().startsWith("Get Color: R "));
    EXPECT_TRUE(app->status->text().contains(" stops"));
}

TEST_F(AppGradingTabsTest, TheHueEyedropperPicksOnlyOnItsTab)
{
    showPicture(QColor(220, 40, 40));
    app->changeGradingTab(2);
    app->huePicker->click();
    app->changeGradingTab(0);
    // Changing the tab has just switched the eyedropper off, so it is forced on again. The pick
    // must then be refused because of the page in front, not because the button is off.
    app->huePicker->setChecked(true);
    app->pickFromPlayer(playerCentre());
    EXPECT_FALSE(settings().hueCurves) << "Primaries in front: nothing";

    // Cleared first because a click toggles: on a checked button the click below would turn the
    // eyedropper off.
    app->huePicker->setChecked(false);
    app->changeGradingTab(2);
    app->huePicker->click();
    ASSERT_TRUE(app->huePicker->isChecked());
    // A negative x lies left of the picture, and such a pick must leave the settings untouched.
    app->pickFromPlayer(QPointF(-5, 10));
    EXPECT_FALSE(settings().hueCurves) << "outside the picture";
    app->pickFromPlayer(playerCentre());
    ASSERT_TRUE(settings().hueCurves);
    const HueCurve picked = settings().hueCurves->at(HueCurveKind::hueSat);
    // A pick adds more than the point itself: anchors on its sides keep the change near the picked
    // hue, hence at least three inputs.
    EXPECT_GE(picked.inputs.size(), 3u) << "a point with its anchors";
    keepPicture("grading-tabs-hue-pick.png");
}

TEST_F(AppGradingTabsTest, APictureOfTheCurvePage)
{
    app->changeGradingTab(1);
    // Unlinked before the edits, since a linked edit is written to all four channels and the
    // second curve would replace the first.
    app->toggleCurveLink();
    app->curveChannels->setSelectedSegment(1);
    app->curveView->changed(bent(0.65));
    app->curveChannels->setSelectedSegment(0);
    app->curveView->changed(bent(0.55));
    app->syncCurve();
    keepPicture("grading-tabs-curves.png");
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(QUORIN_BUILD_DIR) / "grading-tabs-curves.png"));
}

} // namespace
