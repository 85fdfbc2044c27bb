// The groups side panel: its rows follow the project's groups, renaming and recolouring the selected
// group and deleting it are one undo step each, a member row's button takes its clip out.

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include <gtest/gtest.h>

#include "app/controls/ElidedLabel.hpp"
#include "app/library/HoverRow.hpp"
#include "app/shell/App.hpp"
#include "platform/defaults/Defaults.hpp"
#include "tests/app/ClipFixtures.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/WidgetApplication.hpp"

namespace {

using clip_fixtures::clip;
using clip_fixtures::flow;
using testing_support::widgetApplication;

// A row's titles as the list shows them, top to bottom.
struct Row {
    // Full text of the row's elided label, so a narrow panel that shortens the title on screen
    // does not change what is compared.
    std::string title;
    bool selected;
};

// Runs a real app object with menu and main window over five clips and two groups. Tests click
// rows or call handlers directly, then compare the project, the widgets and the status text.
struct AppGroupsPanelTest : testing::Test {
    void SetUp() override
    {
        widgetApplication();
        // The tests below store this flag through setGroupsPanel and read it back, so a value left
        // by an earlier run must not decide whether the panel starts hidden.
        platform::Defaults::standard().remove("GroupsHidden");
        app = std::make_unique<AppDelegate>();
        app->makeMenu();
        app->makeMainWindow();
        app->project.clips.clear();
        for (const char* name : {"Interview", "B-roll", "Drone", "Close-up", "Street"})
            app->project.clips.push_back(clip(name));
        // The current clip starts as "Interview", which belongs to no group, so no member row is
        // highlighted until a test changes it.
        app->project.selected = app->project.clips[0].id;
        // "Day" holds the 2nd and 5th clips, "Night" the 3rd.
        day = *app->project.createGroup("Day", 0, 1);
        // Groups are made on the project itself rather than through the app, so they leave no undo
        // steps; the renaming test counts on an empty history.
        app->project.add(4, day);
        night = *app->project.createGroup("Night", 2, 2);
        // The project was changed behind the app's back, so strip and panel are rebuilt by hand.
        // The panel's reload also selects the first group, which is where the tests start.
        app->rebuildStrip();
        app->reloadGroupsPanel();
    }

    // Reads the layout afresh on each call, in display order. Items that are no HoverRow, such as
    // the placeholder for an empty list, are skipped. Fetch rows again after a click instead of
    // keeping pointers.
    std::vector<HoverRow*> rows() const
    {
        std::vector<HoverRow*> found;
        for (int i = 0; i < app->groupList->boxLayout()->count(); ++i)
            if (auto* row = dynamic_cast<HoverRow*>(app->groupList->boxLayout()->itemAt(i)->widget()))
                found.push_back(row);
        return found;
    }

    // Takes a snapshot by value, so a list taken before a click can still be compared after it. A
    // row without an ElidedLabel gives an empty title.
    std::vector<Row> listed() const
    {
        std::vector<Row> shown;
        for (HoverRow* row : rows()) {
            std::string title;
            for (QLabel* label : row->findChildren<QLabel*>())
                if (auto* elided = dynamic_cast<ElidedLabel*>(label))
                    title = elided->fullText().toStdString();
            shown.push_back({title, row->selected()});
        }
        return shown;
    }

    void click(HoverRow* row) const
    {
        // Aims near the corner, away from child widgets such as a member row's remove button, so
        // that the row itself receives the press.
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(2, 2));
        QApplication::processEvents();
    }

    // Needs project.groups to hold a value and i to be in range; do not call it after groups has
    // been reset.
    const ClipGroup& group(size_t i) const { return (*app->project.groups)[i]; }
    std::string status() const { return app->status->text().toStdString(); }

