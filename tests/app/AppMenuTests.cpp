/*
 * Checks the menus of a real controller by reading the QActions of its menu bar, and triggers a
 * few of them. The lookup helpers find a menu by title and leave out separators, so both the
 * expected lists and the fixed indexes count real items only. Tests on the whole bar call build()
 * first, while the playback quality tests partly use a controller of their own, to watch it start
 * or go away. The stored PlaybackQuality is shared by all of them, so tests that depend on it set
 * or remove it before building.
 */
#include <QAction>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

#include "app/shell/App.hpp"
#include "platform/defaults/Defaults.hpp"
#include "tests/support/EventLoopWait.hpp"
#include "tests/support/WidgetApplication.hpp"

namespace {

using platform::Defaults;

// An empty key stands for an item without a shortcut: it makes an empty QKeySequence, which equals
// that of an action that has none.
struct Item {
    const char* title;
    const char* key;
    bool enabled;
};

// Keeps the menu's order, so an index into the result is the item's place with separators not
// counted.
std::vector<QAction*> itemsOf(QMenu* menu)
{
    std::vector<QAction*> items;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            items.push_back(action);
    return items;
}

// Gives null when no menu has the title; entries of the bar without a menu are passed over.
QMenu* menuTitled(QMenuBar* bar, const QString& title)
{
    for (QAction* action : bar->actions())
        if (action->menu() != nullptr && action->text() == title)
            return action->menu();
    return nullptr;
}

// A failed ASSERT leaves only this helper, and the calling test goes on with its next menu. The
// size has to match before the loop, because the same index is used for both lists.
void expectItems(QMenu* menu, const std::vector<Item>& expected)
{
    ASSERT_NE(menu, nullptr);
    const std::vector<QAction*> items = itemsOf(menu);
    ASSERT_EQ(items.size(), expected.size()) << menu->title().toStdString();
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i]->text().toStdString(), expected[i].title);
        EXPECT_EQ(items[i]->shortcut(), QKeySequence(expected[i].key)) << expected[i].title;
        EXPECT_EQ(items[i]->isEnabled(), expected[i].enabled) << expected[i].title;
    }
}

struct MenuTest : testing::Test {
    // The comma expression starts the widget application while the fixture is built. It has to
    // stand before app, since members are built in order and widgets need a QApplication.
    bool made = (testing_support::widgetApplication(), true);
    AppDelegate app;
    QMenuBar* bar = nullptr;

    // The bar is taken from the window, so it stays null in tests that do not call this.
    void build()
    {
        app.makeMenu();
        app.makeMainWindow();
        bar = app.window->menuBar();
    }
};

TEST_F(MenuTest, EveryItemWithItsKeyInOrder)
{
    build();
    ASSERT_EQ(bar->actions().size(), 4);
    expectItems(menuTitled(bar, "Quorin Pro"),
                {
                    {"About Quorin Pro", "", true},
                    // Builds carry no update feed.
                    {"Check for Updates…", "", false},
                    {"Send Diagnostics…", "", true},
                    {"Uninstall Quorin Pro…", "", true},
                    {"Quit Quorin Pro", "Ctrl+Q", true},
                });
    expectItems(menuTitled(bar, "Edit"),
                {
                    {"Undo", "Ctrl+Z", true},
                    {"Redo", "Ctrl+Shift+Z", true},
                    {"Cut", "Ctrl+X", true},
                    {"Copy", "Ctrl+C", true},
                    {"Paste", "Ctrl+V", true},
                    {"Select All", "Ctrl+A", true},
                    {"New Flow", "Ctrl+F", true},
                    {"Enable/Disable Flow", "Ctrl+D", true},
                    {"Grab Still", "Ctrl+Alt+G", true},
                    {"Apply Grade from Still", "", true},
                    {"Reset Flow Grade", "", true},
                    {"Delete Flow", "Ctrl+Backspace", true},
                });
    expectItems(menuTitled(bar, "View"),
                {
                    {"Toggle Floating Scopes", "", true},
                    {"Show/Hide Inspector", "Ctrl+4", true},
                    {"Show/Hide Flow Panel", "Ctrl+5", true},
                    {"Show/Hide Stills", "Ctrl+6", true},
                    {"Zoom In", "Ctrl++", true},
                    {"Zoom Out", "Ctrl+-", true},
                    {"Zoom to Fit", "Shift+Z", true},
                    {"Playback Quality", "", true},
                });
    expectItems(menuTitled(bar, "Help"),
                {
                    {"Quorin Pro Help", "Ctrl+?", true},
                    {"Quorin Pro Website", "", true},
                    {"Send Diagnostics…", "", true},
                });
}

