// The still card and the stills grid: the card's look, clicks, double-clicks, the context menu and
// the drag threshold and data; the grid's rows, selection and 16:9 picture heights.

#include <QApplication>
#include <QMimeData>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include "app/controls/SharedUI.hpp"
#include "app/library/StillsGrid.hpp"
#include "platform/ui/Colors.hpp"
#include "tests/support/WidgetApplication.hpp"

namespace {

using testing_support::widgetApplication;

// Each call draws a new random id, so two stills with the same number are still different ones.
// Tests that compare ids or reload the same stills must keep the values they made.
Still still(int number)
{
    Still s;
    s.id = Uuid::random();
    s.number = number;
    s.name = "Still " + std::to_string(number);
    s.clip = "Interview A";
    return s;
}

// Delivers exactly one event, straight to the widget and before returning. Nothing is added to it:
// a double-click sent this way comes without the press and release that a user's mouse would
// produce first.
void click(QWidget* target, QEvent::Type type, Qt::MouseButton button = Qt::LeftButton)
{
    const QPointF at(10, 10);
    QMouseEvent event(type, at, target->mapToGlobal(at), button, button, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// The grid is created in SetUp and not as a plain member, because a widget needs the application
// to exist and members are built before SetUp runs. The callbacks record into the fixture, and the
// thumbnail lookup gives no picture, so no image files are needed.
struct StillsGridTest : testing::Test {
    void SetUp() override
    {
        widgetApplication();
        grid = std::make_unique<StillsGrid>();
        grid->thumbnailFor = [](const Uuid&) { return std::optional<QImage>(); };
        grid->onSelectionChange = [this] { ++selectionChanges; };
        grid->onApply = [this](const Still& s) { applied.push_back(s.name); };
    }
    std::unique_ptr<StillsGrid> grid;
    int selectionChanges = 0;
    std::vector<std::string> applied;
};

TEST_F(StillsGridTest, AnEmptyGridShowsOnlyItsHintAndThreeStillsMakeTwoRowsOfEqualCards)
{
    grid->reload({});
    EXPECT_TRUE(grid->cards().empty());
    EXPECT_EQ(grid->emptyLabel()->text(),
              "No stills yet. Grab one with the camera button, Ctrl+Alt+G, or by right-clicking the picture.");
    EXPECT_FALSE(grid->emptyLabel()->isHidden());

    grid->reload({still(1), still(2), still(3)});
    EXPECT_TRUE(grid->emptyLabel()->isHidden());
    ASSERT_EQ(grid->cards().size(), 3u);
    grid->resize(300, 400);
    grid->show();
    // Pending layout work has to run before the widths below mean anything.
    QApplication::processEvents();
    // Each row is a widget of its own that holds two cards, so a shared parent means the same row.
    EXPECT_EQ(grid->cards()[0]->parentWidget(), grid->cards()[1]->parentWidget());
    EXPECT_NE(grid->cards()[2]->parentWidget(), grid->cards()[0]->parentWidget());
    EXPECT_EQ(grid->cards()[0]->width(), grid->cards()[2]->width()) << "a lone card keeps half the width";
    // With a gap of 8 between the cards, 300 leaves 146 for each.
    EXPECT_EQ(grid->cards()[0]->width(), (300 - 8) / 2);
    EXPECT_EQ(grid->cards()[2]->pictureHeight(), 78);
}

TEST_F(StillsGridTest, PictureHeightsAreSixteenNinthsOfAHalfWidthCard)
{
    // The values fit half the width after the gap of 8, less another 8, times 9/16 and rounded.
    // For 300 that is 146 - 8 = 138, and 77.6 gives 78; for 26 it is 1, and 0.56 gives 1; for 25
    // it is 0.5, and 0.28 gives 0.
    const std::vector<std::pair<double, int>> cases{{248, 63}, {300, 78}, {400, 106}, {26, 1}, {25, 0}};
    for (const auto& [width, height] : cases)
        EXPECT_EQ(StillsGrid::pictureHeight(width), height) << width;
    grid->reload({still(1)});
    grid->show();
    grid->resize(248, 100);
    EXPECT_EQ(grid->cards()[0]->pictureHeight(), 63);
    // The height for 25 is 0, which is not applied, so the cards keep the 63 from the earlier
    // width.
    grid->resize(25, 100);
    EXPECT_EQ(grid->cards()[0]->pictureHeight(), 63) << "too narrow a grid leaves the heights";
}

TEST_F(StillsGridTest, ClicksSelectDoubleClicksApplyAndSelectionSurvivesAReload)
{
    const std::vector<Still> stills{still(1), still(2)};
    grid->reload(stills);
    click(grid->cards()[1], QEvent::MouseButtonPress);
    click(grid->cards()[1], QEvent::MouseButtonRelease);
    EXPECT_EQ(grid->selectedID(), stills[1].id);
    EXPECT_TRUE(grid->cards()[1]->isSelected());
    EXPECT_EQ(grid->cards()[1]->borderColor(), accent());
    EXPECT_EQ(grid->cards()[1]->background(), platform::ui::calibratedWhite(0.17));
    EXPECT_EQ(grid->cards()[0]->background(), platform::ui::calibratedWhite(0.11));
    EXPECT_EQ(selectionChanges, 1);
    EXPECT_TRUE(applied.empty());

    // A double-click alone must select its card as well as apply it, since no press came before
    // it.
    click(grid->cards()[0], QEvent::MouseButtonDblClick);
    EXPECT_EQ(grid->selectedID(), stills[0].id);
    EXPECT_EQ(applied, std::vector<std::string>{"Still 1"});

    // The same stills are passed again, so their ids match and the selection can be found among
    // the cards.
    grid->reload(stills);
    EXPECT_TRUE(grid->cards()[0]->isSelected()) << "reloading keeps the selection";
    const int before = selectionChanges;
    // An unknown id is accepted: the change is reported and no card stays selected.
    grid->select(Uuid::random());
    EXPECT_EQ(selectionChanges, before + 1);
    EXPECT_FALSE(grid->cards()[0]->isSelected() || grid->cards()[1]->isSelected());
}

TEST_F(StillsGridTest, TheContextMenuSelectsItsCardFirst)
{
    const std::vector<Still> stills{still(1), still(2)};
    std::optional<Uuid> selectedWhenAsked;
    // The selection is recorded inside the callback. Looking at it after the call could not tell
    // whether the card was selected before or after the menu was asked for.
    grid->menuItems = [&](const Still&) {
        selectedWhenAsked = grid->selectedID();
        auto menu = std::make_unique<QMenu>();
        menu->addAction("Apply Grade");
        return menu;
    };
    grid->reload(stills);
    const std::unique_ptr<QMenu> menu = grid->cards()[1]->contextMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(selectedWhenAsked, stills[1].id);
    grid->menuItems = nullptr;
    EXPECT_TRUE(grid->cards()[0]->contextMenu()->isEmpty()) << "a grid without a menu gives an empty one";
}

TEST_F(StillsGridTest, ADragStartsThreePointsAwayAndCarriesTheStillsId)
{
    // The straight distance counts, and exactly 3 is enough. Moving by (2, 2) is 2.83 and too
    // short, (3, 0) is 3, and (2.2, 2.2) is 3.11 although neither axis reaches 3.
    EXPECT_FALSE(StillCard::startsDrag({10, 10}, {12, 12}));
    EXPECT_TRUE(StillCard::startsDrag({10, 10}, {13, 10}));
    EXPECT_TRUE(StillCard::startsDrag({10, 10}, {12.2, 12.2}));
    const Still dragged = still(4);
    grid->reload({dragged});
    // The drag carries only the still's id as UTF-8 text under this type, so a receiver has to
    // look the still up by it.
    const std::unique_ptr<QMimeData> data = grid->cards()[0]->dragData();
    EXPECT_EQ(QString::fromUtf8(data->data("com.quorinpro.still")).toStdString(), dragged.id.string());
    EXPECT_EQ(grid->cards()[0]->toolTip(),
              "Grabbed from Interview A. Hover to preview; double-click or drag onto the Flow Panel to apply.");
}

} // namespace