    // Declared before the two variables that use its path and before app, so the directory
    // outlives them: members are destroyed in reverse order.
    testing_support::TempDir home;
    testing_support::ScopedEnv dataEnv{"XDG_DATA_HOME", (home / "data").string()};
    testing_support::ScopedEnv configEnv{"XDG_CONFIG_HOME", (home / "config").string()};
    std::unique_ptr<AppDelegate> app;
    Uuid day;
    Uuid night;
};

// Walks through the click rule for a group row: a closed group opens and is selected, an open
// unselected one is just selected, and an open selected one closes but stays selected.
TEST_F(AppGroupsPanelTest, RowsOpenAndCloseAndNumberMembersByProjectPosition)
{
    EXPECT_EQ(app->selectedGroup(), day) << "the first reload selects the first group";
    EXPECT_EQ(app->groupNameField->text(), "Day");
    EXPECT_TRUE(app->groupNameField->isEnabled());
    EXPECT_FALSE(app->groupColorButton->isHidden());
    ASSERT_EQ(listed().size(), 2u);
    EXPECT_EQ(rows()[0]->toolTip(), "Open Day");

    click(rows()[0]);
    const std::vector<Row> open = listed();
    ASSERT_EQ(open.size(), 4u);
    // The number is the clip's place in the project, not in its group: indexes 1 and 4 give "2."
    // and "5.", although they are Day's first and second members.
    EXPECT_EQ(open[1].title, "2. B-roll");
    EXPECT_EQ(open[2].title, "5. Street");
    EXPECT_EQ(open[3].title, "Night");
    EXPECT_EQ(rows()[0]->toolTip(), "Close Day");
    EXPECT_EQ(rows()[1]->toolTip(), "Open B-roll");

    // Row 3 is Night, below Day's two members. Opening it adds Drone, so the list grows from 4 to
    // 5 rows.
    click(rows()[3]);
    EXPECT_EQ(app->selectedGroup(), night) << "a closed group's row opens and selects it";
    EXPECT_EQ(listed().size(), 5u);
    click(rows()[0]);
    EXPECT_EQ(app->selectedGroup(), day) << "an open unselected group is only selected";
    EXPECT_EQ(listed().size(), 5u);
    // Closing Day removes its two member rows: 5 becomes 3, namely Day, Night and Drone.
    click(rows()[0]);
    EXPECT_EQ(app->selectedGroup(), day) << "closing keeps the selection";
    EXPECT_EQ(listed().size(), 3u);

    // With Day closed, row 1 is Night, open but not selected. It gets selected and stays open,
    // while the current clip remains the first.
    click(rows()[1]);
    const std::vector<Row> after = listed();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[2].title, "3. Drone");
    EXPECT_FALSE(after[2].selected);
    EXPECT_EQ(app->current(), 0) << "a group row selects no clip";
    click(rows()[2]);
    EXPECT_EQ(app->current(), 2);
    EXPECT_TRUE(listed()[2].selected) << "the member row of the current clip";
}

TEST_F(AppGroupsPanelTest, RenamingIsOneUndoStepAndBlankOrSameNamesRestoreTheField)
{
    // The cases build on one another: the first one renames Day to Dawn, and the others start from
    // that name.
    const struct {
        QString typed;
        std::string name;
        bool step;
    } cases[] = {{"  \tDawn ", "Dawn", true}, {"   ", "Dawn", false}, {"Dawn", "Dawn", false}, {"", "Dawn", false}};
    for (const auto& c : cases) {
        app->groupNameField->setText(c.typed);
        app->renameSelectedGroup();
        EXPECT_EQ(group(0).name, c.name) << c.typed.toStdString();
        EXPECT_EQ(app->groupNameField->text().toStdString(), c.name) << c.typed.toStdString();
    }
    EXPECT_EQ(listed()[0].title, "Dawn");
    // A single undo must reach "Day". Had a blank or repeated name recorded a step, the group
    // would still be called "Dawn" here.
    app->undo();
    EXPECT_EQ(group(0).name, "Day") << "one step for the one rename";
    EXPECT_EQ(app->groupNameField->text(), "Day") << "undo reloads the panel";
    app->undo();
    EXPECT_EQ(app->project.groups->size(), 2u) << "nothing older to undo than the fixture";
}

