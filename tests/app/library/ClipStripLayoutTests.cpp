/*
 * Checks the clip strip from its arithmetic up to live widgets. Clips are first grouped into runs,
 * runs are given places along the strip, and cards and boxes get their rectangles from those
 * places; the first tests check that chain with plain numbers. The later ones fill a real strip
 * view through a callback that makes a card for an index, then compare the widgets with the same
 * arithmetic. The long strip tests that cards are made near the shown stretch and dropped
 * elsewhere, which relies on scrolling taking effect at once.
 */
#include <QApplication>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <set>

#include <gtest/gtest.h>

#include "app/library/ClipContainerBox.hpp"
#include "app/library/ClipStripLayout.hpp"
#include "app/library/ClipStripView.hpp"
#include "core/link/ClipGroup.hpp"
#include "platform/ui/Colors.hpp"
#include "tests/app/StripCards.hpp"
#include "tests/support/TestPictures.hpp"
#include "tests/support/WidgetApplication.hpp"

namespace {

using Kind = ClipContainer::Kind;

// Gives the clip a fresh random id, so two clips with the same name stay distinct.
ClipRecord clip(std::string name, std::optional<ClipContainer> container = std::nullopt)
{
    ClipRecord made;
    made.id = Uuid::random();
    made.name = std::move(name);
    made.container = std::move(container);
    return made;
}

ClipContainer compound(std::string name) { return {Kind::compound, std::move(name), std::nullopt}; }

ClipContainer multicam(std::string name, std::string angle)
{
    return {Kind::multicam, std::move(name), std::move(angle)};
}

TEST(ClipStripLayout, RunsOfContainers)
{
    struct Case {
        const char* what;
        std::vector<ClipRecord> clips;
        std::vector<StripRun> runs;
        int height;
    };
    // Neighbours share a run when both the kind and the name of their container match. Clips
    // without a container are not merged: two in a row give two runs of one. The same container
    // met again after a gap starts a new run. A single boxed run is enough to raise the height
    // from 127 to 154.
    const std::vector<Case> cases{
        {"no clips", {}, {}, 127},
        {"lone clips", {clip("A"), clip("B")}, {{0, 1, std::nullopt}, {1, 1, std::nullopt}}, 127},
        {"a container split by a lone clip",
         {clip("A", compound("Open")), clip("B", compound("Open")), clip("C"), clip("D", compound("Open"))},
         {{0, 2, "Compound Clip - Open"}, {2, 1, std::nullopt}, {3, 1, "Compound Clip - Open"}},
         154},
        {"angles share a box",
         {clip("A", multicam("Stage", "Cam 1")), clip("B", multicam("Stage", "Cam 2"))},
         {{0, 2, "Multicam Clip - Stage"}},
         154},
        {"kinds do not mix",
         {clip("A", compound("Stage")), clip("B", multicam("Stage", "Cam 1"))},
         {{0, 1, "Compound Clip - Stage"}, {1, 1, "Multicam Clip - Stage"}},
         154},
    };
    for (const Case& c : cases) {
        const auto runs = stripRuns(c.clips);
        EXPECT_EQ(runs, c.runs) << c.what;
        EXPECT_EQ(stripHeight(runs), c.height) << c.what;
    }
}

TEST(ClipStripLayout, PlacesOfRunsAndCards)
{
    // A lone card, a box of two, a lone card.
    const std::vector<StripRun> runs{{0, 1, std::nullopt}, {1, 2, "Compound Clip - Open"}, {3, 1, std::nullopt}};
    const StripPlaces places = stripPlaces(runs);
    // Runs are 18 apart. The lone card ends at 196, so the box starts at 214; the box is 426 wide
    // and ends at 640, so the last card starts at 658.
    EXPECT_EQ(places.runLeft, (std::vector<long long>{0, 214, 214 + 426 + 18}));
    EXPECT_EQ(places.width, 658 + 196);
    // A box takes the full height, while a lone run starts 27 down, level with the cards inside
    // the boxes.
    EXPECT_EQ(runRect(runs[1], 214, 154), QRect(214, 0, 426, 154));
    EXPECT_EQ(runRect(runs[0], 0, 154), QRect(0, 27, 196, 127));
    struct Card {
        std::size_t run;
        int index;
        QPoint at;
    };
    // In the box at 214 the first card is 8 in, at 222, and the next is 196 + 18 further, at 436.
    // The cards share a top of 27 whether boxed or not.
    for (const Card& c : {Card{0, 0, {0, 27}}, Card{1, 1, {222, 27}}, Card{1, 2, {436, 27}}, Card{2, 3, {658, 27}}})
        EXPECT_EQ(cardRect(runs[c.run], places.runLeft[c.run], c.index, 154), QRect(c.at, QSize(196, 122))) << c.index;
    // With no box in the strip the 27 above the cards goes away and they start at the top.
    EXPECT_EQ(cardRect(runs[0], 0, 0, 127), QRect(0, 0, 196, 122)) << "without boxes the strip is 127 high";

    // Both the stretch and the resulting run indices are half-open, so equal indices mean that no
    // run is met.
    struct Stretch {
        long long from, to;
        std::pair<std::size_t, std::size_t> runs;
    };
    // 200 to 214 lies in the gap before the box, giving {1, 1}. 195 to 215 touches the last column
    // of the first card and the first of the box, giving {0, 2}. 640 to 659 starts where the box
    // has ended and reaches one column of the last card, giving {2, 3}.
    for (const Stretch& c : {Stretch{0, 1, {0, 1}}, Stretch{200, 214, {1, 1}}, Stretch{195, 215, {0, 2}},
                             Stretch{640, 659, {2, 3}}, Stretch{-500, 0, {0, 0}}, Stretch{0, 100000, {0, 3}},
                             Stretch{854, 900, {3, 3}}})
        EXPECT_EQ(runsMeeting(runs, places, c.from, c.to), c.runs) << c.from << " to " << c.to;

    // The box holds clips 1 and 2, so both map to run 1. Indices before the first clip or past the
    // last have no run.
    for (const auto& [index, run] : std::vector<std::pair<int, std::optional<std::size_t>>>{
             {0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, std::nullopt}, {-1, std::nullopt}})
        EXPECT_EQ(runOf(runs, index), run) << index;
}

// As a base of the two strip fixtures it starts the application before their widget members are
// built.
struct AppFirst {
    AppFirst() { testing_support::widgetApplication(); }
};

// The card is made without a parent, and its title counts from 1 while the index counts from 0.
ClipCard* plainCard(const std::vector<ClipRecord>& clips, int index)
{
    auto* card = new ClipCard(QString::number(index + 1) + ". " + QString::fromStdString(clips[size_t(index)].name));
    card->setContainer(clips[size_t(index)].container);
    return card;
}

// Twelve clips, two groups, one compound clip in the middle.
struct Strip : AppFirst {
    std::vector<ClipRecord> clips;
    std::vector<ClipGroup> groups{{Uuid::random(), "Interviews", 0, {}, {}, {}, {}},
                                  {Uuid::random(), "B-Roll", 2, {}, {}, {}, {}}};
    // Declared after the clips and groups, so it is destroyed before them. Its callback reads both
    // through the captured fixture.
    ClipStripView strip;

