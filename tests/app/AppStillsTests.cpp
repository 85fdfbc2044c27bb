// The controller's stills: grabbing, applying with a group's pre and post flows kept, deleting,
// renaming from the name field, the card menu, the Stills/LUTs tabs and the wipe toggle; and the
// side panel's picture with four stills.

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QTest>
#include <filesystem>

#include <gtest/gtest.h>

#include "app/flow/FlowDropDocument.hpp"
#include "app/library/StillStore.hpp"
#include "app/shell/App.hpp"
#include "platform/defaults/Defaults.hpp"
#include "platform/ui/Colors.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/WidgetApplication.hpp"

namespace {

using testing_support::widgetApplication;

// Leaving out the group gives an unmarked flow, one that belongs to the clip itself and not to its
// group.
Flow flow(const std::string& name, std::optional<GroupPart> group = std::nullopt)
{
    Flow made;
    made.name = name;
    made.tools = {"Exposure"};
    made.group = group;
    return made;
}

// Puts each flow's group part behind its name, so one comparison of lists checks both order and
// marking: G1 marked pre reads "G1(pre)", an unmarked flow stays bare.
std::vector<std::string> flowNames(const Grade& grade)
{
    std::vector<std::string> names;
    // value_or returns a copy, which the loop keeps alive until it ends. Unset flows therefore
    // list the same as an empty vector, as no names.
    for (const Flow& f : grade.flows.value_or(std::vector<Flow>{}))
        names.push_back(f.name + (f.group ? (f.group == GroupPart::pre ? "(pre)" : "(post)") : ""));
    return names;
}

// A plain 16:9 picture. Its size matters to the tests: the thumbnail and the wipe are told apart
// by what becomes of 640 by 360.
QImage picture(QColor colour)
{
    QImage image(640, 360, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The members are built before SetUp runs and destroyed in reverse order, so the controller goes
// first, while its folders and environment variables are still in place. Keep app declared last.
struct AppStillsTest : testing::Test {
    void SetUp() override
    {
        widgetApplication();
        // The chosen tab is kept in the defaults, so it is cleared before the controller is built.
        // Otherwise a 1 left by an earlier test could open the LUTs tab here.
        platform::Defaults::standard().remove("StillsTab");
        app = std::make_unique<AppDelegate>();
        app->makeMenu();
        app->makeMainWindow();
    }
    // Looks the shown clip up again on each call, so it follows a change of selection. The project
    // must have a clip: with an empty list the index points at nothing.
    ClipRecord& clip() { return app->project.clips[size_t(app->current())]; }
    // Tests of one program may run at once: each has its own folders.
    testing_support::TempDir home;
    // Uses home, so it has to be declared after it, and before app, so that the controller finds
    // the variables already set.
    testing_support::ScopedEnv dataEnv{"XDG_DATA_HOME", (home / "data").string()};
    testing_support::ScopedEnv configEnv{"XDG_CONFIG_HOME", (home / "config").string()};
    std::unique_ptr<AppDelegate> app;
};

TEST_F(AppStillsTest, GrabbingStoresTheClipsOwnGradeAndSelectsTheNewStill)
{
    ASSERT_FALSE(app->project.clips.empty());
    clip().grade.exposure = 0.75;
    app->imageView->setImage(picture(Qt::darkCyan));
    // A default grade as the hovered one differs from the clip's exposure of 0.75, so storing the
    // preview instead of the clip's grade would show.
    app->hoverGrade = Grade{};
    app->grabStill();
    ASSERT_EQ(StillStore::shared().stills().size(), 1u);
    const Still& still = StillStore::shared().stills()[0];
    EXPECT_EQ(still.grade, clip().grade) << "the clip's own grade, not the hovered one";
    EXPECT_EQ(app->stillsGrid->selectedID(), still.id);
    EXPECT_EQ(app->stillLabel->text(), "Still 1");
    EXPECT_TRUE(app->applyStillButton->isEnabled());
    EXPECT_EQ(app->status->text().toStdString(), "Still 1 grabbed from " + clip().name);
    ASSERT_TRUE(StillStore::shared().thumbnail(still.id));
    // The 640 by 360 picture is scaled by 0.75 on both sides, so the thumbnail keeps its 16:9
    // shape.
    EXPECT_EQ(StillStore::shared().thumbnail(still.id)->size(), QSize(480, 270));

    // With no clip left there is no grade to take, and grabbing must return before it touches the
    // store. The fixture's clip() must not be called from here on.
    app->project.clips.clear();
    app->grabStill();
    EXPECT_EQ(StillStore::shared().stills().size(), 1u) << "no clips, no still";
}

TEST_F(AppStillsTest, ApplyingKeepsTheGroupsPreAndPostFlowsAroundTheStillsUnmarkedFlows)
{
    Grade stillGrade;
    stillGrade.saturation = 1.4;
    // S1 carries a pre mark from the group it came from. The mark must be dropped on applying, or
    // S1 would pass for a pre flow of the receiving clip's group.
    stillGrade.flows = std::vector<Flow>{flow("S1", GroupPart::pre), flow("S2")};
    const Still still = StillStore::shared().add(stillGrade, "Elsewhere", std::nullopt);

    ASSERT_TRUE(app->project.createGroup("Interviews", 0, size_t(app->current())));
    clip().grade.flows = std::vector<Flow>{flow("G1", GroupPart::pre), flow("Own"), flow("G2", GroupPart::post)};
    // The flows were written straight into the record, so the project is told by hand before the
    // still is applied.
    app->project.syncGroup(size_t(app->current()));
    // Index 2 stays valid, since the result has four flows, and is therefore kept. The second half
    // of the test shows the other case.
    app->selectedFlow = 2;
    app->hoverGrade = still.grade;
    app->applyStill(still);
    // Only the unmarked middle is exchanged: "Own" gives way to S1 and S2, while G1 stays in front
    // and G2 behind.
    EXPECT_EQ(flowNames(clip().grade), (std::vector<std::string>{"G1(pre)", "S1", "S2", "G2(post)"}));
    EXPECT_DOUBLE_EQ(clip().grade.saturation, 1.4);
    EXPECT_FALSE(app->hoverGrade) << "applying ends the hover preview";
    EXPECT_EQ(app->selectedFlow, 2);
    EXPECT_EQ(app->status->text().toStdString(), "Grade from Still 1 applied to " + clip().name);

    app->project.removeFromGroup(size_t(app->current()));
    clip().grade.flows = std::vector<Flow>{flow("A"), flow("B"), flow("C"), flow("D")};
    // The last of four flows. The still brings only two, so index 3 would point past the end and
    // has to come down to 1.
    app->selectedFlow = 3;
    // With the mark on S1 cleared, the still equals what the clip should hold afterwards, so the
    // two grades can be compared whole.
    Grade plain = stillGrade;
    (*plain.flows)[0].group.reset();
    const Still unmarked = StillStore::shared().add(plain, "Elsewhere", std::nullopt);
    app->applyStill(unmarked);
    EXPECT_EQ(clip().grade, plain) << "without group flows the clip takes the still's grade whole";
    EXPECT_EQ(app->selectedFlow, 1) << "the selection moves to the last flow";
}

TEST_F(AppStillsTest, AStillDroppedOnTheFlowPanelIsAppliedAndAnUnknownIdIsRefused)
{
    Grade warm;
    warm.exposure = 0.3;
    const Still still = StillStore::shared().add(warm, "A", std::nullopt);
    // Both the document and its callback have to be there before the callback is called, so a
    // missing one ends the test here instead of crashing it.
    ASSERT_TRUE(app->flowDocument && app->flowDocument->receiveStill);
    EXPECT_FALSE(app->flowDocument->receiveStill(Uuid::random()));
    // Also shows that the clip did not start at 0.3, so the same value after the second drop must
    // come from the still.
    EXPECT_NE(clip().grade.exposure, 0.3);
    EXPECT_TRUE(app->flowDocument->receiveStill(still.id));
    EXPECT_DOUBLE_EQ(clip().grade.exposure, 0.3);
}

TEST_F(AppStillsTest, DeletingTheSelectedStillLeavesNoSelectionAndAnEmptyDisabledField)
{
    // Two stills, so that one remains after the deletion: the test can then see that the selection
    // is cleared and not passed on to the neighbour.
    const Still first = StillStore::shared().add({}, "A", std::nullopt);
    StillStore::shared().add({}, "B", std::nullopt);
    app->reloadStills(first.id);
    EXPECT_TRUE(app->stillLabel->isEnabled());
    app->deleteSelectedStill();
    EXPECT_EQ(StillStore::shared().stills().size(), 1u);
    EXPECT_FALSE(app->stillsGrid->selectedID());
    EXPECT_FALSE(app->applyStillButton->isEnabled());
    EXPECT_FALSE(app->deleteStillButton->isEnabled());
    EXPECT_FALSE(app->stillLabel->isEnabled());
    EXPECT_TRUE(app->stillLabel->text().isEmpty());
    app->deleteSelectedStill();
    EXPECT_EQ(StillStore::shared().stills().size(), 1u) << "nothing without a selection";
}

TEST_F(AppStillsTest, RenamingFromTheFieldTrimsAndRefusesEmptyOrUnchangedNames)
{
    const Still still = StillStore::shared().add({}, "A", std::nullopt);
    app->reloadStills(still.id);
    // The cases run in order on one still, each starting from the name the last one left. Blank
    // text trims to nothing and keeps "Still 1"; the third loses only its outer blanks; a line
    // break inside a name is kept.
    const std::vector<std::pair<QString, std::string>> cases{{"   \t", "Still 1"},
                                                             {"Still 1", "Still 1"},
                                                             {" \tGolden hour  ", "Golden hour"},
                                                             {"Two\nlines", "Two\nlines"}};
    for (const auto& [typed, stored] : cases) {
        app->stillLabel->setText(typed);
        app->renameStillFromLabel();
        EXPECT_EQ(StillStore::shared().stills()[0].name, stored) << typed.toStdString();
    }
    // The number is stored apart from the name, so renaming leaves it alone.
    EXPECT_EQ(StillStore::shared().stills()[0].number, 1);
}

TEST_F(AppStillsTest, EditingOneStillsNameThenPickingAnotherRenamesTheFirst)
{
    const Still first = StillStore::shared().add({}, "A", std::nullopt);
    const Still second = StillStore::shared().add({}, "B", std::nullopt);
    app->reloadStills(first.id);
    app->window->show();
    app->window->activateWindow();
    // Qt gives a widget the keyboard focus only in the active window, so without this wait
    // hasFocus could still be false below.
    ASSERT_TRUE(QTest::qWaitForWindowActive(app->window.get()));
    app->stillLabel->setFocus();
    ASSERT_TRUE(app->stillLabel->hasFocus());
    app->stillLabel->setText("Dusk");
    // Picking the second card ends the edit. The typed text must go to the still that the field
    // was opened for, before the field is filled with the new selection's name.
    app->stillsGrid->select(second.id);
    EXPECT_EQ(StillStore::shared().stills()[0].name, "Dusk");
    EXPECT_EQ(StillStore::shared().stills()[1].name, "Still 2");
    EXPECT_EQ(app->stillLabel->text(), "Still 2");
    // The field remembers which still it shows. If this id lagged behind, the next edit would
    // rename the wrong still.
    EXPECT_EQ(app->stillLabelID, second.id);

    app->stillLabel->setFocus();
    app->showStillsTab(1);
    EXPECT_FALSE(app->stillLabel->hasFocus()) << "the LUTs tab ends the edit";
}

TEST_F(AppStillsTest, TheCardMenuListsItsFourRowsAndActsOnTheRightClickedCard)
{
    StillStore::shared().add({}, "A", std::nullopt);
    StillStore::shared().add({}, "B", std::nullopt);
    // Nothing is selected, so the menu can act only on the card it was opened from.
    app->reloadStills(std::nullopt);
    const std::unique_ptr<QMenu> menu = app->stillsGrid->cards()[1]->contextMenu();
    ASSERT_TRUE(menu);
    std::vector<std::string> titles;
    for (QAction* item : menu->actions())
        titles.push_back(item->isSeparator() ? "-" : item->text().toStdString());
    EXPECT_EQ(titles, (std::vector<std::string>{"Apply Grade", "Rename\u2026", "-", "Delete"}));
    // The last row is Delete. Only clip A's still is left, so the second card was B's and its own
    // still went.
    menu->actions().back()->trigger();
    ASSERT_EQ(StillStore::shared().stills().size(), 1u);
    EXPECT_EQ(StillStore::shared().stills()[0].clip, "A");
}

TEST_F(AppStillsTest, OnlyTabOneShowsTheLUTsAndAnyOtherValueIsStoredAsZero)
{
    // Each pair is the tab asked for and whether the LUTs should show. 2 and -1 are out of range
    // and must act as 0.
    const std::vector<std::pair<int, bool>> cases{{0, false}, {2, false}, {-1, false}, {1, true}};
    for (const auto& [tab, luts] : cases) {
        app->showStillsTab(tab);
        EXPECT_EQ(platform::Defaults::standard().integerValue("StillsTab"), luts ? 1 : 0) << tab;
        EXPECT_EQ(app->stillsTitle->text(), luts ? "LUTs" : "Stills");
        // isHidden reads the widget's own flag, so it works although the window is not shown;
        // isVisible would be false for both tabs.
        EXPECT_EQ(app->stillsGallery->isHidden(), luts);
        EXPECT_EQ(app->lutsPanel->isHidden(), !luts);
        EXPECT_EQ(app->grabStillButton->isHidden(), luts);
        EXPECT_EQ(app->deleteStillButton->isHidden(), luts);
        EXPECT_EQ(app->importLUTButton->isHidden(), !luts);
        EXPECT_EQ(app->revealLUTsButton->isHidden(), !luts);
        EXPECT_EQ(app->stillLabel->isHidden(), luts);
    }
}

TEST_F(AppStillsTest, TheWipeShowsTheSelectedStillAndTurnsOffWithoutOne)
{
    // The panel starts closed, so finding it open below is the work of toggleWipe.
    app->setStills(false);
    app->wipeButton->setChecked(true);
    // Setting the check from code sends no clicked signal, so the handler is called by hand after
    // the button has the state a click would give it.
    app->toggleWipe();
    EXPECT_FALSE(app->wipeButton->isChecked());
    EXPECT_EQ(app->status->text(), "Select a still in the Stills panel to compare it with the clip");
    EXPECT_FALSE(app->stillsView->isHidden()) << "the stills panel opens";
    EXPECT_TRUE(app->wipeView->isHidden());

    const Still still = StillStore::shared().add({}, "A", picture(Qt::red));
    app->reloadStills(still.id);
    app->wipeButton->setChecked(true);
    app->toggleWipe();
    EXPECT_FALSE(app->wipeView->isHidden());
    EXPECT_EQ(app->wipeView->stillName(), "Still 1");
    ASSERT_TRUE(app->wipeView->still());
    // The wipe gets the picture at full size, not the 480 by 270 thumbnail.
    EXPECT_EQ(app->wipeView->still()->size(), QSize(640, 360));
    EXPECT_EQ(app->player()->wipe(), app->wipeView.get());

    // Clearing the selection must end the wipe by itself, and the button has to follow in both its
    // check and its text colour.
    app->stillsGrid->select(std::nullopt);
    EXPECT_TRUE(app->wipeView->isHidden());
    EXPECT_FALSE(app->wipeButton->isChecked());
    EXPECT_EQ(app->wipeButton->palette().color(QPalette::ButtonText), platform::ui::secondaryLabelColor());

    // The wipe is turned on again, so that this time the deletion is what ends it.
    app->reloadStills(still.id);
    app->wipeButton->setChecked(true);
    app->toggleWipe();
    app->deleteSelectedStill();
    EXPECT_TRUE(app->wipeView->isHidden()) << "a deleted still leaves the wipe";
    EXPECT_FALSE(app->wipeButton->isChecked());
}

TEST_F(AppStillsTest, ThePanelWithFourStillsIsKeptAsAPicture)
{
    const std::vector<QColor> colours{QColor(180, 90, 40), QColor(40, 120, 160), QColor(90, 160, 70),
                                      QColor(150, 60, 130)};
    for (const QColor& colour : colours)
        StillStore::shared().add({}, "Interview A", picture(colour));
    app->reloadStills(StillStore::shared().stills()[1].id);
    app->setStills(true);
    app->window->resize(1720, 1000);
    app->window->show();
    // Lets the pending layout and show events run, so the cards have their final sizes before they
    // are measured and captured.
    QApplication::processEvents();
    ASSERT_EQ(app->stillsGrid->cards().size(), 4u);
    EXPECT_GT(app->stillsGrid->cards()[0]->pictureHeight(), 0);
    EXPECT_EQ(app->stillsGrid->cards()[0]->width(), app->stillsGrid->cards()[1]->width());
    // The picture is meant for the eye: the test checks that the file is there and does not
    // compare its contents.
    app->capture(STILLS_PANEL_PICTURE);
    EXPECT_TRUE(std::filesystem::exists(STILLS_PANEL_PICTURE));
}

} // namespace