TEST_F(AppGroupsPanelTest, ANameBeingTypedGoesToTheGroupSelectedWhileTyping)
{
    // Keyboard focus needs a shown, active window, and without focus the click below would have no
    // typing to interrupt. The assertion on hasFocus stops the test in that case.
    app->setGroupsPanel(true);
    app->window->show();
    app->window->activateWindow();
    app->groupNameField->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(app->groupNameField->hasFocus());
    app->groupNameField->setText("Dawn");
    // The click must commit the typed text to Day before it moves the selection. In the opposite
    // order "Dawn" would land on Night.
    click(rows()[1]);
    EXPECT_EQ(group(0).name, "Dawn");
    EXPECT_EQ(group(1).name, "Night");
    EXPECT_EQ(app->selectedGroup(), night);
    EXPECT_EQ(app->groupNameField->text(), "Night");
}

TEST_F(AppGroupsPanelTest, RecolouringOffersThePaletteAndIsOneUndoStep)
{
    // The caller owns the returned menu, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(app->groupColorMenu());
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 8);
    const char* names[] = {"Green", "Magenta", "Blue", "Orange", "Yellow", "Cyan", "Red", "Purple"};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(items[i]->text().toStdString(), names[i]);
        EXPECT_TRUE(items[i]->isEnabled());
        // An item's position is the colour value it stores. Day has colour 0, so Green carries the
        // check mark, and triggering item 3, Orange, stores 3.
        EXPECT_EQ(items[i]->isChecked(), i == 0) << names[i];
    }
    // Compared as images because QImage has a pixel comparison, which QPixmap lacks.
    const QImage before = app->groupColorButton->icon().pixmap(12, 12).toImage();
    items[3]->trigger();
    EXPECT_EQ(group(0).color, 3);
    EXPECT_NE(app->groupColorButton->icon().pixmap(12, 12).toImage(), before) << "the button shows the new swatch";
    app->undo();
    EXPECT_EQ(group(0).color, 0);
    EXPECT_EQ(group(1).color, 2);

    // Dropping the groups directly leaves the panel with a stale selection until the reload clears
    // it.
    app->project.groups.reset();
    app->reloadGroupsPanel();
    EXPECT_EQ(app->groupColorMenu(), nullptr) << "no menu without a selected group";
}

TEST_F(AppGroupsPanelTest, DeletingAGroupWithMembersKeepsTheirFlowsAndUndoBringsItBack)
{
    const Project before = app->project;
    app->deleteSelectedGroup();
    ASSERT_EQ(app->project.groups->size(), 1u);
    EXPECT_EQ(group(0).id, night);
    EXPECT_EQ(app->selectedGroup(), night) << "the first remaining group";
    EXPECT_FALSE(app->project.clips[1].group);
    EXPECT_FALSE(app->project.clips[4].group);
    // The flows must still be on the clip once the group is gone, so deleting a group does not
    // change how its members are graded.
    EXPECT_EQ(app->project.clips[1].grade.flows->size(), 3u) << "the members keep their flows";
    EXPECT_EQ(status(), "Group Day deleted; its clips keep their flows (Ctrl+Z brings it back)");
    app->undo();
    EXPECT_EQ(app->project.groups, before.groups);
    EXPECT_EQ(app->project.clips[4].group, day);

    // Two groups and two deletions: after the first, the remaining group becomes selected, so the
    // second has something to delete.
    app->deleteSelectedGroup();
    app->deleteSelectedGroup();
    // Accepts both an absent list and an empty one as "no groups".
    EXPECT_TRUE(app->project.groups.value_or(std::vector<ClipGroup>{}).empty());
    const std::vector<Row> empty = listed();
    EXPECT_TRUE(empty.empty()) << "no group rows";
    auto* none = app->groupList->findChild<QLabel*>();
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->text(), "No groups yet");
    EXPECT_FALSE(app->selectedGroup());
    EXPECT_TRUE(app->groupNameField->text().isEmpty());
    EXPECT_FALSE(app->groupNameField->isEnabled());
    EXPECT_TRUE(app->groupColorButton->isHidden());
    EXPECT_FALSE(app->groupsDeleteButton->isEnabled());
    // Keeps the message of the last real deletion, so that a further call without a selection can
    // be seen to leave it alone.
    const std::string said = status();
    app->deleteSelectedGroup();
    EXPECT_EQ(status(), said) << "nothing without a selected group";
}