    // Dresses the card by its index, so the picture shows a mix of states: clip 1 is selected, 2
    // and 3 are picked, and 0, 3, 6 and 9 are graded. Clip 3 is thus both picked and graded.
    ClipCard* make(int index)
    {
        ClipCard* card = plainCard(clips, index);
        const size_t i = size_t(index);
        card->setSelected(i == 1);
        card->setPicked(i == 2 || i == 3);
        card->setGraded(i % 3 == 0);
        for (const ClipGroup& group : groups)
            if (clips[i].group == group.id) {
                const Vec3 rgb = group.rgb();
                card->setGroup(ClipCard::Group{QString::fromStdString(group.name),
                                               platform::ui::calibratedRGB(rgb.x, rgb.y, rgb.z)});
            }
        const auto picture = testing_support::patchPicture(96, 54);
        QImage thumb(96, 54, QImage::Format_RGB32);
        for (int y = 0; y < 54; ++y)
            for (int x = 0; x < 96; ++x) {
                const float* px = picture.pixel(x, y);
                // Scales a float channel to a byte by truncation, so 0.5 becomes 127. Values
                // outside 0 to 1 are clamped, as they would otherwise spill into the neighbouring
                // channels when packed.
                auto channel = [](float v) { return std::clamp(int(v * 255), 0, 255); };
                thumb.setPixel(x, y, qRgb(channel(px[0]), channel(px[1]), channel(px[2])));
            }
        card->setThumbnail(thumb);
        return card;
    }

