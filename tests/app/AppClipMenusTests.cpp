// The clip menus and group actions: the group menu's items for the chosen clips, adding and moving
// clips, the "New Clip Group" sheet, the card's context menu and group button, deleting own flows
// and the group-part items; every action is one undo step.

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <memory>

#include <gtest/gtest.h>

#include "app/library/ClipCard.hpp"
#include "app/library/MenuAction.hpp"
#include "app/shell/App.hpp"
#include "tests/app/ClipFixtures.hpp"
#include "tests/support/WidgetApplication.hpp"

namespace {

using namespace testing_support;
using clip_fixtures::clip;
using clip_fixtures::flow;

// What group actions change: each clip's group and grade, and the groups.
struct GroupState {
    // Memberships and grades run parallel to the project's clips: entry i of both belongs to clip
    // i, and an empty membership means the clip is in no group.
    std::vector<std::optional<Uuid>> memberships;
    std::vector<Grade> grades;
    std::optional<std::vector<ClipGroup>> groups;
    // Compares member by member, so a check after undo also notices a changed flow or group, not
    // just a changed membership.
    bool operator==(const GroupState&) const = default;
};

// Copies everything by value, so the snapshot stays as it was while the project is edited and
// undone.
GroupState groupState(const Project& project)
{
    GroupState state{{}, {}, project.groups};
    for (const ClipRecord& record : project.clips) {
        state.memberships.push_back(record.group);
        state.grades.push_back(record.grade);
    }
    return state;
}

struct Item {
    std::string title;
    bool enabled;
    bool checked;
};

// Separators are written as "---" so that the expected tables can check where they stand as well
// as the real items.
std::vector<Item> itemsOf(const QMenu& menu)
{
    std::vector<Item> items;
    for (const QAction* action : menu.actions())
        items.push_back(
            {action->isSeparator() ? "---" : action->text().toStdString(), action->isEnabled(), action->isChecked()});
    return items;
}

// Returns the first action whose text matches exactly, or null. Titles change with the chosen
// clips ("Add to Day" or "Move to Day"), so a lookup also checks the wording.
QAction* itemTitled(const QMenu& menu, const std::string& title)
{
    for (QAction* action : menu.actions())
        if (action->text().toStdString() == title)
            return action;
    return nullptr;
}

struct AppClipMenusTest : testing::Test {
    void SetUp() override
    {
        // Must come before the controller is made, because Qt widgets cannot be constructed
        // without an application object.
        widgetApplication();
        app = std::make_unique<AppDelegate>();
        app->project.clips.clear();
        for (const char* name : {"A", "B", "C", "D"})
            app->project.clips.push_back(clip(name));
        // A is the current clip in these tests unless one selects another, so it counts among the
        // chosen clips even when nothing is picked.
        app->project.selected = app->project.clips[0].id;
        // Two groups: "Day" holds A, "Night" holds B.
        day = *app->project.createGroup("Day", 0, 0);
        // The arguments are name, colour and clip index: colour 1 and clip 1, which is B. Colours
        // 0 and 1 are now taken, and C and D stay without a group.
        night = *app->project.createGroup("Night", 1, 1);
        // The clips were written straight into the project, so the strip has to be rebuilt before
        // tests ask it for cards.
        app->rebuildStrip();
    }

    const ClipRecord& clipAt(size_t i) const { return app->project.clips[i]; }
    std::string status() const { return app->status->text().toStdString(); }
    // Puts the clip into the picked set directly, without the click handling of a card.
    void pick(size_t i) { app->pickedClips.insert(app->project.clips[i].id); }