TEST_F(MenuTest, PlaybackQualityItemsCarryTheirDivisorAndTip)
{
    Defaults::standard().remove("PlaybackQuality");
    build();
    // Playback Quality is the last item of View, so back() finds it, and its menu holds the three
    // choices.
    QMenu* quality = itemsOf(menuTitled(bar, "View")).back()->menu();
    ASSERT_NE(quality, nullptr);
    const std::vector<QAction*> items = itemsOf(quality);
    ASSERT_EQ(items.size(), 3u);
    const struct {
        const char* title;
        int divisor;
        const char* tip;
    } expected[] = {
        {"Full", 1, "Play at the full picture size"},
        {"Half", 2, "Play at half the size, for smoother playback; the paused frame stays full"},
        {"Quarter", 4, "Play at a quarter of the size, for smoother playback; the paused frame stays full"},
    };
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(items[i]->text().toStdString(), expected[i].title);
        // The divisor travels in the action's data, 2 for half the size and 4 for a quarter; that
        // number is also what the stored setting holds.
        EXPECT_EQ(items[i]->data().toInt(), expected[i].divisor);
        EXPECT_EQ(items[i]->toolTip().toStdString(), expected[i].tip);
    }
    // The three choices appear in two menus, which makes 6; both sets have to be listed to keep
    // their check marks alike.
    EXPECT_EQ(app.playbackQualityMenuItems.size(), 6u) << "the View menu's and the zoom menu's";
}

TEST_F(MenuTest, ThePlaybackQualityItemsGoWithTheController)
{
    // A QPointer turns null when its object is destroyed, so the copied list can tell after the
    // block whether each action is gone. Plain pointers could not be asked.
    std::vector<QPointer<QAction>> items;
    {
        AppDelegate fresh;
        fresh.makeMenu();
        fresh.makeMainWindow();
        items = fresh.playbackQualityMenuItems;
    }
    // Without this an empty list would pass the loop with nothing checked.
    ASSERT_FALSE(items.empty());
    for (const QPointer<QAction>& item : items)
        EXPECT_TRUE(item.isNull()) << "left behind by the zoom menu or the menu bar";
}

TEST_F(MenuTest, TheStoredPlaybackQualityIsCheckedOnTheNextTurn)
{
    const struct {
        std::optional<int> stored;
        int checked;
    } cases[] = {{2, 2}, {4, 4}, {3, 1}, {std::nullopt, 1}, {1, 1}};
    for (const auto& c : cases) {
        if (c.stored)
            Defaults::standard().set("PlaybackQuality", *c.stored);
        else
            Defaults::standard().remove("PlaybackQuality");
        AppDelegate fresh;
        fresh.makeMenu();
        // The check marks are not there yet when makeMenu returns. The wait ends at the first
        // checked item, and the loop after it compares them all.
        ASSERT_TRUE(testing_support::waitUntil([&] {
            return std::any_of(fresh.playbackQualityMenuItems.begin(), fresh.playbackQualityMenuItems.end(),
                               [](const QPointer<QAction>& item) { return item->isChecked(); });
        }));
        for (const QPointer<QAction>& item : fresh.playbackQualityMenuItems)
            EXPECT_EQ(item->isChecked(), item->data().toInt() == c.checked) << c.checked;
    }
    Defaults::standard().remove("PlaybackQuality");
}

TEST_F(MenuTest, EditingCommandsGoToTheFocusedField)
{
    build();
    auto* field = new QLineEdit("graded", app.window->centralWidget());
    app.window->show();
    app.window->activateWindow();
    // A field gets the keyboard focus only in an active window, and the commands go to whichever
    // field has it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.window.get()));
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());
    // The places are those without separators: Undo 0, Redo 1, Cut 2, Copy 3, Paste 4, Select All
    // 5.
    const std::vector<QAction*> edit = itemsOf(menuTitled(bar, "Edit"));
    // The order matters: Cut needs the selection made here, and Paste brings back what Cut put on
    // the clipboard.
    edit[5]->trigger(); // Select All
    EXPECT_EQ(field->selectedText(), "graded");
    edit[2]->trigger(); // Cut
    EXPECT_EQ(field->text(), "");
    edit[4]->trigger(); // Paste
    EXPECT_EQ(field->text(), "graded");
}

} // namespace
