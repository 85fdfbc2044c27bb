// The panel controller against a timeline of the test's own: what it posts, what moves it asks
// of the timeline, and how it lays out its views.
#include <QLabel>
#include <QPushButton>
#include <QSvgWidget>
#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/link/LinkNotifications.hpp"
#include "extension/MirandelDropView.hpp"
#include "extension/MirandelExtensionViewController.hpp"
#include "tests/extension/ExtensionTestSupport.hpp"
#include "tests/support/TempDir.hpp"

using extension::MirandelExtensionViewController;
using extension_tests::Recorder;
using extension_tests::roundTrip;
using platform::proext::FCPXSequence;
using platform::proext::FCPXTimelineObserver;
using platform::proext::MediaTime;
using testing_support::waitUntil;

namespace {

// Holds what the test sets and records what the panel asks for. A requested move is stored in
// moves and reported as done, but the playhead stays put and no observer is told, so tests change
// the playhead and call the observers themselves.
class FakeTimeline final : public platform::proext::FCPXTimeline {
public:
    std::optional<FCPXSequence> sequence;
    MediaTime playhead;
    std::vector<MediaTime> moves;
    // Pointers are borrowed and kept without a check for duplicates, so the count reveals a panel
    // that registers twice.
    std::vector<FCPXTimelineObserver*> observers;

    std::optional<FCPXSequence> activeSequence() const override { return sequence; }
    MediaTime playheadTime() const override { return playhead; }
    bool movePlayheadTo(const MediaTime& time) override
    {
        moves.push_back(time);
        return true;
    }
    void addTimelineObserver(FCPXTimelineObserver* observer) override { observers.push_back(observer); }
    void removeTimelineObserver(FCPXTimelineObserver* observer) override { std::erase(observers, observer); }
};

class FakeHost final : public platform::proext::ProExtensionHost, public platform::proext::FCPXHost {
public:
    FakeHost(FakeTimeline& timeline, bool videoEditor) : m_timeline(timeline), m_videoEditor(videoEditor) { }
    // A null result is how the panel learns that its host is not a video editor.
    platform::proext::FCPXHost* asFCPXHost() override { return m_videoEditor ? this : nullptr; }
    platform::proext::FCPXTimeline* timeline() override { return &m_timeline; }

private:
    FakeTimeline& m_timeline;
    bool m_videoEditor;
};

// Starts at 3600 s, has frames of 1/25 s and lasts 60 s. The start is not zero, so a mix-up of
// sequence time and timeline time shows in the results.
const FCPXSequence kReel{"Reel 25", {3600, 1}, {1, 25}, {60, 1}};

// The application has to exist before the panel makes a widget. The members are destroyed in
// reverse order, so the controller goes first, while the host and the timeline it unregisters from
// are still there.
struct PanelTest : ::testing::Test {
    PanelTest() { extension_tests::widgetApplication(); }

    // Shows the panel; the timeline holds `sequence`, its playhead at the sequence's start.
    QWidget& open(std::optional<FCPXSequence> sequence, bool videoEditor = true)
    {
        timeline.sequence = std::move(sequence);
        if (timeline.sequence)
            timeline.playhead = timeline.sequence->startTime;
        // This destroys the host of an earlier open. A test that opens the panel again must reset
        // the controller first, or the old one would outlive the host it was given.
        host.emplace(timeline, videoEditor);
        controller = std::make_unique<MirandelExtensionViewController>(&*host);
        QWidget* const view = controller->view();
        view->show();
        // What the panel posted on opening has arrived.
        EXPECT_TRUE(roundTrip());
        return *view;
    }

    // The name must be that of a QLabel in the current view, as the result of findChild is used
    // without a check.
    QString label(const char* name) const { return controller->view()->findChild<QLabel*>(name)->text(); }

    FakeTimeline timeline;
    std::optional<FakeHost> host;
    std::unique_ptr<MirandelExtensionViewController> controller;
};

} // namespace