    std::unique_ptr<AppDelegate> app;
    Uuid day;
    Uuid night;
};

TEST_F(AppClipMenusTest, TheGroupMenuFollowsWhereTheChosenClipsAre)
{
    // For {0, 2}, A is in Day and C in no group: Day can still be added to for C's sake, while
    // Night says "Move" because A would leave Day. For {0}, Day is ticked and disabled since A is
    // already there. "Remove from Group" appears only when a chosen clip has a group, and an empty
    // choice shows both groups ticked and disabled.
    const struct {
        std::vector<int> clips;
        std::vector<Item> items;
    } cases[] = {
        {{0, 2},
         {{"Add to Day", true, false},
          {"Move to Night", true, false},
          {"---", true, false},
          {"New Group… (select one clip)", false, false},
          {"---", true, false},
          {"Remove from Group", true, false}}},
        {{0},
         {{"Add to Day", false, true},
          {"Move to Night", true, false},
          {"---", true, false},
          {"New Group…", true, false},
          {"---", true, false},
          {"Remove from Group", true, false}}},
        {{2, 3},
         {{"Add to Day", true, false},
          {"Add to Night", true, false},
          {"---", true, false},
          {"New Group… (select one clip)", false, false}}},
        {{},
         {{"Add to Day", false, true},
          {"Add to Night", false, true},
          {"---", true, false},
          {"New Group… (select one clip)", false, false}}},
    };
    for (const auto& c : cases) {
        std::unique_ptr<QMenu> menu(app->groupMenu(c.clips));
        const std::vector<Item> items = itemsOf(*menu);
        // Stops here on a different length, since the loop below indexes both lists with the same
        // k.
        ASSERT_EQ(items.size(), c.items.size()) << c.clips.size();
        for (size_t k = 0; k < items.size(); ++k) {
            EXPECT_EQ(items[k].title, c.items[k].title);
            EXPECT_EQ(items[k].enabled, c.items[k].enabled) << items[k].title;
            EXPECT_EQ(items[k].checked, c.items[k].checked) << items[k].title;
        }
    }
    app->project.groups.reset();
    std::unique_ptr<QMenu> plain(app->groupMenu({2}));
    EXPECT_EQ(itemsOf(*plain).front().title, "New Group…") << "no leading separator without groups";
}

TEST_F(AppClipMenusTest, AddingAndMovingClipsIsOneUndoStep)
{
    const GroupState before = groupState(app->project);
    // B is in Night and C in no group; one of them changing groups is enough for the item to read
    // "Move".
    std::unique_ptr<QMenu> menu(app->groupMenu({1, 2}));
    QAction* moveToDay = itemTitled(*menu, "Move to Day");
    ASSERT_NE(moveToDay, nullptr);
    moveToDay->trigger();
    EXPECT_EQ(clipAt(1).group, day);
    EXPECT_EQ(clipAt(2).group, day);
    EXPECT_EQ(status(), "2 clips are in Day: they take the group's flows");
    EXPECT_TRUE(app->dirty());
    app->addClips({3}, night);
    EXPECT_EQ(status(), "D is in Night: it takes the group's flows");
    // An unknown group must not leave an undo step either. Two undos follow for the two real
    // edits; a third step would use one of them up and B and C would still be in Day.
    app->addClips({3}, Uuid::random());
    EXPECT_EQ(clipAt(3).group, night) << "a group that is gone changes nothing";
    app->undo();
    app->undo();
    EXPECT_TRUE(groupState(app->project) == before);

    // The choice is mixed: A is in Day, B in Night and C in none. A single undo has to restore
    // both memberships.
    std::unique_ptr<QMenu> remove(app->groupMenu({0, 1, 2}));
    itemTitled(*remove, "Remove from Group")->trigger();
    EXPECT_FALSE(clipAt(0).group);
    EXPECT_FALSE(clipAt(1).group);
    EXPECT_EQ(clipAt(0).grade.flows->size(), 3u) << "a clip leaving keeps its flows";
    app->undo();
    EXPECT_TRUE(groupState(app->project) == before);
}

TEST_F(AppClipMenusTest, TheNewGroupSheetProposesANameAndAFreeColourAndCreates)
{
    // There are four clips, so index 9 names none and no sheet is made.
    EXPECT_EQ(app->newGroup(9), nullptr);
    // The typed name is trimmed at both ends, and a name of nothing but white space becomes
    // "Group".
    const struct {
        QString typed;
        std::string name;
    } cases[] = {{" \tDusk  ", "Dusk"}, {"  ", "Group"}};
    // The group made in the first round stays for the second, so the proposed names are "Group 3"
    // and then "Group 4". The proposed colour is 2 both times, because the new groups take colour
    // 5 and leave 2 free. In the second round C moves out of "Dusk" into the new group.
    for (const auto& c : cases) {
        QDialog* sheet = app->newGroup(2);
        ASSERT_NE(sheet, nullptr);
        auto* field = sheet->findChild<QLineEdit*>();
        auto* colour = sheet->findChild<QComboBox*>();
        ASSERT_TRUE(field && colour);
        EXPECT_EQ(field->text().toStdString(), "Group " + std::to_string(app->project.groups->size() + 1));
        EXPECT_EQ(field->placeholderText(), "Group name");
        EXPECT_EQ(colour->count(), 8);
        EXPECT_EQ(colour->currentIndex(), 2) << "the lowest colour no group uses";
        EXPECT_EQ(colour->itemText(0), "Green");
        field->setText(c.typed);
        colour->setCurrentIndex(5);
        sheet->accept();
        // Refers into the groups vector, so it is good only until the next group is added.
        const ClipGroup& made = app->project.groups->back();
        EXPECT_EQ(made.name, c.name);
        EXPECT_EQ(made.color, 5);
        EXPECT_EQ(clipAt(2).group, made.id);
        EXPECT_EQ(status(), "Group " + c.name + " made from C");
    }
    QDialog* cancelled = app->newGroup(3);
    const size_t groups = app->project.groups->size();
    cancelled->reject();
    EXPECT_EQ(app->project.groups->size(), groups);
    // Takes back the last group that was really made, which shows that the cancelled sheet left no
    // undo step of its own.
    app->undo();
    EXPECT_EQ(app->project.groups->size(), groups - 1);

    // With all eight colours in use the sheet proposes Green.
    for (int colour = 0; colour < 8; ++colour)
        app->project.createGroup("G", colour, 3);
    QDialog* full = app->newGroup(3);
    EXPECT_EQ(full->findChild<QComboBox*>()->currentIndex(), 0);
    full->reject();
}

TEST_F(AppClipMenusTest, TheContextMenuActsOnTheChosenClipsOrTheCardsClipAlone)
{
    pick(2);
    ClipCard* card = app->clipStrip->card(3);
    QMenu* menu = card->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    // Fills the card's own menu for the clip at that index. Filling it again has to replace the
    // old items: the checks on front() below would otherwise still see the first title.
    app->fillClipMenu(*menu, 3);
    // A is current and C is picked, so those two are the chosen clips. D is outside them, so its
    // menu acts on D alone and offers "New Group…" without the hint to select one clip.
    EXPECT_EQ(itemsOf(*menu).front().title, "Delete All Flows") << "D is not chosen";
    EXPECT_NE(itemTitled(*menu, "New Group…"), nullptr);
    app->fillClipMenu(*menu, 2);
    EXPECT_EQ(itemsOf(*menu).front().title, "Delete All Flows of 2 Clips");
    EXPECT_EQ(itemsOf(*menu).back().title, "Clip Groups…");

    const GroupState before = groupState(app->project);
    itemTitled(*menu, "Delete All Flows of 2 Clips")->trigger();
    EXPECT_EQ(status(), "All flows deleted from 2 clips (Ctrl+Z brings them back)");
    ASSERT_TRUE(clipAt(0).grade.flows);
    for (const Flow& left : *clipAt(0).grade.flows)
        EXPECT_TRUE(left.group) << "A's group flows stay";
    // C may be left with an empty flow list or with none at all; both count as deleted.
    EXPECT_TRUE(clipAt(2).grade.flows.value_or(std::vector<Flow>{}).empty());
    app->fillClipMenu(*menu, 0);
    EXPECT_FALSE(itemsOf(*menu).front().enabled) << "only group flows are left";
    app->undo();
    EXPECT_TRUE(groupState(app->project) == before);
}

TEST_F(AppClipMenusTest, DeletingAllFlowsShowsTheControlsOfTheFlowSelectedAfterwards)
{
    // A keeps its group's input and output flows; the input one has a bent master curve.
    ClipRecord& a = app->project.clips[0];
    ToneCurve bent;
    bent.points = {0, 0.25, 0.6, 0.75, 1};
    (*a.grade.flows)[0].settings.curves = std::map<CurveChannel, ToneCurve>{{CurveChannel::master, bent}};
    // The index is set directly, so syncControls() has to bring the tool marks in line with flow
    // 1. The marks start all off, and any that are on later must come from the refresh after the
    // deletion.
    app->selectedFlow = 1;
    app->syncControls();
    ASSERT_EQ(app->toolMarks->edited(), std::vector<bool>(6, false));

    // Flow 1 is A's own and goes; the two group flows stay and the selection moves to index 0.
    // Moving the index without refreshing the controls would leave the marks of the deleted flow.
    app->deleteAllFlows({0});
    ASSERT_EQ(a.grade.flows->size(), 2u);
    EXPECT_EQ(app->selectedFlow, 0);
    EXPECT_EQ(app->toolMarks->edited(), (std::vector<bool>{false, true, false, false, false, false}))
        << "the marks are those of the input flow, now selected";
}

TEST_F(AppClipMenusTest, TheGroupButtonOpensTheMenuOrTakesTheChosenClipsOut)
{
    app->makeMainWindow();
    pick(1);
    pick(2);
    const GroupState before = groupState(app->project);
    // B's card is pressed while A, B and C are chosen. B has a group, so the button takes the
    // chosen clips out; the status counts two because C was in no group.
    app->clipStrip->card(1)->pressGroupButton();
    EXPECT_FALSE(clipAt(0).group);
    EXPECT_FALSE(clipAt(1).group);
    EXPECT_EQ(status(), "2 clips left their groups");
    app->undo();
    EXPECT_TRUE(groupState(app->project) == before);

    app->pickedClips.clear();
    // D is in no group, so its button opens the menu instead. The call has to return while the
    // menu is open, since the popup is looked up on the next line.
    app->clipStrip->card(3)->pressGroupButton();
    auto* popped = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popped, nullptr);
    EXPECT_EQ(itemsOf(*popped).front().title, "Add to Day");
    EXPECT_NE(itemTitled(*popped, "New Group…"), nullptr) << "for D alone";
    popped->close();
}