TEST_F(AppGroupsPanelTest, AMemberRowsButtonTakesItsClipOutAndForeignIdsDoNothing)
{
    click(rows()[0]);
    // With Day open, row 2 is Street, the clip at index 4; row 1 is B-roll.
    auto* remove = rows()[2]->findChild<QPushButton*>();
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->toolTip(), "Remove from Day (the clip keeps its flows)");
    const Project before = app->project;
    // The handler finds the clip through its sender's object name. The names tried are empty, not
    // parsable as an id, and a well-formed id that no clip has.
    QObject foreign;
    for (const std::string& name : {std::string(), std::string("not an id"), Uuid::random().string()}) {
        foreign.setObjectName(QString::fromStdString(name));
        app->removeClipFromPanel(&foreign);
        EXPECT_EQ(app->project.clips[4].group, day) << name;
    }
    remove->click();
    EXPECT_FALSE(app->project.clips[4].group);
    EXPECT_EQ(app->project.clips[4].grade.flows->size(), 3u);
    // Day, B-roll and Night remain: taking a clip out leaves the group open.
    EXPECT_EQ(listed().size(), 3u) << "Day lists one clip";
    app->undo();
    EXPECT_EQ(app->project.clips[4].group, day);
    EXPECT_EQ(app->project.groups, before.groups);
}

TEST_F(AppGroupsPanelTest, CurrentGroupAndShowGroupsFollowTheCurrentClip)
{
    const struct {
        size_t clip;
        std::optional<Uuid> group;
    } cases[] = {{0, std::nullopt}, {1, day}, {2, night}, {4, day}};
    for (const auto& c : cases) {
        app->project.selected = app->project.clips[c.clip].id;
        const std::optional<ClipGroup> found = app->currentGroup();
        EXPECT_EQ(found ? std::optional(found->id) : std::nullopt, c.group) << c.clip;
    }
    // A clip can carry the id of a group that does not exist. It then counts as ungrouped instead
    // of matching something else.
    app->project.clips[3].group = Uuid::random();
    app->project.selected = app->project.clips[3].id;
    EXPECT_FALSE(app->currentGroup()) << "a group that is gone";

    // Hidden first so that showGroups has to reveal the panel. The stored flag is the inverse of
    // the argument: false here stores GroupsHidden as true.
    app->setGroupsPanel(false);
    app->project.selected = app->project.clips[0].id;
    app->showGroups();
    EXPECT_FALSE(app->groupsView->isHidden());
    EXPECT_TRUE(app->openGroups.empty()) << "a clip without a group opens none";
    EXPECT_EQ(app->selectedGroup(), day);
    EXPECT_EQ(platform::Defaults::standard().boolValue("GroupsHidden"), false);

    app->setGroupsPanel(false);
    EXPECT_EQ(platform::Defaults::standard().boolValue("GroupsHidden"), true);
    // For a grouped clip, showing the panel also selects and opens its group, so the list ends
    // with Night's member.
    app->project.selected = app->project.clips[2].id;
    app->showGroups();
    EXPECT_EQ(app->selectedGroup(), night);
    EXPECT_EQ(app->openGroups, std::set<Uuid>{night});
    EXPECT_EQ(listed().back().title, "3. Drone");
}

