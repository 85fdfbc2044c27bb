// The controller's clip strip and clip selection: cards after launch and after adopting a
// timeline, Ctrl and Shift clicks on cards, and a first selection converting a grade to flows.

#include <QScrollBar>
#include <QThreadPool>
#include <filesystem>

#include <gtest/gtest.h>

#include "app/library/ClipCard.hpp"
#include "app/library/GradeMark.hpp"
#include "app/shell/App.hpp"
#include "app/timeline/ProjectStore.hpp"
#include "tests/app/StripCards.hpp"
#include "tests/support/EventLoopWait.hpp"
#include "tests/support/GradeBuilders.hpp"
#include "tests/support/TestMedia.hpp"
#include "tests/support/WidgetApplication.hpp"

namespace {

using namespace testing_support;
using builders::withExposure;

ClipRecord clip(const std::string& name, std::optional<ClipContainer> container = std::nullopt)
{
    ClipRecord record;
    record.id = Uuid::random();
    record.name = name;
    record.path = testClip(TestClip::h264).string();
    record.seconds = 1.0;
    record.container = std::move(container);
    return record;
}

std::vector<std::string> titles(AppDelegate& app)
{
    std::vector<std::string> texts;
    for (ClipCard* card : stripCards(*app.clipStrip))
        texts.push_back(card->title->text().toStdString());
    return texts;
}

struct AppClipStripTest : testing::Test {
    void SetUp() override { widgetApplication(); }
};

TEST_F(AppClipStripTest, TheStripShowsOneCardPerClipAfterLaunchAndAfterAdoptingATimeline)
{
    // The timeline a previous run adopted would be reopened at launch.
    std::filesystem::remove_all(ProjectStore::folder());
    AppDelegate app;
    app.project.clips = {clip("Opening"), clip("Street")};
    app.project.selected = app.project.clips[1].id;
    app.applicationDidFinishLaunching();
    EXPECT_EQ(titles(app), (std::vector<std::string>{"1. Opening", "2. Street"}));
    ASSERT_EQ(stripCards(*app.clipStrip).size(), 2u);
    // The launch selects the project's first clip.
    EXPECT_TRUE(app.clipStrip->card(0)->isSelected());
    EXPECT_FALSE(app.clipStrip->card(1)->isSelected());
    EXPECT_EQ(app.clipStrip->height(), 127);

    const ClipContainer compound{ClipContainer::Kind::compound, "Intro", std::nullopt};
    FinalCutTimeline::Timeline timeline;
    timeline.name = "Strip Edit";
    timeline.clips = {clip("A", compound), clip("B", compound), clip("C"), clip("D", compound)};
    for (size_t i = 0; i < timeline.clips.size(); ++i)
        timeline.clips[i].timelineStart = double(i);
    app.useTimeline(timeline);
    EXPECT_EQ(titles(app), (std::vector<std::string>{"1. A", "2. B", "3. C", "4. D"}));
    EXPECT_TRUE(app.clipStrip->card(0)->isSelected());
    EXPECT_EQ(app.clipStrip->height(), 154) << "container boxes add their header";
    ASSERT_TRUE(app.clipScroll);
    EXPECT_EQ(app.clipScroll->height(), 162);
}

TEST_F(AppClipStripTest, CtrlAndShiftClicksPickAndAPlainClickSelects)
{
    AppDelegate app;
    app.makeMainWindow();
    app.project.clips.clear();
    for (const char* name : {"0", "1", "2", "3", "4", "5"})
        app.project.clips.push_back(clip(name));
    app.project.selected = app.project.clips[2].id;
    app.rebuildStrip();
    const auto picked = [&] {
        std::vector<int> indices;
        const std::vector<ClipCard*> cards = stripCards(*app.clipStrip);
        for (int k = 0; k < int(cards.size()); ++k)
            if (cards[size_t(k)]->isPicked())
                indices.push_back(k);
        return indices;
    };

    app.clipStrip->card(5)->onSelect(Qt::ShiftModifier);
    EXPECT_EQ(picked(), (std::vector<int>{3, 4, 5}));
    app.clipStrip->card(0)->onSelect(Qt::ShiftModifier);
    EXPECT_EQ(picked(), (std::vector<int>{0, 1}));
    app.clipStrip->card(1)->onSelect(Qt::ControlModifier);
    EXPECT_EQ(picked(), (std::vector<int>{0}));
    app.clipStrip->card(4)->onSelect(Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(app.chosenClips(), (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(app.current(), 2) << "picking leaves the current clip";

    app.clipStrip->card(2)->onSelect(Qt::ControlModifier);
    EXPECT_TRUE(picked().empty()) << "Ctrl on the current clip acts as a plain click";
    app.clipStrip->card(4)->onSelect(Qt::ShiftModifier);
    app.clipStrip->card(1)->onSelect(Qt::NoModifier);
    EXPECT_TRUE(picked().empty());
    EXPECT_EQ(app.current(), 1);
    EXPECT_TRUE(app.clipStrip->card(1)->isSelected());
    EXPECT_FALSE(app.clipStrip->card(2)->isSelected());
    EXPECT_TRUE(app.pickedHere);
    ASSERT_TRUE(waitUntil([&] { return !app.frameLoading; }, 60000));
}

TEST_F(AppClipStripTest, SelectingAClipWithoutFlowsConvertsItsGradeAndLoadsItsSource)
{
    AppDelegate app;
    app.makeMainWindow();
    app.project.clips = {clip("Neutral"), clip("Graded")};
    app.project.clips[1].grade = withExposure(0.5);
    app.project.selected = app.project.clips[0].id;
    app.rebuildStrip();

    app.selectedFlow = 2;
    app.select(app.project.clips[1].id);
    const Grade& converted = app.project.clips[1].grade;
    ASSERT_TRUE(converted.flows);
    ASSERT_EQ(converted.flows->size(), 3u);
    EXPECT_EQ((*converted.flows)[1].name, "Corrections");
    EXPECT_EQ((*converted.flows)[1].settings, withExposure(0.5));
    EXPECT_EQ(app.selectedFlow, 0) << "another clip starts at its first flow";
    EXPECT_TRUE(app.clipStrip->card(1)->isSelected());
    ASSERT_TRUE(waitUntil([&] { return !app.frameLoading; }, 60000));
    EXPECT_EQ(app.sourceID, app.project.clips[1].id);
    ASSERT_TRUE(app.source);

    app.selectedFlow = 1;
    app.select(app.project.clips[1].id);
    EXPECT_EQ(app.selectedFlow, 1) << "the same clip keeps its flow";
    EXPECT_EQ(app.project.clips[1].grade.flows->size(), 3u) << "a grade with flows is not converted again";

    app.clipStrip->card(0)->onSelect(Qt::NoModifier);
    const Grade& neutral = app.project.clips[0].grade;
    ASSERT_TRUE(neutral.flows);
    ASSERT_EQ(neutral.flows->size(), 2u);
    EXPECT_EQ((*neutral.flows)[0].name, "CST IN");
    EXPECT_EQ((*neutral.flows)[1].name, "CST OUT");
    EXPECT_EQ(neutral.workingSpace, WorkingSpace::davinci);
}

} // namespace

namespace {

// The selected clip's card shows its picture once the first render brings it, without waiting for
// the strip to be rebuilt.
TEST_F(AppClipStripTest, TheSelectedCardShowsItsThumbnailOnceRendered)
{
    std::filesystem::remove_all(ProjectStore::folder());
    AppDelegate app;
    app.project.clips = {clip("Opening"), clip("Street")};
    app.applicationDidFinishLaunching();
    ASSERT_EQ(stripCards(*app.clipStrip).size(), 2u);
    EXPECT_TRUE(waitUntil([&] {
        const std::vector<ClipCard*> cards = stripCards(*app.clipStrip);
        return cards.size() == 2 && cards[0]->thumbnail().has_value();
    }));
}

} // namespace

namespace {

// Cards, boxed or alone, are laid out the moment the strip is rebuilt, with the window shown as
// well as hidden.
TEST_F(AppClipStripTest, ARebuildWhileTheWindowIsShownLaysOutEveryCard)
{
    AppDelegate app;
    app.makeMainWindow();
    const ClipContainer compound{ClipContainer::Kind::compound, "Intro", std::nullopt};
    app.project.clips = {clip("Opening", compound), clip("Street", compound), clip("Close")};
    for (const bool shown : {false, true}) {
        app.window->setVisible(shown);
        app.rebuildStrip();
        const std::vector<ClipCard*> cards = stripCards(*app.clipStrip);
        ASSERT_EQ(cards.size(), 3u);
        const int right = cards.back()->mapTo(app.clipStrip.get(), cards.back()->rect().bottomRight()).x();
        EXPECT_GE(app.clipStrip->width(), right + 1) << "the strip holds its cards; shown: " << shown;
        for (ClipCard* card : cards)
            EXPECT_EQ(card->isVisible(), shown);
    }
}

// A chart's card shows its graded picture at once; a clip of media shows the film until the
// thumbnail job brings its picture.
TEST_F(AppClipStripTest, CardsShowTheirChartAtOnceAndTheFilmUntilTheirThumbnail)
{
    AppDelegate app;
    app.makeMainWindow();
    app.project = Project::demonstration();
    app.project.clips.push_back(clip("Street"));
    app.thumbnails.clear();
    app.rebuildStrip();
    std::vector<ClipCard*> cards = stripCards(*app.clipStrip);
    ASSERT_EQ(cards.size(), 3u);
    for (int chart : {0, 1}) {
        ASSERT_TRUE(cards[size_t(chart)]->thumbnail()) << chart;
        EXPECT_EQ(cards[size_t(chart)]->picture->accessibleName(), "");
    }
    EXPECT_FALSE(cards[2]->thumbnail());
    EXPECT_EQ(cards[2]->picture->accessibleName(), "Local Media");

    app.loadThumbnails();
    ASSERT_TRUE(waitUntil([&] { return cards[2]->thumbnail().has_value(); }, 60000));
    EXPECT_EQ(cards[2]->picture->accessibleName(), "");
    EXPECT_EQ(app.thumbnails.count(app.project.clips[2].id), 1u);
}

} // namespace

namespace {

// The thumbnail job reads the process's tables on a pool thread: the controller does not end
// before it, so nothing of it runs on while the process exits.
TEST_F(AppClipStripTest, TheControllerEndsAfterTheThumbnailItIsMaking)
{
    auto app = std::make_unique<AppDelegate>();
    app->makeMainWindow();
    app->project.clips = {clip("Opening"), clip("Street")};
    app->rebuildStrip();
    app->loadThumbnails();
    ASSERT_GT(QThreadPool::globalInstance()->activeThreadCount(), 0) << "a thumbnail is being made";
    app.reset();
    EXPECT_EQ(QThreadPool::globalInstance()->activeThreadCount(), 0);
}

} // namespace

namespace {

// A long timeline in the shown window: the strip makes the cards it shows, and a card made when it
// is scrolled to shows what one made with the strip would: its title, selection, picks and mark.
TEST_F(AppClipStripTest, CardsOfALongTimelineMadeWhenScrolledToShowTheirClipsState)
{
    AppDelegate app;
    app.makeMainWindow();
    app.window->resize(1600, 900);
    app.window->show();
    FinalCutTimeline::Timeline timeline;
    timeline.name = "Long Strip";
    for (int i = 0; i < 3000; ++i) {
        timeline.clips.push_back(clip("Shot " + std::to_string(i + 1)));
        timeline.clips.back().path = std::nullopt; // no thumbnails to make
        timeline.clips.back().timelineStart = double(i);
    }
    app.useTimeline(timeline);
    QScrollBar* bar = app.clipScroll->horizontalScrollBar();
    ASSERT_TRUE(app.clipStrip->card(0));
    EXPECT_FALSE(app.clipStrip->card(2999)) << "far cards are not made";

    // Shift on the last card picks everything before it; the far cards are made picked.
    bar->setValue(bar->maximum());
    ClipCard* last = app.clipStrip->card(2999);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->title->text(), "3000. Shot 3000");
    EXPECT_TRUE(last->isVisible());
    EXPECT_FALSE(last->isSelected());
    last->onSelect(Qt::ShiftModifier);
    EXPECT_EQ(app.chosenClips().size(), 3000u);
    EXPECT_TRUE(last->isPicked());
    bar->setValue(bar->maximum() / 2);
    const auto middle = app.clipStrip->madeCards().begin();
    ASSERT_NE(middle, app.clipStrip->madeCards().end());
    EXPECT_GT(middle->first, 0);
    EXPECT_TRUE(middle->second->isPicked()) << middle->first;

    // A plain click selects a middle clip; back at the start, the first card is no longer selected.
    middle->second->onSelect(Qt::NoModifier);
    const int chosen = middle->first;
    EXPECT_EQ(app.current(), chosen);
    bar->setValue(0);
    ASSERT_TRUE(app.clipStrip->card(0));
    EXPECT_FALSE(app.clipStrip->card(0)->isSelected());
    EXPECT_FALSE(app.clipStrip->card(0)->isPicked());
    bar->setValue(bar->maximum() / 2);
    ASSERT_TRUE(app.clipStrip->card(chosen));
    EXPECT_TRUE(app.clipStrip->card(chosen)->isSelected());
    EXPECT_EQ(app.clipStrip->card(chosen)->isGraded(), hasGrade(app.project.clips[size_t(chosen)].grade));
    ASSERT_TRUE(waitUntil([&] { return !app.frameLoading; }, 60000));
}

} // namespace
