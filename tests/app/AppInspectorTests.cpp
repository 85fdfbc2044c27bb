/*
 * Drives the inspector sidebar of a real app object over flows chosen by each test, and checks the
 * grade, the undo history and the widgets against one another. The usual path is to build the
 * sidebar, set a widget's value, and call the handler with that widget as its sender; the handler
 * stores into the selected flow and the controls are synced back. build has to come before
 * controls are used, because it makes the sidebar and then syncs it. Tests that move the selection
 * by assigning selectedFlow call syncControls or showSections themselves when they need the
 * widgets to follow. Folded groups live in stored defaults shared by app objects, so the fixture
 * clears them.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>

#include "app/flow/FlowMime.hpp"
#include "app/inspector/MonitorRows.hpp"
#include "app/inspector/ToolGroups.hpp"
#include "app/library/LibraryRow.hpp"
#include "app/shell/App.hpp"
#include "platform/defaults/Defaults.hpp"
#include "tests/support/GradeBuilders.hpp"
#include "tests/support/WidgetApplication.hpp"

namespace {

using testing_support::widgetApplication;

// Holds one app and its sidebar without a main window. The helpers reach into the current clip, so
// a test can compare stored settings with what the controls show.
struct InspectorTest : testing::Test {
    void SetUp() override
    {
        widgetApplication();
        // A group folded by an earlier test would otherwise start folded here, since makeSidebar
        // reads the stored list.
        platform::Defaults::standard().remove(inspector::closedGroupsKey);
        app = std::make_unique<AppDelegate>();
    }
    // The sidebar over a clip whose grade holds these flows, the first one selected.
    void build(std::vector<Flow> list)
    {
        clip().grade.flows = std::move(list);
        // -1 means that no flow is selected, which is the state build({}) leaves for the tests of
        // missing flows.
        app->selectedFlow = clip().grade.flows->empty() ? -1 : 0;
        sidebar.reset(app->makeSidebar());
        // Runs after makeSidebar because the fields must exist before they can take the first
        // flow's values.
        app->syncControls();
    }
    ClipRecord& clip() { return app->project.clips[std::size_t(app->current())]; }
    // Returns a reference into the clip's vector, so fetch it again after anything that adds or
    // removes flows. The list must exist and contain i.
    Flow& flow(std::size_t i = 0) { return (*clip().grade.flows)[i]; }
    // Matches the whole tooltip and returns null if there is none, which tests also use to show
    // that a button is absent. Tooltips change when a section is folded, so a lookup by the old
    // text then fails.
    QPushButton* headerButton(const QString& tip)
    {
        for (QPushButton* button : sidebar->findChildren<QPushButton*>())
            if (button->toolTip() == tip)
                return button;
        return nullptr;
    }
    void type(ScrubField* field, const QString& text, void (AppDelegate::*handler)(QWidget*))
    {
        // QLineEdit does not emit editingFinished for setText, so the handler is called explicitly
        // to stand for the commit.
        field->setText(text);
        ((*app).*handler)(field);
    }

    std::unique_ptr<AppDelegate> app;
    // Declared after app and therefore destroyed first, while the app object that its widgets work
    // with is still alive.
    std::unique_ptr<QWidget> sidebar;
};

TEST_F(InspectorTest, ABasicFieldEditsItsOneFieldThroughTheFunnelAndRefusesWhatIsNoNumber)
{
    build({builders::flow({})});
    const Grade before = flow().settings;
    type(app->basicFields[0], "20", &AppDelegate::changeBasic);
    // Typed values are held to the row's range: 20 is stored as 8, and both the field and the
    // slider then show the stored value, not the typed one.
    EXPECT_EQ(flow().settings.exposure, 8);
    Grade expected = before;
    expected.exposure = 8;
    // Comparing the whole grade shows that the edit touched exposure and nothing else.
    EXPECT_EQ(flow().settings, expected);
    EXPECT_EQ(flow().tools, std::vector<std::string>{correction_stage::name(CorrectionStage::exposure)});
    EXPECT_EQ(app->undoHistory.size(), 1u);
    EXPECT_EQ(app->basicFields[0]->text(), "+8.00");
    EXPECT_EQ(app->basicSliders[0]->doubleValue(), 8);

    // Text that is no number leaves the setting alone, puts the stored value back in the field and
    // records no undo step.
    type(app->basicFields[0], "abc", &AppDelegate::changeBasic);
    EXPECT_EQ(flow().settings.exposure, 8);
    EXPECT_EQ(app->basicFields[0]->text(), "+8.00");
    EXPECT_EQ(app->undoHistory.size(), 1u);

    app->undo();
    EXPECT_EQ(flow().settings.exposure, 0);
    EXPECT_EQ(app->basicFields[0]->text(), "+0.00");
}

TEST_F(InspectorTest, ABasicChangeWithoutAFlowMakesOneAndTheAmountRowAddsTheSharpenTool)
{
    // Starts without a flow, so the first slider change has to create one before it can store
    // anything.
    build({});
    app->basicSliders[3]->setDoubleValue(0.25);
    app->changeBasic(app->basicSliders[3]);
    ASSERT_TRUE(clip().grade.flows && clip().grade.flows->size() == 1);
    EXPECT_EQ(flow().settings.whiteBalance, (WhiteBalance{0.25, 0}));
    // A decimal comma is accepted, so "1,5" is 1.5. Row 5 of the basic section edits the sharpen
    // amount, which is why the flow gains the sharpen tool rather than a basic one.
    type(app->basicFields[5], "1,5", &AppDelegate::changeBasic);
    ASSERT_TRUE(flow().settings.sharpen);
    EXPECT_EQ(flow().settings.sharpen->amount, 1.5);
    EXPECT_TRUE(flow().holds(Flow::sharpen));

    QPushButton* remove = headerButton("Remove Basic Adjustments from this flow");
    ASSERT_TRUE(remove);
    remove->click();
    // Removing the basic section takes its tools and white balance away but leaves sharpen,
    // although that was set from a basic row: it belongs to another section.
    EXPECT_EQ(flow().tools, std::vector<std::string>{Flow::sharpen});
    EXPECT_FALSE(flow().settings.whiteBalance);
    EXPECT_TRUE(flow().settings.sharpen);
}

TEST_F(InspectorTest, SectionResetsRestoreTheirNeutralValuesAndCreateNothingElse)
{
    Flow look = builders::flow({Flow::sharpen, Flow::noiseReduction});
    look.settings.exposure = 1;
    look.settings.sharpen = SharpenSettings{2, 2, 1.5, 0.5, 0.5, 0.5, 0.02, 0.01, 0.5};
    look.settings.noise = NoiseSettings{2, 50, 60, 0.3};
    build({look, builders::flow({})});

    headerButton("Reset Basic Adjustments: every control back to its original value")->click();
    EXPECT_EQ(flow().settings.exposure, 0);
    // The basic section owns just the sharpen amount, so its reset sets that to 0 and keeps the
    // other eight values. The sharpen section's own reset below restores the full defaults.
    EXPECT_EQ(flow().settings.sharpen, (SharpenSettings{0, 2, 1.5, 0.5, 0.5, 0.5, 0.02, 0.01, 0.5}));
    headerButton("Reset Sharpen: every control back to its original value")->click();
    EXPECT_EQ(flow().settings.sharpen, SharpenSettings());
    headerButton("Reset Noise Reduction: every control back to its original value")->click();
    EXPECT_EQ(flow().settings.noise, NoiseSettings());

    // The second flow has no settings for these sections. Resetting the basic section must not
    // create sharpen settings, whereas resetting the matte does create a qualifier and adds its
    // tool.
    app->selectedFlow = 1;
    headerButton("Reset Basic Adjustments: every control back to its original value")->click();
    EXPECT_FALSE(flow(1).settings.sharpen);
    headerButton("Reset Refine Matte: every control back to its original value")->click();
    EXPECT_EQ(flow(1).settings.qualifier, QualifierSettings());
    EXPECT_TRUE(flow(1).holds(Flow::qualifier));
}

TEST_F(InspectorTest, HeadersCarryTheirButtonsAndDoNothingWithoutASelectedFlow)
{
    build({});
    // The transform can be removed but offers no reset, and the matte is the reverse. The sections
    // in the loop below have both buttons.
    EXPECT_TRUE(headerButton("Remove Color Space Transform from this flow"));
    EXPECT_FALSE(headerButton("Reset Color Space Transform: every control back to its original value"));
    EXPECT_TRUE(headerButton("Reset Refine Matte: every control back to its original value"));
    EXPECT_FALSE(headerButton("Remove Refine Matte from this flow"));
    for (const char* title :
         {"Basic Adjustments", "Sharpen", "Mid Gray", "Skin False Color", "False Color", "Noise Reduction"}) {
        EXPECT_TRUE(headerButton(QString("Reset ") + title + ": every control back to its original value")) << title;
        EXPECT_TRUE(headerButton(QString("Remove ") + title + " from this flow")) << title;
    }
    // Both buttons must return early without a selected flow: no change to the grade, no flow
    // created and no empty undo step.
    const Grade before = clip().grade;
    headerButton("Reset Sharpen: every control back to its original value")->click();
    headerButton("Remove Sharpen from this flow")->click();
    EXPECT_EQ(clip().grade, before);
    EXPECT_TRUE(app->undoHistory.empty());
}

TEST_F(InspectorTest, FoldingASectionRestylesItsArrowAndKeepsTheWholeTitle)
{
    build({});
    // The pointer is kept across clicks because the tooltip it was found by changes to "Expand" as
    // soon as the section folds.
    QPushButton* arrow = headerButton("Collapse Skin False Color");
    ASSERT_TRUE(arrow);
    arrow->click();
    EXPECT_EQ(arrow->toolTip(), "Expand Skin False Color");
    EXPECT_EQ(arrow->property("symbol").toString(), "arrowtriangle.right.fill");
    // The arrow's tag is the index of the section body it folds.
    EXPECT_TRUE(app->sectionBodies[std::size_t(inspector::tagOf(arrow))]->isHidden());
    // Three more clicks make four in total, so the section ends open again, with the title in the
    // tooltip intact after repeated changes.
    arrow->click();
    arrow->click();
    arrow->click();
    EXPECT_EQ(arrow->toolTip(), "Collapse Skin False Color");
    EXPECT_EQ(arrow->property("symbol").toString(), "arrowtriangle.down.fill");
}

TEST_F(InspectorTest, FoldedToolGroupsAreRememberedAcrossLaunches)
{
    build({});
    // Group keys combine the section and the group title with a slash, and this same text is what
    // gets stored.
    const std::string key = "Basic/White Balance";
    QPushButton* title = app->groupButtons[key];
    ASSERT_TRUE(title);
    EXPECT_EQ(title->property("symbol").toString(), "chevron.down");
    title->click();
    EXPECT_TRUE(app->groupRows[key].front()->isHidden());
    EXPECT_EQ(title->property("symbol").toString(), "chevron.right");
    const auto stored = platform::Defaults::standard().arrayValue(inspector::closedGroupsKey);
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, platform::DefaultsValue::Array{key});

    // A second app object stands for the next launch: it shares nothing with the first except the
    // stored defaults, which makeSidebar reads.
    AppDelegate relaunched;
    std::unique_ptr<QWidget> again(relaunched.makeSidebar());
    EXPECT_TRUE(relaunched.groupRows[key].front()->isHidden());
    EXPECT_FALSE(relaunched.groupRows["Sharpen/Coring"].front()->isHidden());
    relaunched.groupButtons[key]->click();
    EXPECT_FALSE(relaunched.groupRows[key].front()->isHidden());
    // Opening the last folded group stores an empty list; the key itself is not removed.
    EXPECT_EQ(platform::Defaults::standard().arrayValue(inspector::closedGroupsKey), platform::DefaultsValue::Array{});
}

TEST_F(InspectorTest, TheHubRunsTheSectionSyncsInOrderAndShowsTheSelectedFlowsValues)
{
    std::vector<std::string> names;
    for (const AppDelegate::ControlSync& sync : AppDelegate::controlSyncs())
        names.emplace_back(sync.name);
    // The order is part of what is checked, so adding or moving a section sync means changing this
    // list too.
    EXPECT_EQ(
        names,
        (std::vector<std::string>{"syncBasic", "syncLUT", "syncSharpen", "syncMonitors", "syncCurve", "syncHueCurve",
                                  "syncWheels", "syncAdvancedBalance", "syncMaskWindow", "syncToolMarks"}));

    // The values differ from the defaults wherever the checks below need to tell a synced control
    // from an untouched one.
    Flow look = builders::flow({Flow::sharpen, Flow::noiseReduction, Flow::qualifier});
    look.settings.saturation = 1.25;
    look.settings.sharpen = SharpenSettings{1, 2, 1.5, 0.5, 0.5, 0.5, 0.05, 0.01, 0.5};
    look.settings.noise = NoiseSettings{2, 12.5, 40, 0.75};
    look.settings.qualifier = QualifierSettings();
    look.settings.qualifier->finesse = MatteFinesse{12, 0, 0, 0, 100};
    look.settings.primaries = ResolvePrimaries();
    look.settings.primaries->saturation = 70;
    look.settings.advancedBalance = AdvancedWhiteBalance();
    look.settings.advancedBalance->red = 0.25;
    look.settings.windows = WindowSettings();
    look.settings.windows->windows.push_back(PowerWindow());
    build({look});
    EXPECT_EQ(app->primariesPanel->primaries().saturation, 70);
    EXPECT_EQ(app->advancedBalancePanel->value().red, 0.25);
    EXPECT_EQ(app->maskWindowPanel->value().windows.size(), 1u);
    EXPECT_EQ(app->basicFields[2]->text(), "1.25");
    EXPECT_EQ(app->basicFields[5]->text(), "1.00");
    // Decimals depend on the row: the seventh sharpen value, 0.05, is shown with three, while the
    // second is shown with two.
    EXPECT_EQ(app->sharpenFields[6]->text(), "0.050");
    EXPECT_EQ(app->sharpenFields[1]->text(), "2.00");
    EXPECT_EQ(app->noiseRadius->currentText(), "Large");
    EXPECT_EQ(app->noiseFields[0]->text(), "12.5");
    // The blend row shows the inverse as a percentage: a stored 0.75 gives (1 - 0.75) * 100 =
    // 25.0.
    EXPECT_EQ(app->noiseFields[2]->text(), "25.0");
    EXPECT_EQ(app->matteFields[0]->text(), "12.0");
    EXPECT_EQ(app->matteFields[4]->text(), "100.0");

    // Without a flow the basic and sharpen syncs fall back to defaults, such as saturation 1.00
    // and sharpen amount 0.50.
    app->selectedFlow = -1;
    app->syncControls();
    EXPECT_EQ(app->basicFields[2]->text(), "1.00");
    EXPECT_EQ(app->sharpenFields[0]->text(), "0.50");
    // The monitoring syncs and the ones after them keep what they show without a flow.
    EXPECT_EQ(app->noiseFields[0]->text(), "12.5");
}

TEST_F(InspectorTest, NoiseAndMatteRowsStoreTheirScaledValues)
{
    build({builders::flow({})});
    type(app->noiseFields[0], "12,5", &AppDelegate::changeNoiseValue);
    // The first edit creates the noise settings, with defaults for the values that were not typed.
    EXPECT_EQ(flow().settings.noise, (NoiseSettings{1, 12.5, 30, 1}));
    // The typed 250 is held to 100, and the inverted scale turns that into a blend of 0. The reset
    // below stores 1, which the field shows as 0.0.
    type(app->noiseFields[2], "250", &AppDelegate::changeNoiseValue);
    EXPECT_EQ(flow().settings.noise->blend, 0);
    app->noiseSliders[2]->onReset();
    EXPECT_EQ(flow().settings.noise->blend, 1);
    EXPECT_EQ(app->noiseFields[2]->text(), "0.0");
    app->noiseRadius->setCurrentIndex(0);
    app->changeNoiseRadius(app->noiseRadius);
    EXPECT_EQ(flow().settings.noise->radius, 0);
    // Refused text brings back the stored threshold of 30.
    type(app->noiseFields[1], "lots", &AppDelegate::changeNoiseValue);
    EXPECT_EQ(app->noiseFields[1]->text(), "30.0");

    type(app->matteFields[1], "5", &AppDelegate::changeMatteValue);
    ASSERT_TRUE(flow().settings.qualifier);
    // Editing one matte row creates the qualifier with the remaining finesse values neutral; note
    // that the last one is neutral at 100, not at 0.
    EXPECT_EQ(flow().settings.qualifier->finesse, (MatteFinesse{0, 5, 0, 0, 100}));
    EXPECT_TRUE(flow().holds(Flow::qualifier));
    app->matteSliders[1]->onReset();
    // Once every finesse value is neutral again the optional is emptied, so an untouched matte and
    // a reset one are stored alike.
    EXPECT_FALSE(flow().settings.qualifier->finesse);
}

TEST_F(InspectorTest, TransformControlsEditOnlyATransformNode)
{
    build({builders::flow({Flow::input}), builders::flow({})});
    // The flow holds the input tool but no stored transform, so the one reported is derived from
    // the clip's grade. Nothing is stored until a control changes.
    ASSERT_TRUE(app->selectedCST());
    EXPECT_EQ(*app->selectedCST(), ColorSpaceTransform::legacy(Flow::input, clip().grade));
    // Clears a saved preference so that its default applies: choosing a gamma also picks the
    // matching gamut, here S-Gamut3.Cine for S-Log3.
    platform::Defaults::standard().remove("MatchColorSpaceToGamma");
    app->gamma->setCurrentIndex(app->gamma->findText("Sony S-Log3"));
    app->changeControls(app->gamma);
    ASSERT_TRUE(flow().settings.cst);
    EXPECT_EQ(flow().settings.cst->inputTransfer, Transfer::slog3);
    EXPECT_EQ(flow().settings.cst->inputGamut, Gamut::sgamut3cine);
    EXPECT_EQ(app->gamut->currentText(), "Sony S-Gamut3.Cine");

    // Copied before the swap, since the stored transform is about to change and serves as the
    // reference for both checks below.
    const ColorSpaceTransform stored = *flow().settings.cst;
    app->swapCST();
    EXPECT_EQ(flow().settings.cst, stored.swapped());
    const std::size_t steps = app->undoHistory.size();
    // Calling the handler without having picked another value must not add an undo step or alter
    // the swapped transform.
    app->changeControls(app->workingSpace);
    EXPECT_EQ(flow().settings.cst, stored.swapped());
    EXPECT_EQ(app->undoHistory.size(), steps);

    // The second flow has no transform tool, so the handlers must leave the grade alone instead of
    // adding one.
    app->selectedFlow = 1;
    EXPECT_FALSE(app->selectedCST());
    const Grade before = clip().grade;
    app->changeControls(app->gamma);
    app->swapCST();
    EXPECT_EQ(clip().grade, before);
}

TEST_F(InspectorTest, MonitoringControlsShareTheirHandlers)
{
    build({builders::flow({}), builders::flow({})});
    app->midGraySliders[3]->setDoubleValue(0.4);
    app->changeMonitorValue(app->midGraySliders[3]);
    ASSERT_TRUE(flow().settings.midGray);
    EXPECT_EQ(flow().settings.midGray->customValue, 0.4);
    // Moving the custom value's slider also switches the custom value on, so the user need not
    // tick the box first.
    EXPECT_TRUE(flow().settings.midGray->useCustom);

    app->selectedFlow = 1;
    app->syncControls();
    // Ticking the box with no earlier custom value needs a starting point: linear 0.18 encoded
    // with the transfer function of the selected signal space, so it depends on that space.
    app->midGrayBoxes[2]->setChecked(true);
    app->toggleMonitorOption(app->midGrayBoxes[2]);
    ASSERT_TRUE(flow(1).settings.midGray);
    const Transfer signal = app->selectedSignalSpace().transfer;
    EXPECT_EQ(flow(1).settings.midGray->customValue, transfer::function(signal).encode(0.18));
    EXPECT_EQ(app->midGrayFields[3]->text(), inspector::rowText(transfer::function(signal).encode(0.18), 3));

    app->falseColorLegend[2].box->setChecked(false);
    app->toggleMonitorOption(app->falseColorLegend[2].box);
    // Hidden zones are kept as bits by legend position: turning off index 2 sets 1 << 2 = 4.
    EXPECT_EQ(flow(1).settings.falseColor->zonesOff, 4);
    EXPECT_FALSE(app->falseColorLegend[2].box->isChecked());
    app->falseColorMode->setCurrentIndex(1);
    app->changeMonitorPopup(app->falseColorMode);
    EXPECT_EQ(flow(1).settings.falseColor->mode, FalseColorSettings::Mode::arri);
    // Switching the mode clears the hidden zones, so bits chosen for one legend are not applied to
    // the other. The measuring controls are hidden in this mode as well.
    EXPECT_EQ(flow(1).settings.falseColor->zonesOff, 0);
    EXPECT_TRUE(app->falseColorRows.front()->isHidden());
    EXPECT_TRUE(app->falseColorMeasure->isHidden());

    app->skinPreset->setCurrentIndex(1);
    app->changeMonitorPopup(app->skinPreset);
    EXPECT_EQ(flow(1).settings.skinFalseColor->target, 0.5);
    const std::size_t steps = app->undoHistory.size();
    // The last preset chosen here stores nothing: no undo step is added, and the popup returns to
    // index 1, which matches the stored target of 0.5.
    app->skinPreset->setCurrentIndex(4);
    app->changeMonitorPopup(app->skinPreset);
    EXPECT_EQ(app->undoHistory.size(), steps);
    EXPECT_EQ(app->skinPreset->currentIndex(), 1);
    type(app->skinFields[0], "5", &AppDelegate::changeMonitorValue);
    // The typed 5 is held to the row's upper limit of 3.
    EXPECT_EQ(flow(1).settings.skinFalseColor->target, 3);
    EXPECT_EQ(app->midGraySpace->itemText(0), inspector::autoTitle(signal));
}

} // namespace

namespace {

TEST_F(InspectorTest, TheSettingsStackShowsTheSectionsOfTheSelectedFlowsTools)
{
    build({builders::flow({Flow::input}),
           builders::flow({correction_stage::name(CorrectionStage::exposure), Flow::sharpen, Flow::noiseReduction}),
           builders::flow({Flow::qualifier})});
    // Asks isHidden rather than isVisible, because the sidebar itself is not shown and isVisible
    // would be false for each section.
    const auto shown = [this] {
        std::vector<bool> list;
        for (QWidget* view : {static_cast<QWidget*>(app->inputControls), static_cast<QWidget*>(app->basicSection),
                              static_cast<QWidget*>(app->sharpenSection), static_cast<QWidget*>(app->noiseSection),
                              static_cast<QWidget*>(app->matteSection)})
            list.push_back(!view->isHidden());
        return list;
    };
    // Called directly because build syncs the control values, while this step decides which
    // sections appear.
    app->showSections();
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false, false, false}));
    app->selectedFlow = 1;
    app->showSections();
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, true, true, false}));
    // The topmost visible section has no separator above it. Basic comes first here, so its
    // separator is hidden, and sharpen below it keeps its own.
    EXPECT_TRUE(app->sectionSeparator->isHidden());
    EXPECT_FALSE(app->sharpenSeparator->isHidden());
    app->selectedFlow = 2;
    app->showSections();
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false, false, true}));
    // The matte is the sole section now, which makes it the topmost one.
    EXPECT_TRUE(app->matteSeparator->isHidden());
}

} // namespace

namespace {

TEST_F(InspectorTest, TheLUTSectionEditsOnlyAFlowThatHasALUT)
{
    build({builders::flow({})});
    EXPECT_EQ(app->lutName->text(), "No LUT loaded");
    EXPECT_FALSE(app->lutIntensity->isEnabled());
    // There is no LUT to apply an intensity to, so the edit is dropped and the field returns to
    // 100.00. Neither this nor the reset adds an undo step.
    type(app->lutIntensityField, "50", &AppDelegate::changeLUTIntensity);
    EXPECT_FALSE(flow().settings.lut);
    EXPECT_TRUE(app->undoHistory.empty());
    EXPECT_EQ(app->lutIntensityField->text(), "100.00");
    headerButton("Reset Custom LUT: every control back to its original value")->click();
    EXPECT_TRUE(app->undoHistory.empty());

    const std::filesystem::path file = std::filesystem::temp_directory_path() / "InspectorLook.cube";
    // The smallest useful cube: two points per axis give eight entries, with red changing fastest,
    // and each entry equals its own position, so the LUT changes no colour.
    std::ofstream(file) << "LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n";
    app->useLUT(file);
    // Deleted before the checks, so what follows relies on what the flow holds and not on the
    // file.
    std::filesystem::remove(file);
    ASSERT_TRUE(flow().settings.lut);
    EXPECT_EQ(flow().settings.lut->name, "InspectorLook.cube");
    EXPECT_TRUE(flow().holds(Flow::lut));
    EXPECT_EQ(app->lutName->text(), "InspectorLook.cube");
    EXPECT_TRUE(app->lutIntensity->isEnabled());

    const struct {
        const char* text;
        double intensity;
    } cases[] = {{"55,5", 0.555}, {"150", 1.0}, {"-3", 0.0}, {"letters", 0.0}};
    for (const auto& c : cases) {
        type(app->lutIntensityField, c.text, &AppDelegate::changeLUTIntensity);
        EXPECT_DOUBLE_EQ(flow().settings.lut->intensity, c.intensity) << c.text;
    }
    EXPECT_EQ(app->lutIntensityField->text(), "0.00");
    app->lutInterpolation->setCurrentIndex(1);
    app->changeLUTInterpolation(app->lutInterpolation);
    EXPECT_EQ(flow().settings.lut->tetrahedral, true);
    // The reset concerns the intensity; the interpolation choice made just before survives it.
    headerButton("Reset Custom LUT: every control back to its original value")->click();
    EXPECT_EQ(flow().settings.lut->intensity, 1.0);
    EXPECT_EQ(flow().settings.lut->tetrahedral, true);
    app->lutInterpolation->setCurrentIndex(0);
    app->changeLUTInterpolation(app->lutInterpolation);
    // Index 0 stores no value at all instead of false, so the default choice looks the same as one
    // never made.
    EXPECT_EQ(flow().settings.lut->tetrahedral, std::nullopt);
}

TEST_F(InspectorTest, AFileThatIsNoLUTLeavesTheFlowAsItWas)
{
    build({builders::flow({})});
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "InspectorBroken.cube";
    std::ofstream(file) << "this is no LUT\n";
    // Taken before the load so that a half-applied LUT, or an added tool, would show up as a
    // difference.
    const Grade before = clip().grade;
    app->useLUT(file);
    std::filesystem::remove(file);
    EXPECT_EQ(clip().grade, before);
    EXPECT_TRUE(app->undoHistory.empty());
}

} // namespace

namespace {

TEST_F(InspectorTest, ADoubleClickStoresTheRowsNeutralValueAndTypingIsNeverOverwritten)
{
    Flow look = builders::flow({correction_stage::name(CorrectionStage::exposure)});
    look.settings.exposure = 2;
    look.settings.contrast = 1.5;
    build({look});
    // onReset is what a double click on the slider runs. It stores the row's neutral value as an
    // ordinary edit.
    app->basicSliders[0]->onReset();
    EXPECT_EQ(flow().settings.exposure, 0);
    app->sharpenSliders[0]->onReset();
    ASSERT_TRUE(flow().settings.sharpen);
    // The sharpen section's amount is neutral at 0.5, unlike the basic section's amount row, which
    // resets to 0. The settings did not exist before, so the reset creates them.
    EXPECT_EQ(flow().settings.sharpen->amount, 0.5);

    ScrubField* field = app->basicFields[1];
    field->show();
    // A real click puts the field into typing mode, which setText alone would not do.
    QTest::mouseClick(field, Qt::LeftButton);
    ASSERT_TRUE(field->isTyping());
    field->setText("1.7");
    // An edit from elsewhere syncs the controls while the user is typing. The slider moves to 1.2,
    // but the unfinished "1.7" must stay in the field.
    app->editTool(correction_stage::name(CorrectionStage::contrast), [](Grade& grade) { grade.contrast = 1.2; });
    EXPECT_EQ(field->text(), "1.7");
    EXPECT_DOUBLE_EQ(app->basicSliders[1]->doubleValue(), 1.2);
}

} // namespace

namespace {

TEST_F(InspectorTest, TheLibraryShowsFirstAndOpeningAnItemMakesAFlowWhenNoneIsSelected)
{
    build({});
    EXPECT_FALSE(app->library->isHidden());
    EXPECT_TRUE(app->settingsPanel->isHidden());
    EXPECT_TRUE(app->logPanel->isHidden());

    app->openLibraryItem(Flow::sharpen);
    ASSERT_TRUE(clip().grade.flows);
    ASSERT_EQ(clip().grade.flows->size(), 1u);
    EXPECT_TRUE(flow().holds(Flow::sharpen));
    // There is still one flow afterwards: the flow made by the first item is selected, so the
    // second tool joins it rather than starting another.
    app->openLibraryItem(Flow::noiseReduction);
    ASSERT_EQ(clip().grade.flows->size(), 1u);
    EXPECT_TRUE(flow().holds(Flow::noiseReduction));

    app->settingsTab->click();
    EXPECT_FALSE(app->settingsPanel->isHidden());
    EXPECT_TRUE(app->library->isHidden());
}

// At its narrowest the inspector keeps the whole header in view: the tool titles give way, the
// flow buttons do not.
TEST_F(InspectorTest, AtItsNarrowestTheSidebarKeepsItsHeaderButtonsInView)
{
    build({});
    // Short enough for the scroll bar to take its share of the width.
    sidebar->setFixedSize(int(AppDelegate::sidebarMinimum), 300);
    sidebar->show();
    // Lets the layout and the scroll bar settle; button positions read earlier would not reflect
    // the fixed size.
    QApplication::processEvents();
    // The cast relies on makeSidebar returning a scroll area.
    QWidget* viewport = static_cast<QScrollArea*>(sidebar.get())->viewport();
    for (QPushButton* button : {app->enableFlowButton.get(), app->resetFlowButton.get(), app->deleteFlowButton.get()}) {
        // The buttons sit in nested widgets, so their rectangles are mapped to viewport
        // coordinates before they are compared with the visible area.
        const QRect placed(button->mapTo(viewport, QPoint(0, 0)), button->size());
        EXPECT_TRUE(viewport->rect().contains(placed)) << button->toolTip().toStdString();
    }
}

} // namespace

namespace {

// LibraryRow has no meta-object of its own, so findChildren cannot pick its rows out.
std::vector<LibraryRow*> libraryRows(QWidget* panel)
{
    std::vector<LibraryRow*> rows;
    // The result follows the order of the widget tree, and the tests below use that order as the
    // rows' order in the library.
    for (QWidget* child : panel->findChildren<QWidget*>())
        if (auto* row = dynamic_cast<LibraryRow*>(child))
            rows.push_back(row);
    return rows;
}

// Describes one library row: the title shown, the text it opens and drags with, and the tools a
// new flow holds after opening it.
struct LibraryCase {
    const char* title;
    const char* payload;
    // May hold several names, since a single payload such as "basic" brings three tools.
    std::vector<std::string> tools;
};

TEST_F(InspectorTest, TheLibraryListsItsFifteenToolsWhichOpenAndDragTheirPayloads)
{
    const std::string wheels = correction_stage::name(CorrectionStage::wheels);
    // Payloads are identifiers and need not match the title: "Primary Wheels" carries "Log
    // Wheels", while the row titled "Log Wheels" carries "log-wheels". Mixing them up would open
    // the panel in the other mode.
    const LibraryCase cases[] = {
        {"Color Space Transformation", "cst", {Flow::input}},
        {"Basic Adjustments",
         "basic",
         {correction_stage::name(CorrectionStage::exposure), correction_stage::name(CorrectionStage::balance),
          correction_stage::name(CorrectionStage::contrast)}},
        {"Advanced White Balance", "Advanced White Balance", {"Advanced White Balance"}},
        {"Primary Wheels", "Log Wheels", {wheels}},
        {"Log Wheels", "log-wheels", {wheels}},
        {"Custom Curves", "Curvas", {"Curvas"}},
        {"Hue Curves", "Hue Curves", {"Hue Curves"}},
        {"Sharpen", "Sharpen", {Flow::sharpen}},
        {"Noise Reduction", "Noise Reduction", {Flow::noiseReduction}},
        {"HSL Mask", "Qualifier", {Flow::qualifier}},
        {"Shape Mask", "Mask Window", {Flow::window}},
        {"Mid Gray", "Mid Gray", {Flow::midGray}},
        {"Skin False Color", "Skin False Color", {Flow::skinFalseColor}},
        {"False Color", "False Color", {Flow::falseColor}},
        {"Custom LUT", "Custom LUT", {Flow::lut}},
    };
    build({});
    const std::vector<LibraryRow*> rows = libraryRows(app->library);
    // Has to stop the test on a mismatch, because the loop indexes rows by case number.
    ASSERT_EQ(rows.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].title);
        LibraryRow* row = rows[i];
        EXPECT_EQ(row->titleLabel()->text(), cases[i].title);
        EXPECT_EQ(row->payload(), cases[i].payload);
        EXPECT_TRUE(row->available());
        // The icon label comes first; every tool has its picture.
        EXPECT_FALSE(row->findChildren<QLabel*>().front()->pixmap().isNull());
        // The drag must deliver the same payload under the tool type, so that dropping a tool and
        // opening it refer to the same item.
        EXPECT_EQ(flow_mime::text(row->dragData().get(), flow_mime::toolType), cases[i].payload);

        // Opening on a project without flows makes the flow first.
        clip().grade.flows = std::vector<Flow>{};
        app->selectedFlow = -1;
        row->open();
        ASSERT_TRUE(clip().grade.flows);
        ASSERT_EQ(clip().grade.flows->size(), 1u);
        EXPECT_EQ(flow().tools, cases[i].tools);
        // Both wheel rows give the flow the same tool, so the tool list cannot tell them apart;
        // the panel's log mode can.
        if (cases[i].tools == std::vector<std::string>{wheels}) {
            EXPECT_EQ(app->primariesPanel->logMode(), std::string(cases[i].payload) == "log-wheels");
        }
    }
}

TEST_F(InspectorTest, OpeningALibraryToolAddsItToTheSelectedFlow)
{
    build({builders::flow({Flow::sharpen}), builders::flow({})});
    app->selectedFlow = 1;
    // Index 5 is "Custom Curves", whose tool is named "Curvas". It must go to the selected second
    // flow and leave the first with sharpen alone.
    libraryRows(app->library)[5]->open();
    ASSERT_EQ(clip().grade.flows->size(), 2u);
    EXPECT_EQ(flow(0).tools, std::vector<std::string>{Flow::sharpen});
    EXPECT_EQ(flow(1).tools, std::vector<std::string>{"Curvas"});
}

} // namespace