TEST_F(AppClipMenusTest, GroupPartItemsSetTheFlowsPartInOneEdit)
{
    // A has three flows, so index 7 has nothing to offer.
    EXPECT_TRUE(app->groupPartItems(7).empty());
    std::vector<QAction*> items = app->groupPartItems(1);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->text(), "Group Pre-Clip (Day)");
    EXPECT_EQ(items[1]->text(), "Clip Only");
    EXPECT_EQ(items[2]->text(), "Group Post-Clip (Day)");
    EXPECT_TRUE(items[1]->isChecked());
    EXPECT_FALSE(items[0]->isChecked());
    // Moves A's middle flow into the group's post part. The group's list grows from its output
    // flow to two entries, and one undo takes back both the clip's and the group's side.
    items[2]->trigger();
    EXPECT_EQ((*clipAt(0).grade.flows)[1].group, GroupPart::post);
    const ClipGroup& group = (*app->project.groups)[*app->project.groupIndex(day)];
    EXPECT_EQ(group.post.size(), 2u) << "the group shares the flow";
    // The caller owns the returned actions, so they are deleted here.
    for (QAction* item : items)
        delete item;
    app->undo();
    EXPECT_FALSE((*clipAt(0).grade.flows)[1].group);

    app->project.selected = clipAt(2).id;
    EXPECT_TRUE(app->groupPartItems(1).empty()) << "a clip without a group";
}

TEST(MenuAction, OnlyEnabledItemsRunTheirClosure)
{
    widgetApplication();
    int runs = 0;
    // QAction::trigger() does nothing on a disabled action, so `off` adds nothing and runs stays
    // at 1. runMenuAction() ignores the enabled state and adds 10, giving 11. An action without a
    // closure and a null pointer are both accepted and change nothing.
    std::unique_ptr<QAction> on(menuItem("On", {}, true, [&runs] { ++runs; }));
    std::unique_ptr<QAction> off(menuItem("Off", {}, false, [&runs] { runs += 10; }));
    on->trigger();
    off->trigger();
    EXPECT_EQ(runs, 1);
    runMenuAction(off.get());
    EXPECT_EQ(runs, 11) << "running it by hand still works";
    QAction plain("Plain");
    runMenuAction(&plain);
    runMenuAction(nullptr);
    EXPECT_EQ(runs, 11);
}

} // namespace