TEST_F(PanelTest, ASeekMovesThePlayheadToTheStartPlusTheTimeAtTheFrameTimescale)
{
    // The start of 3600 s plus 12.48 s is 3612.48 s, which is 90312 units of 1/25 s.
    open(kReel);
    platform::notify::post(FinalCutLink::seekRequested, "12.48");
    ASSERT_TRUE(waitUntil([&] { return !timeline.moves.empty(); }));
    EXPECT_EQ(timeline.moves, std::vector<MediaTime>{(MediaTime{90312, 25})});
}

TEST_F(PanelTest, ASequenceWithoutAFrameTimescaleSeeksAtSixHundred)
{
    // A frame duration of 0/0 offers no timescale, so 600 is used: (10 + 1.5) * 600 = 6900.
    open(FCPXSequence{"Odd", {10, 1}, {0, 0}, {60, 1}});
    platform::notify::post(FinalCutLink::seekRequested, "1.5");
    ASSERT_TRUE(waitUntil([&] { return !timeline.moves.empty(); }));
    EXPECT_EQ(timeline.moves, std::vector<MediaTime>{(MediaTime{6900, 600})});
}

TEST_F(PanelTest, ASeekReadsTheNumberTheTextStartsWithAndRefusesWhatIsNotFinite)
{
    open(kReel);
    // Text without a leading number counts as 0 and seeks to the start, 3600 * 25 = 90000. "5,5"
    // is read up to the comma, giving 3605 * 25 = 90125. "1e400" overflows to infinity and is
    // refused. A negative time is not clamped: -1 gives 3599 * 25 = 89975.
    const std::pair<const char*, std::optional<MediaTime>> seeks[] = {
        {"nan", std::nullopt},         {"inf", std::nullopt},          {"-inf", std::nullopt},
        {"1e400", std::nullopt},       {"abc", MediaTime{90000, 25}},  {"", MediaTime{90000, 25}},
        {" 4", MediaTime{90100, 25}},  {"12.48abc", MediaTime{90312, 25}}, {"5,5", MediaTime{90125, 25}},
        {"-1", MediaTime{89975, 25}},  {"2", MediaTime{90050, 25}},
    };
    std::vector<MediaTime> expected;
    for (const auto& [text, move] : seeks) {
        platform::notify::post(FinalCutLink::seekRequested, text);
        // A refused text adds nothing to the expected list. The last text has a move, so the wait
        // below cannot end before it was handled.
        if (move)
            expected.push_back(*move);
    }
    // Seeks are handled in order: once the last one has moved the playhead, all were seen.
    ASSERT_TRUE(waitUntil([&] { return timeline.moves.size() >= expected.size(); }));
    // Gives a surplus move time to arrive before the exact comparison.
    ASSERT_TRUE(roundTrip());
    EXPECT_EQ(timeline.moves, expected);
}

TEST_F(PanelTest, WithoutASequenceOrAVideoEditorSeeksAndPlayheadsAreIgnored)
{
    // The first pass has a video editor with no sequence, the second a sequence in a host that is
    // no video editor.
    for (const bool videoEditor : {true, false}) {
        // Made before the panel opens, so a playhead posted on opening would be caught too.
        Recorder playheads(FinalCutLink::playheadChanged);
        open(videoEditor ? std::nullopt : std::optional(kReel), videoEditor);
        EXPECT_EQ(label("project"), "No project open");
        platform::notify::post(FinalCutLink::seekRequested, "5");
        platform::notify::post(FinalCutLink::playheadRequested, "");
        ASSERT_TRUE(roundTrip());
        waitUntil([] { return false; }, 100); // lets queued work run
        EXPECT_TRUE(timeline.moves.empty()) << videoEditor;
        EXPECT_TRUE(playheads.objects.empty()) << videoEditor;
        // With a video editor the panel observes the timeline even when no sequence is open, so it
        // can learn of one later.
        EXPECT_EQ(timeline.observers.size(), videoEditor ? 1u : 0u);
        controller.reset();
    }
}

