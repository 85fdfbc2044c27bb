/*
 * Checks a clip card and the box around cards by setting state directly and reading back the
 * public child widgets, colours and accessible values. The fixture builds a new card for each
 * test, so state does not carry over. Most tests leave the card hidden and ask about visibility
 * relative to it; the click test shows it and sends real mouse events. The last two tests need no
 * card: they check the film icon drawn with a second symbol and the size of a box for two cards.
 */
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "app/controls/SharedUI.hpp"
#include "app/library/ClipCard.hpp"
#include "app/library/ClipContainerBox.hpp"
#include "platform/ui/Colors.hpp"
#include "platform/ui/Symbols.hpp"
#include "tests/support/WidgetApplication.hpp"

using platform::ui::calibratedWhite;

namespace {

// A base class is constructed before the members of the class derived from it. Deriving from this
// one gets the application running before any widget member exists, and Qt aborts when a widget is
// built without one.
struct AppFirst {
    AppFirst() { testing_support::widgetApplication(); }
};

struct CardTest : ::testing::Test, AppFirst {
    // Must stay a member and not move into a base listed before AppFirst, or it would be built
    // before the application.
    ClipCard card{"1. Harbour"};
};

TEST_F(CardTest, NewCardIsPlain)
{
    EXPECT_EQ(card.size(), QSize(196, 122));
    EXPECT_FALSE(card.isSelected());
    EXPECT_FALSE(card.isPicked());
    EXPECT_FALSE(card.isGraded());
    // The card itself is hidden here, so isVisible() would be false whatever the state.
    // isVisibleTo() asks whether the child would appear if the card were shown.
    EXPECT_FALSE(card.mark->isVisibleTo(&card));
    EXPECT_FALSE(card.badge->isVisibleTo(&card));
    EXPECT_FALSE(card.line->isVisibleTo(&card));
    EXPECT_FALSE(card.groupIcon->isVisibleTo(&card));
    EXPECT_EQ(card.groupButton->toolTip(), "Add to a Group");
    EXPECT_EQ(card.groupButton->accessibleName(), "Add to a Group");
    EXPECT_FALSE(card.groupButton->icon().isNull());
    EXPECT_EQ(card.background(), calibratedWhite(0.12));
    EXPECT_EQ(card.borderWidth(), 0.0);
    EXPECT_EQ(card.accessibleName(), "1. Harbour");
}

TEST_F(CardTest, SelectedWinsOverPicked)
{
    // Picked alone gives the thin translucent border. The flag stays on while selected is added
    // below, which is what tests the precedence between the two.
    card.setPicked(true);
    EXPECT_EQ(card.borderWidth(), 1.0);
    // The tolerance allows for the rounding of alpha when QColor stores it.
    EXPECT_NEAR(card.borderColor().alphaF(), 0.55, 0.01);
    EXPECT_EQ(card.background(), calibratedWhite(0.15));
    EXPECT_TRUE(card.accessibleSelected());
    card.setSelected(true);
    EXPECT_EQ(card.borderWidth(), 1.5);
    EXPECT_EQ(card.borderColor(), accent());
    EXPECT_EQ(card.background(), calibratedWhite(0.15));
    EXPECT_TRUE(card.accessibleSelected());
    // Both flags are cleared, since dropping the selection alone would leave the picked border of
    // 1.0 and the accessible selected state.
    card.setSelected(false);
    card.setPicked(false);
    EXPECT_FALSE(card.accessibleSelected());
    EXPECT_EQ(card.borderWidth(), 0.0);
}

TEST_F(CardTest, GradedMarkFollowsTheFlag)
{
    card.setGraded(true);
    EXPECT_TRUE(card.mark->isVisibleTo(&card));
    EXPECT_EQ(card.mark->toolTip(), "This clip has a Quorin Pro grade");
    card.setGraded(false);
    EXPECT_FALSE(card.mark->isVisibleTo(&card));
}

TEST_F(CardTest, ContainerBadgeAndTooltip)
{
    struct Case {
        ClipContainer container;
        const char* badge;
        const char* tip;
    };
    // The two multicam rows differ only in the angle: it is added to the tooltip and leaves the
    // badge letter as it was.
    const std::vector<Case> cases{
        {{ClipContainer::Kind::compound, "Opening", std::nullopt}, "C", "Inside the compound clip Opening"},
        {{ClipContainer::Kind::multicam, "Stage", std::nullopt}, "M", "Multicam clip Stage"},
        {{ClipContainer::Kind::multicam, "Stage", "Cam 2"}, "M", "Multicam clip Stage, angle Cam 2"},
    };
    for (const Case& c : cases) {
        // The same card takes the containers one after another with no reset between, so each call
        // has to replace the badge and tooltip of the previous one.
        card.setContainer(c.container);
        EXPECT_TRUE(card.badge->isVisibleTo(&card));
        EXPECT_EQ(card.badge->text(), c.badge);
        EXPECT_EQ(card.badge->toolTip(), c.tip);
    }
    card.setContainer(std::nullopt);
    EXPECT_FALSE(card.badge->isVisibleTo(&card));
    // Hiding the badge is not enough: its text and tooltip must be emptied too, so that nothing of
    // the last container is left behind.
    EXPECT_TRUE(card.badge->text().isEmpty());
    EXPECT_TRUE(card.badge->toolTip().isEmpty());
}

TEST_F(CardTest, GroupRowAndBackToNone)
{
    card.setGroup(ClipCard::Group{"Interviews", QColor(51, 230, 64)});
    EXPECT_TRUE(card.line->isVisibleTo(&card));
    // The line takes its colour from the palette's Window role, so a change to another way of
    // painting it would break this check.
    EXPECT_EQ(card.line->palette().color(QPalette::Window), QColor(51, 230, 64));
    EXPECT_TRUE(card.groupIcon->isVisibleTo(&card));
    EXPECT_EQ(card.groupName->text(), "Interviews");
    EXPECT_EQ(card.groupButton->toolTip(), "Remove from Interviews");
    EXPECT_EQ(card.groupButton->accessibleName(), "Remove from Interviews");
    // Leaving a group also has to turn the button back from removing to adding.
    card.setGroup(std::nullopt);
    EXPECT_FALSE(card.line->isVisibleTo(&card));
    EXPECT_FALSE(card.groupIcon->isVisibleTo(&card));
    EXPECT_TRUE(card.groupName->text().isEmpty());
    EXPECT_EQ(card.groupButton->toolTip(), "Add to a Group");
}

TEST_F(CardTest, ClicksGoThroughTheClosures)
{
    std::vector<Qt::KeyboardModifiers> selects;
    std::vector<ClipCard*> infos, groups;
    card.onSelect = [&](Qt::KeyboardModifiers m) { selects.push_back(m); };
    card.onInfo = [&](ClipCard* c) { infos.push_back(c); };
    card.onGroupButton = [&](ClipCard* c) { groups.push_back(c); };
    card.show();
    // The point is near the middle of the 196 by 122 card, away from its buttons, so the click
    // reaches the card itself.
    QTest::mouseClick(&card, Qt::LeftButton, Qt::ShiftModifier, QPoint(100, 60));
    // An accessibility press takes the same path as a click, through onSelect, and arrives with no
    // modifiers.
    EXPECT_TRUE(card.accessibilityPerformPress());
    QTest::mouseClick(card.infoButton, Qt::LeftButton);
    QTest::mouseClick(card.groupButton, Qt::LeftButton);
    // Two selections from four actions also show that the clicks on the info and group buttons do
    // not select the card. The assertion stops the test before the indexing below if the count is
    // wrong.
    ASSERT_EQ(selects.size(), 2u);
    EXPECT_EQ(selects[0], Qt::ShiftModifier);
    EXPECT_EQ(selects[1], Qt::NoModifier);
    EXPECT_EQ(infos, std::vector<ClipCard*>{&card});
    EXPECT_EQ(groups, std::vector<ClipCard*>{&card});
}

TEST_F(CardTest, FilmIconWithAndWithoutASecondSymbol)
{
    const QImage plain = ClipCard::filmIcon(std::nullopt, 12);
    EXPECT_EQ(plain, platform::ui::symbolPixmap("film", 12, Qt::black).toImage());
    const QImage film = ClipCard::filmIcon(std::nullopt, 11);
    // The second symbol is made at 0.62 of the film symbol's size, here 6.82 for 11.
    const QImage plus = platform::ui::symbolPixmap("plus", 0.62 * 11, Qt::black).toImage();
    const QImage combined = ClipCard::filmIcon(QString("plus"), 11);
    // Three quarters of the second symbol's width is added to the film's, so the two overlap by a
    // quarter of the second symbol.
    EXPECT_EQ(combined.width(), int(std::lround(film.width() + 0.75 * plus.width())));
    EXPECT_EQ(combined.height(), film.height() + 1);
    // An unknown symbol name falls back to the film symbol alone, with no extra width or height.
    EXPECT_EQ(ClipCard::filmIcon(QString("no.such.symbol"), 11), film);
}

TEST_F(CardTest, BoxFramesARowOfCards)
{
    ClipContainerBox box("Compound Clip - Opening", 2);
    EXPECT_EQ(box.height(), 154);
    // Two cards of 196, one gap of 18 between them and 8 at either side make 426.
    EXPECT_EQ(box.width(), 196 * 2 + 18 + 16);
    EXPECT_EQ(box.accessibleName(), "Compound Clip - Opening");
    EXPECT_EQ(box.title->toolTip(), "Compound Clip - Opening");
}

} // namespace