    Strip()
    {
        // Clips 4 to 6 share the compound clip. The first six alternate between the two groups, so
        // 4 and 5 are both boxed and grouped, and the last six have no group.
        for (int i = 0; i < 12; ++i) {
            ClipRecord made = clip("Shot " + std::to_string(i + 1),
                                   i >= 4 && i < 7 ? std::optional(compound("Opening")) : std::nullopt);
            if (i < 6)
                made.group = groups[i % 2 == 0 ? 0 : 1].id;
            clips.push_back(made);
        }
        strip.reset(stripRuns(clips), [this](int index) { return make(index); });
        strip.show();
        QApplication::processEvents();
    }
    std::vector<ClipCard*> cards() const { return testing_support::stripCards(strip); }
};

TEST(ClipStripLayout, CardsInClipOrderOnOneBottomLine)
{
    Strip s;
    const std::vector<ClipCard*> cards = s.cards();
    ASSERT_EQ(cards.size(), s.clips.size());
    EXPECT_EQ(s.strip.height(), 154);
    // Nine lone cards, one box of 640 and nine gaps of 18 add up to 2566.
    EXPECT_EQ(s.strip.width(), stripPlaces(stripRuns(s.clips)).width);
    for (size_t i = 0; i < cards.size(); ++i) {
        ASSERT_TRUE(cards[i]) << i;
        EXPECT_EQ(cards[i]->title->text().toStdString(), std::to_string(i + 1) + ". Shot " + std::to_string(i + 1));
        EXPECT_TRUE(cards[i]->isVisible()) << i;
        // Mapping the card's lower edge into the strip compares boxed and lone cards in one
        // coordinate system, although their parents may differ.
        EXPECT_EQ(cards[i]->mapTo(&s.strip, QPoint(0, cards[i]->height())).y(), 154 - ClipContainerBox::margin) << i;
    }
    // The compound clip's box frames its three cards: 8 in from its side, 27 below its top.
    ASSERT_EQ(s.strip.madeBoxes().size(), 1u);
    const ClipContainerBox* box = s.strip.madeBoxes().begin()->second;
    EXPECT_EQ(box->accessibleName(), "Compound Clip - Opening");
    EXPECT_EQ(cards[4]->mapTo(&s.strip, QPoint(0, 0)), box->mapTo(&s.strip, QPoint(8, 27)));
    // The lower right corner of the last boxed card is 8 in from the box's right side and at 27 +
    // 122 = 149, which leaves 5 below it.
    EXPECT_EQ(cards[6]->mapTo(&s.strip, QPoint(196, 122)), box->mapTo(&s.strip, QPoint(box->width() - 8, 149)));

    // Resetting to no runs must drop the existing cards and boxes, and the height falls back to
    // that of a strip without boxes.
    s.strip.reset({}, [&](int index) { return s.make(index); });
    EXPECT_TRUE(s.strip.madeCards().empty());
    EXPECT_TRUE(s.strip.madeBoxes().empty());
    EXPECT_EQ(s.strip.height(), 127);
}

TEST(ClipStripLayout, PictureOfTwelveClips)
{
    Strip s;
    QImage picture(s.strip.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(platform::ui::calibratedWhite(0.08));
    QPainter painter(&picture);
    // Drawing just the children leaves out the strip's own background, so the grey filled in above
    // remains wherever no card or box is painted.
    s.strip.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    // The painter has to finish before the image is saved and its pixels are read.
    painter.end();
    ASSERT_TRUE(picture.save(CLIP_STRIP_PICTURE));
    const std::vector<ClipCard*> cards = s.cards();
    // The box's grey shows above the boxed cards, the background above the lone ones.
    const QPoint boxTop = cards[4]->mapTo(&s.strip, QPoint(40, -10));
    const QPoint loneTop = cards[0]->mapTo(&s.strip, QPoint(40, -10));
    // Both points are 10 above a card's top, at height 17. That is inside the band of 27 which a
    // box fills and a lone card leaves empty.
    EXPECT_EQ(picture.pixel(boxTop), platform::ui::calibratedWhite(0.16).rgb());
    EXPECT_EQ(picture.pixel(loneTop), platform::ui::calibratedWhite(0.08).rgb());
    // The Interviews group line is drawn in its green.
    const QPoint line = cards[0]->line->mapTo(&s.strip, QPoint(50, 1));
    EXPECT_GT(picture.pixelColor(line).green(), 200);
}

// Twenty thousand clips, a compound run of four in every ten and one run of 5,000 in the middle,
// in a scroll view 1,000 wide.
struct LongStrip : AppFirst {
    std::vector<ClipRecord> clips;
    std::vector<StripRun> runs;
    // Records the index of each card the strip asks for, so a test can tell new cards from reused
    // ones.
    std::vector<int> asked;
    QScrollArea scroll;
    ClipStripView* strip = new ClipStripView;

    LongStrip()
    {
        // Within each ten outside the long run, the first four share a scene and the other six are
        // lone, giving seven runs. The scene number is part of the name, so scenes do not join up.
        for (int i = 0; i < 20000; ++i) {
            std::optional<ClipContainer> container;
            if (i >= 10000 && i < 15000)
                container = compound("Long");
            else if (i % 10 < 4)
                container = compound("Scene " + std::to_string(i / 10));
            clips.push_back(clip("Shot " + std::to_string(i + 1), container));
        }
        runs = stripRuns(clips);
        // The scroll area takes ownership of the strip, so the fixture must not delete it.
        scroll.setWidget(strip);
        // With resizing on, the scroll area would fit the strip to its viewport instead of leaving
        // it at its full length.
        scroll.setWidgetResizable(false);
        scroll.setFrameShape(QFrame::NoFrame);
        scroll.resize(1000, 170);
        scroll.show();
        strip->reset(runs, [this](int index) {
            asked.push_back(index);
            return plainCard(clips, index);
        });
    }

    // The strip's shown stretch.
    std::pair<int, int> shown() const { return {-strip->x(), -strip->x() + scroll.viewport()->width()}; }

    // Every card that meets the shown stretch is made, shown and in its place, and every card
    // widget of the strip is a made one, all of them within three widths of the shown stretch.
    void expectOnlyTheShownPartMade(const char* where) const
    {
        const auto [left, right] = shown();
        const StripPlaces places = stripPlaces(runs);
        const auto [first, last] = runsMeeting(runs, places, left, right);
        // Without this, an empty range would skip the loop below and the check would pass having
        // looked at no card.
        ASSERT_LT(first, last) << where;
        for (size_t run = first; run < last; ++run)
            for (int i = runs[run].first; i < runs[run].first + runs[run].count; ++i) {
                const QRect place = cardRect(runs[run], places.runLeft[run], i, strip->height());
                // QRect::right() is the last column inside the rectangle, hence "less than" on the
                // left and "at or after" on the right, where the shown stretch is half-open.
                if (place.right() < left || place.left() >= right)
                    continue;
                ClipCard* card = strip->card(i);
                ASSERT_TRUE(card) << where << ": card " << i;
                EXPECT_TRUE(card->isVisible()) << where << ": card " << i;
                EXPECT_EQ(card->geometry(), place) << where << ": card " << i;
                EXPECT_EQ(card->title->text().toStdString(), std::to_string(i + 1) + ". Shot " + std::to_string(i + 1));
            }
        // Gathers the cards the strip counts as made, to be matched against the visible card
        // widgets among its children.
        std::set<const ClipCard*> made;
        for (const auto& entry : strip->madeCards())
            made.insert(entry.second);
        const int width = right - left;
        for (const QObject* child : strip->children()) {
            const auto* card = dynamic_cast<const ClipCard*>(child);
            if (!card || !card->isVisible())
                continue; // dropped, deleted on the next turn of the event loop
            EXPECT_TRUE(made.count(card)) << where;
            // With a view 1000 wide, a card may lie up to about 3000 beyond either edge. This
            // bounds how far ahead the strip makes cards.
            EXPECT_GT(card->geometry().right(), left - 3 * width) << where;
            EXPECT_LT(card->geometry().left(), right + 3 * width) << where;
        }
    }
};

TEST(ClipStripLayout, ALongStripMakesOnlyTheCardsNearWhatItShows)
{
    LongStrip s;
    // The strip has its full length at once, so the scroll bar's range does not depend on how many
    // cards are made.
    EXPECT_EQ(s.strip->width(), stripPlaces(s.runs).width);
    EXPECT_EQ(s.strip->cardCount(), 20000);
    s.expectOnlyTheShownPartMade("at the start");
    EXPECT_FALSE(s.strip->card(19999));

    // Scrolled, the cards are there before anything is drawn or any event runs. The focus in a
    // dropped card goes with it, and does not pull the view back to another card.
    s.strip->card(2)->infoButton->setFocus();
    QScrollBar* bar = s.scroll.horizontalScrollBar();
    // Setting the value scrolls within the call, and the check that follows runs before any events
    // are processed. Cards made later from an event would fail it.
    bar->setValue(bar->maximum());
    s.expectOnlyTheShownPartMade("at the end");
    EXPECT_FALSE(s.strip->card(0)) << "the start's cards are dropped";
    // Lets the dropped cards be deleted, the focused one among them. Had the focus moved to
    // another card, the scroll area could have scrolled to it.
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), bar->maximum());