TEST_F(PanelTest, ThePlayheadIsPostedAsSecondsFromTheSequenceStart)
{
    Recorder playheads(FinalCutLink::playheadChanged);
    open(kReel);
    // 3610 s less the start of 3600 s is the 10 s expected below.
    timeline.playhead = MediaTime{3610, 1};
    for (FCPXTimelineObserver* const observer : timeline.observers)
        observer->playheadTimeChanged();
    ASSERT_TRUE(waitUntil([&] { return playheads.objects.size() == 2; }));
    // The first is the start, posted when the panel connected to the timeline.
    EXPECT_EQ(playheads.objects, (std::vector<std::string>{"0.000000", "10.000000"}));
}

TEST_F(PanelTest, APlayheadRequestIsAnsweredWithThePlayhead)
{
    open(kReel);
    // That is 90312 / 25 = 3612.48 s, or 12.48 s after the start.
    timeline.playhead = MediaTime{3600 * 25 + 312, 25};
    // Made after opening, whose own playhead post has been delivered by then, so only the answer
    // to the request is recorded.
    Recorder playheads(FinalCutLink::playheadChanged);
    platform::notify::post(FinalCutLink::playheadRequested, "");
    ASSERT_TRUE(waitUntil([&] { return !playheads.objects.empty(); }));
    EXPECT_EQ(playheads.objects, std::vector<std::string>{"12.480000"});
}

TEST_F(PanelTest, APlayheadThatIsNotATimePostsNothing)
{
    open(kReel);
    Recorder playheads(FinalCutLink::playheadChanged);
    // A default MediaTime is not a usable time, so there are no seconds to post.
    timeline.playhead = MediaTime{};
    controller->playheadTimeChanged();
    ASSERT_TRUE(roundTrip());
    EXPECT_TRUE(playheads.objects.empty());
}

TEST_F(PanelTest, AnEditOfTheLengthIsReportedWithTheSequenceName)
{
    // Without a sequence the edit is still reported, with an empty name and the same status text.
    for (const std::optional<FCPXSequence>& sequence : {std::optional(kReel), std::optional<FCPXSequence>()}) {
        Recorder edits(FinalCutLink::timelineEdited);
        open(sequence);
        controller->sequenceTimeRangeChanged();
        ASSERT_TRUE(waitUntil([&] { return !edits.objects.empty(); }));
        EXPECT_EQ(edits.objects, std::vector<std::string>{sequence ? "Reel 25" : ""});
        EXPECT_EQ(label("status"),
                  "The timeline changed length. Drag the project again so Quorin Pro knows the new edit.");
        controller.reset();
    }
}

TEST_F(PanelTest, TheActiveSequenceNamesTheProject)
{
    open(kReel);
    EXPECT_EQ(label("project"), "Reel 25");
    timeline.sequence.reset();
    // The label changes within this call, so no wait is needed.
    controller->activeSequenceChanged();
    EXPECT_EQ(label("project"), "No project open");
}

TEST_F(PanelTest, DeletingThePanelStopsObservingTimelineAndNotifications)
{
    open(kReel);
    ASSERT_EQ(timeline.observers.size(), 1u);
    // No events are processed between this post and the reset, so the seek is still on its way
    // when the panel goes and must not reach it.
    platform::notify::post(FinalCutLink::seekRequested, "1");
    controller.reset();
    EXPECT_TRUE(timeline.observers.empty());
    platform::notify::post(FinalCutLink::seekRequested, "2");
    // After the round trip both seeks have been delivered to this process, and the wait lets
    // queued calls run; only then does an empty list prove anything.
    ASSERT_TRUE(roundTrip());
    waitUntil([] { return false; }, 100);
    EXPECT_TRUE(timeline.moves.empty());
}

TEST_F(PanelTest, AViewDeletedByTheHostIsMadeAgainAndConnectedOnce)
{
    open(kReel);
    // The host may delete the view while the controller lives on. The controller must then forget
    // its labels, and the next call to view() builds new ones.
    delete controller->view();
    controller->sequenceTimeRangeChanged(); // its labels went with it
    controller->activeSequenceChanged();
    QWidget* const again = controller->view();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->findChild<QLabel*>("project")->text(), "Reel 25");
    EXPECT_EQ(timeline.observers.size(), 1u);
    platform::notify::post(FinalCutLink::seekRequested, "1");
    ASSERT_TRUE(waitUntil([&] { return !timeline.moves.empty(); }));
    ASSERT_TRUE(roundTrip());
    waitUntil([] { return false; }, 100);
    // A second move here would mean that the rebuilt view subscribed to the seeks again.
    EXPECT_EQ(timeline.moves.size(), 1u);
}