TEST_F(AppGroupsPanelTest, ThePlusButtonPicksTheMenuTheSheetOrTheHint)
{
    app->addClipsToGroup(app->groupsAddButton);
    QMenu* shown = nullptr;
    // The menu is not returned, so it is looked up among the visible top-level widgets.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(top); menu && menu->isVisible())
            shown = menu;
    ASSERT_NE(shown, nullptr) << "with groups, the group menu of the chosen clips";
    EXPECT_EQ(shown->actions().front()->text(), "Add to Day");
    shown->close();

    app->project.groups.reset();
    // The picked fourth clip joins the current first one, so there is no single clip whose flows
    // could become the group's, and the hint appears.
    app->pickedClips.insert(app->project.clips[3].id);
    app->addClipsToGroup(app->groupsAddButton);
    EXPECT_EQ(status(), "To create a group, select one clip: its flows become the group's");
    app->pickedClips.clear();
    app->addClipsToGroup(app->groupsAddButton);
    QDialog* sheet = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->objectName() == "newGroupSheet")
            sheet = dialog;
        // Covers a sheet parented to a window, since findChild searches descendants and not the
        // widget itself.
        if (!sheet)
            sheet = top->findChild<QDialog*>("newGroupSheet");
    }
    ASSERT_NE(sheet, nullptr) << "one chosen clip without groups opens the sheet";
    EXPECT_TRUE(sheet->isVisible());
    sheet->reject();
}

TEST_F(AppGroupsPanelTest, TheClipMenuAndTheFlowPanelsGroupBannerShowTheGroupsPanel)
{
    app->setGroupsPanel(false);
    app->project.selected = app->project.clips[2].id;
    app->flowGroupLabel->click();
    EXPECT_FALSE(app->groupsView->isHidden());
    EXPECT_EQ(app->openGroups, std::set<Uuid>{night});
    // Emptied so that the second half proves the menu item opened Day, with Night no longer in the
    // set.
    app->openGroups.clear();

    app->setGroupsPanel(false);
    app->project.selected = app->project.clips[1].id;
    QMenu menu;
    app->fillClipMenu(menu, 1);
    QAction* item = menu.actions().back();
    ASSERT_EQ(item->text(), "Clip Groups…");
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    EXPECT_FALSE(app->groupsView->isHidden());
    EXPECT_EQ(app->openGroups, std::set<Uuid>{day});
}

TEST_F(AppGroupsPanelTest, ThePanelWithTwoGroupsIsKeptAsAPicture)
{
    // Marked open before the panel is shown. The four rows counted below, Day with two members and
    // Night, show that the list was built from this set.
    app->openGroups.insert(day);
    app->setGroupsPanel(true);
    app->window->resize(1720, 1000);
    app->window->show();
    QApplication::processEvents();
    ASSERT_EQ(listed().size(), 4u);
    EXPECT_GT(rows()[0]->width(), 150);
    app->capture(GROUPS_PANEL_PICTURE);
    EXPECT_TRUE(std::filesystem::exists(GROUPS_PANEL_PICTURE));
}

} // namespace

TEST(HoverRow, FillsByStateAndClicksRunItsClosure)
{
    // Selection and hovering add to the fill: 0.09 for selected alone, 0.12 with the pointer over
    // it, and 0 when neither holds.
    const struct {
        bool selected, hovering;
        double alpha;
    } cases[] = {{true, true, 0.12}, {true, false, 0.09}, {false, true, 0.06}, {false, false, 0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(HoverRow::fillAlpha(c.selected, c.hovering), c.alpha);
    widgetApplication();
    int clicks = 0;
    HoverRow row(new QLabel("x"), true, 31, 26);
    EXPECT_EQ(row.height(), 31);
    EXPECT_TRUE(row.selected());
    EXPECT_FALSE(row.hovering());
    // Clicked before a closure is set: this must do nothing, and the final count of 1 confirms
    // that just the second click was counted.
    QTest::mouseClick(&row, Qt::LeftButton);
    row.onClick = [&] { ++clicks; };
    QTest::mouseClick(&row, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}