    // Within the long run its box is made, as long as the run and behind the cards.
    const StripPlaces places = stripPlaces(s.runs);
    const auto run = runOf(s.runs, 12500);
    ASSERT_TRUE(run);
    // Scrolling to this card's left edge puts it at the left of the view, deep inside the run of
    // 5000.
    const int inside = cardRect(s.runs[*run], places.runLeft[*run], 12500, s.strip->height()).left();
    bar->setValue(inside);
    EXPECT_EQ(bar->value(), inside);
    s.expectOnlyTheShownPartMade("inside the long run");
    ASSERT_TRUE(s.strip->madeBoxes().count(*run));
    const ClipContainerBox* box = s.strip->madeBoxes().at(*run);
    EXPECT_EQ(box->geometry(), runRect(s.runs[*run], places.runLeft[*run], s.strip->height()));
    // Siblings are stacked in the order of the child list, so an earlier child lies beneath a
    // later one. The cast is there because indexOf() takes a pointer to a non-const object.
    EXPECT_LT(s.strip->children().indexOf(const_cast<ClipContainerBox*>(box)),
              s.strip->children().indexOf(s.strip->card(12500)))
        << "the box lies under its cards";

    // A small scroll asks for no card that is made already.
    std::set<int> madeBefore;
    for (const auto& entry : s.strip->madeCards())
        madeBefore.insert(entry.first);
    // Clears the requests made so far, so that the loop below sees just those caused by scrolling
    // 3 further.
    s.asked.clear();
    bar->setValue(bar->value() + 3);
    for (int index : s.asked)
        EXPECT_FALSE(madeBefore.count(index)) << "card " << index << " made again";

    // A wider view makes the cards it now shows.
    s.scroll.resize(1800, 170);
    s.expectOnlyTheShownPartMade("wider");
}

} // namespace