namespace {

// The views stacked as the panel's layout puts them: each below the one before, at the margins.
void expectStack(QWidget& view)
{
    // QRect::bottom() and right() name the last pixel inside, hence the + 1 before each gap. The
    // width of 338 is 370 less two margins of 16, and 185 is the middle of 370.
    QWidget* const logo = view.findChild<QWidget*>("logo");
    QWidget* const project = view.findChild<QWidget*>("project");
    QWidget* const drop = view.findChild<extension::MirandelDropView*>("dropView");
    QWidget* const button = view.findChild<QPushButton*>("openButton");
    QWidget* const status = view.findChild<QWidget*>("status");
    // A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_TRUE(logo && project && drop && button && status);
    EXPECT_EQ(view.size(), QSize(370, 400));
    EXPECT_EQ(logo->geometry().topLeft(), QPoint(16, 16));
    EXPECT_EQ(project->y(), logo->geometry().bottom() + 1 + 4);
    EXPECT_EQ(project->x(), 16);
    EXPECT_LE(project->geometry().right() + 1, 370 - 16);
    EXPECT_EQ(drop->geometry(), QRect(16, project->geometry().bottom() + 1 + 14, 338, 150));
    EXPECT_EQ(button->y(), drop->geometry().bottom() + 1 + 14);
    // The button's width follows its text, so its centre may be a pixel off through integer
    // rounding.
    EXPECT_NEAR(button->geometry().center().x(), 185, 1);
    EXPECT_EQ(static_cast<QPushButton*>(button)->text(), "Open Quorin Pro");
    EXPECT_EQ(status->y(), button->geometry().bottom() + 1 + 14);
    EXPECT_EQ(status->x(), 16);
    EXPECT_EQ(status->width(), 338);
}

} // namespace

TEST_F(PanelTest, WithoutALogoImageTheProductNameStandsInItsPlace)
{
    const testing_support::TempDir resources;
    const testing_support::ScopedEnv env("QUORIN_RESOURCES", resources.path().string());
    // Covers a missing file and an SVG that states no size. The cast gives both list elements the
    // same type, which the braced list needs.
    for (const char* logo : {static_cast<const char*>(nullptr), "<svg xmlns=\"http://www.w3.org/2000/svg\"/>"}) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the panel opens.
        if (logo)
            std::ofstream(resources / "Logo.svg") << logo;
        QWidget& view = open(kReel);
        auto* const name = view.findChild<QLabel*>("logo");
        ASSERT_NE(name, nullptr) << (logo ? logo : "no file");
        EXPECT_EQ(name->text(), "QUORIN PRO");
        EXPECT_EQ(name->font().pixelSize(), 17);
        EXPECT_EQ(name->palette().color(QPalette::WindowText), QColor::fromRgbF(0.35, 0.85, 0.75));
        expectStack(view);
        controller.reset();
    }
}

TEST_F(PanelTest, TheLogoImageIsTwentyHighAtItsOwnProportions)
{
    const testing_support::TempDir resources;
    const testing_support::ScopedEnv env("QUORIN_RESOURCES", resources.path().string());
    std::ofstream(resources / "Logo.svg") << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"60\" height=\"15\">"
                                             "<rect width=\"60\" height=\"15\" fill=\"#5ad9bf\"/></svg>";
    // The image is 60 by 15, or 4 to 1, so a height of 20 makes it 80 wide.
    QWidget& view = open(kReel);
    auto* const image = view.findChild<QSvgWidget*>("logo");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), QSize(80, 20));
    EXPECT_EQ(image->accessibleName(), "Quorin Pro");
    expectStack(view);
}
