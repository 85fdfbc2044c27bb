// A user's session through the real main window: a timeline dropped at the first launch, graded,
// grouped and ungrouped, handed over again by the workflow extension, reopened after a restart and
// followed to Final Cut's playhead. Each step checks what the window shows.

#include <QPushButton>

#include "core/link/LinkNotifications.hpp"
#include "platform/notify/Notifications.hpp"
#include "tests/app/UserSession.hpp"

namespace {

using namespace user_session;

constexpr std::size_t kFirst = 0;
constexpr std::size_t kSecond = 1;

TEST_P(UserSession, ATimelineStaysWholeFromTheDropToTheRestart)
{
    if (sharesItsProcess()) {
        runAlone();
        return;
    }
    launch();

    // A first launch waits for a timeline in the welcome window; the drop is taken there.
    ASSERT_TRUE(app->welcomeWindow->isVisible());
    dropTimeline();
    ASSERT_TRUE(app->window->isVisible());
    EXPECT_EQ(app->window->windowTitle().toStdString(), std::string("Quorin Pro — ") + kTimelineName);
    EXPECT_TRUE(waitForPlayer(kFirst)) << "the first clip's picture, not the demonstration's";
    EXPECT_TRUE(waitForCards()) << "every card with its clip's thumbnail";
    EXPECT_EQ(flowCardTips(), flowTipsOf(kFirst));
    EXPECT_EQ(app->primariesPanel->top("Saturation")->number(), 50.0);

    // Grading the first clip in the Primaries panel.
    typeInto(app->primariesPanel->top("Saturation"), "55.5");
    typeInto(app->primariesPanel->fields()[0][0], "-0.05");
    const ResolvePrimaries graded = primariesOf(kFirst);
    ASSERT_EQ(graded.saturation, 55.5);
    ASSERT_NE(graded.lift, ResolvePrimaries().lift);
    EXPECT_EQ(flowCardTips(), flowTipsOf(kFirst)) << "the new flow's card";

    // A group made from the first card and undone: the strip is rebuilt while shown, both times.
    QTest::mouseClick(app->clipStrip->card(kFirst)->groupButton, Qt::LeftButton);
    chooseMenuItem("New Group…");
    QDialog* newGroup = sheet("newGroupSheet");
    ASSERT_TRUE(newGroup);
    for (QPushButton* button : newGroup->findChildren<QPushButton*>())
        if (button->text() == "Create")
            QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(app->project.groups && app->project.groups->size() == 1u);
    EXPECT_TRUE(waitForCards());
    EXPECT_TRUE(app->clipStrip->card(kFirst)->group());
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(!app->project.groups || app->project.groups->empty()) << "one undo takes the group away";
    EXPECT_TRUE(waitForCards());
    EXPECT_FALSE(app->clipStrip->card(kFirst)->group());

    // The workflow extension hands the same timeline over to the running application: the grade
    // carries over, and undo reaches nothing from before.
    sendImportURL();
    EXPECT_TRUE(waitForPlayer(kFirst));
    EXPECT_TRUE(waitForCards());
    EXPECT_EQ(primariesOf(kFirst), graded);
    EXPECT_EQ(flowCardTips(), flowTipsOf(kFirst));
    EXPECT_EQ(app->primariesPanel->top("Saturation")->number(), 55.5);
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(primariesOf(kFirst), graded) << "undo has nothing to undo after a replacement";
    EXPECT_FALSE(app->dirty());

    // The next launch reopens the timeline with its grade in the panels; one field's edit changes
    // that field alone.
    restart();
    ASSERT_TRUE(app->window->isVisible());
    EXPECT_EQ(app->project.timelineName, kTimelineName);
    EXPECT_TRUE(waitForPlayer(kFirst));
    EXPECT_TRUE(waitForCards());
    EXPECT_EQ(flowCardTips(), flowTipsOf(kFirst));
    EXPECT_EQ(app->primariesPanel->top("Saturation")->number(), 55.5);
    EXPECT_EQ(app->primariesPanel->fields()[0][0]->number(), -0.05);
    typeInto(app->primariesPanel->top("Contrast"), "1.2");
    ResolvePrimaries contrasted = graded;
    contrasted.contrast = 1.2;
    EXPECT_EQ(primariesOf(kFirst), contrasted);

    // Final Cut's playhead moves into the second clip: it is shown, and the next edit is its own.
    platform::notify::post(FinalCutLink::playheadChanged, "3");
    EXPECT_TRUE(waitForPlayer(kSecond));
    EXPECT_EQ(flowCardTips(), flowTipsOf(kSecond));
    // A move within the shown clip reads its frame again there once the playhead rests.
    platform::notify::post(FinalCutLink::playheadChanged, "3.5");
    EXPECT_TRUE(waitUntil([&] { return std::abs(app->scrubber->doubleValue() - 1.5) < 0.05; }, kPatience));
    EXPECT_TRUE(waitForPlayer(kSecond));
    typeInto(app->primariesPanel->top("Saturation"), "40");
    EXPECT_EQ(primariesOf(kSecond).saturation, 40.0);
    EXPECT_EQ(primariesOf(kFirst), contrasted);
}

INSTANTIATE_TEST_SUITE_P(Backends, UserSession, testing_support::allBackends(), testing_support::backendName);

} // namespace
