// Linked effects: registration from states, re-delivery, the grade notification, the poll of the
// link files' dates, and what the effects store.

#include <fstream>

#include <gtest/gtest.h>

#include "core/link/LinkFolder.hpp"
#include "core/link/LinkNotifications.hpp"
#include "platform/notify/Notifications.hpp"
#include "plugin/LinkedEffects.hpp"
#include "plugin/MirandelBridge.hpp"
#include "plugin/MirandelTimelinePlugIn.hpp"
#include "tests/plugin/ServiceTestSupport.hpp"
#include "tests/support/EventLoopWait.hpp"

namespace {

using namespace service_tests;
using platform::fxplug::FxTime;

// Asks the effect for a state inside a host call scope and drops both the state and the error. The
// tests that use it look at what the request leaves behind: the entry in the registry, the log
// lines and, once deliveries have run, the stored parameter.
void buildState(fxhost::EffectInstance& effect)
{
    // Kept alive to the end of the function, so pluginState runs while the host call is still
    // open.
    const fxhost::HostCallScope call;
    platform::fxplug::FxPluginState state;
    platform::fxplug::FxError error;
    effect.effect().pluginState(state, FxTime::zero(), platform::fxplug::FxQuality::high, &error);
}

// The id must be a well-formed Uuid, because the parse result is dereferenced without a check.
std::filesystem::path gradeFile(const std::string& id) { return FinalCutLink::gradeURL(*Uuid::parse(id)); }

// Rewrites the file and gives it the date the caller chooses (the poll compares dates).
void writeWithDate(const std::filesystem::path& file, const std::string& text, std::filesystem::file_time_type date)
{
    // The stream is a temporary, so the file is flushed and closed at the end of this statement.
    // With a named stream the text would be written at the end of the function, after the date was
    // set, and that write would move the date again.
    std::ofstream(file, std::ios::trunc) << text;
    std::filesystem::last_write_time(file, date);
}

// Waits a few poll periods, letting deliveries run.
void settle()
{
    // The condition is never true, so the wait runs to its limit of four poll intervals, and its
    // false result is ignored on purpose.
    testing_support::waitUntil([] { return false; }, 4 * LinkedEffects::kPollIntervalMs);
}

} // namespace

// The grade is in the link folder before the effect exists and does not change afterwards. What
// arrives in parameter 40 therefore comes from the registration that the first state causes, not
// from a later change.
TEST(LinkedEffects, TheFirstStateRegistersAndDeliversTheCurrentGrade)
{
    testing_support::qtApplication();
    LogCapture log;
    const std::string id = newInstance();
    const std::string grade = text(programGrade(0.1));
    MirandelBridge::sendGrade(grade, id);

    const auto clip = makeEffect("MirandelEditorPlugIn");
    set(*clip, 41, id);
    // Delivery does not have to be finished when the state returns, hence the wait on the next
    // line.
    buildState(*clip);
    ASSERT_TRUE(testing_support::waitUntil([&] { return valueOf(*clip, 40) == grade; }));
    // Two more states with the same id and a few polls of an unchanged file must neither link nor
    // store again, so both counts below stay at one.
    buildState(*clip);
    buildState(*clip);
    settle();
    EXPECT_EQ(log.count(" linked to " + id), 1u);
    EXPECT_EQ(log.count("Quorin Pro: grade from the app for " + id + " (" + std::to_string(grade.size()) +
                        " bytes) stored in the effect: 1"),
              1u);
    // An action opened to store the grade has to be closed again, or the host would be left inside
    // it.
    EXPECT_EQ(clip->actions().openBrackets(), 0);
}

// Takes three grades through three routes: registration for the first, the notification for the
// second and the file date for the third. Each step shuts out the other routes, so a pass shows
// which one did the work.
TEST(LinkedEffects, TheNotificationStoresAtOnceAndThePollWithoutIt)
{
    testing_support::qtApplication();
    LogCapture log;
    const std::string id = newInstance();
    MirandelBridge::sendGrade(text(programGrade(0.1)), id);
    // Kept so that the second grade can be written under the same date, which hides it from the
    // poll.
    const auto date = std::filesystem::last_write_time(gradeFile(id));

    const auto clip = makeEffect("MirandelEditorPlugIn");
    set(*clip, 41, id);
    clip->addedToDocument(); // registers the link read from the document
    ASSERT_TRUE(testing_support::waitUntil([&] { return valueOf(*clip, 40) == text(programGrade(0.1)); }));
    settle(); // the poll has seen the file's first date

    // The same date again: only the notification can carry this change.
    const std::string second = text(programGrade(0.2));
    writeWithDate(gradeFile(id), second, date);
    // Gives the poll several chances to pick up the new text. The value must still differ
    // afterwards, or the notification below would prove nothing.
    settle();
    EXPECT_NE(valueOf(*clip, 40), second);
    platform::notify::post(FinalCutLink::gradeChanged, id);
    ASSERT_TRUE(testing_support::waitUntil([&] { return valueOf(*clip, 40) == second; }, 2000));

    // A new date and no notification: the poll delivers it.
    const std::string third = text(programGrade(0.3));
    // Three seconds is a clear step even on a file system that keeps coarse dates.
    writeWithDate(gradeFile(id), third, date + std::chrono::seconds(3));
    ASSERT_TRUE(testing_support::waitUntil([&] { return valueOf(*clip, 40) == third; }, 2000));
    // One line for the one notification posted: the delivery by the poll does not write this
    // message.
    EXPECT_EQ(log.count("Quorin Pro: the app changed " + id + "; effect open: 1"), 1u);
}

TEST(LinkedEffects, NotificationsInLowerCaseAndForNoEffect)
{
    testing_support::qtApplication();
    LogCapture log;
    const std::string id = newInstance();
    const auto clip = makeEffect("MirandelEditorPlugIn");
    set(*clip, 41, id);
    buildState(*clip);
    // Lets the registration settle while there is no grade file yet, so it has nothing to deliver.
    settle();
    const std::string grade = text(programGrade(0.4));
    std::string lower = id;
    // The parameter is unsigned char because std::tolower is undefined for negative values other
    // than EOF, which a plain char can hold.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    MirandelBridge::sendGrade(grade, id);
    platform::notify::post(FinalCutLink::gradeChanged, lower);
    ASSERT_TRUE(testing_support::waitUntil([&] { return valueOf(*clip, 40) == grade; }, 2000));

    // A fresh id that no effect carries. Nothing can be stored for it, so the log line is what
    // shows that the notification arrived.
    const std::string nobody = newInstance();
    platform::notify::post(FinalCutLink::gradeChanged, nobody);
    EXPECT_TRUE(testing_support::waitUntil(
        [&] { return log.count("Quorin Pro: no open effect for the app's change (" + nobody + ")") == 1; }, 2000));
}

TEST(LinkedEffects, TheSameTextTwiceIsStoredOnceAndBadGradesNever)
{
    testing_support::qtApplication();
    LogCapture log;
    const std::string id = newInstance();
    const auto clip = makeEffect("MirandelEditorPlugIn");
    set(*clip, 41, id);
    clip->addedToDocument();
    // appSentGrade is called here on the concrete plug-in class, while the host instance hands out
    // its effect through a more general type.
    auto* effect = dynamic_cast<MirandelEditorPlugIn*>(&clip->effect());
    ASSERT_NE(effect, nullptr);
    const std::string grade = text(programGrade(0.6));
    MirandelBridge::sendGrade(grade, id);
    // The value is checked right after the two calls with no wait between, so storing has to
    // happen inside appSentGrade and not in a later delivery.
    effect->appSentGrade(id);
    effect->appSentGrade(std::nullopt); // the effect's own instance
    EXPECT_EQ(valueOf(*clip, 40), grade);
    // Both calls write the line although the text is the same, so the count is two: one for the id
    // passed in, one for the id the effect reads from its own parameter 41.
    EXPECT_EQ(log.count("grade from the app for " + id + " (" + std::to_string(grade.size()) +
                        " bytes) stored in the effect: 1"),
              2u);
    EXPECT_EQ(clip->actions().openBrackets(), 0);

    // A grade that fails the checks is never stored: the effect renders as before.
    Grade bad;
    bad.contrast = -1;
    MirandelBridge::sendGrade(text(bad), id);
    // The effect already holds a good grade, so this shows that a refusal leaves the old value in
    // place instead of clearing it.
    effect->appSentGrade(id);
    EXPECT_EQ(valueOf(*clip, 40), grade);
    EXPECT_EQ(log.count("Quorin Pro: refused the grade of " + id), 1u);
}

// The registry holds one effect per id and the latest state wins. The order first, second, first
// links three times, which is the count at the end: an effect that lost its entry gets it back
// with its next state.
TEST(LinkedEffects, TwoEffectsWithOneIdTakeTheEntryInTurn)
{
    testing_support::qtApplication();
    LogCapture log;
    const std::string id = newInstance();
    const auto first = makeEffect("MirandelEditorPlugIn");
    const auto second = makeEffect("MirandelEditorPlugIn");
    set(*first, 41, id);
    set(*second, 41, id);
    buildState(*first);
    EXPECT_EQ(LinkedEffects::find(id), dynamic_cast<MirandelEditorPlugIn*>(&first->effect()));
    buildState(*second);
    EXPECT_EQ(LinkedEffects::find(id), dynamic_cast<MirandelEditorPlugIn*>(&second->effect()));
    buildState(*first);
    EXPECT_EQ(log.count(" linked to " + id), 3u);
}

TEST(LinkedEffects, ADestroyedEffectLeavesTheRegistry)
{
    testing_support::qtApplication();
    LogCapture log;
    const std::string id = newInstance();
    MirandelBridge::sendGrade(text(programGrade(0.1)), id);
    auto clip = makeEffect("MirandelEditorPlugIn");
    set(*clip, 41, id);
    buildState(*clip);
    // Lets deliveries for the new entry run while the effect is still alive.
    settle();
    // The registry is shared by the whole process, so the test compares with the count just before
    // and does not expect a fixed number.
    const size_t before = LinkedEffects::registeredCount();
    // Destroying the instance must take the entry out by itself, otherwise find would hand out a
    // pointer to a dead effect.
    clip.reset();
    EXPECT_EQ(LinkedEffects::registeredCount(), before - 1);
    EXPECT_EQ(LinkedEffects::find(id), nullptr);
}

// Parameter 41 is not set here, so the id can come from nowhere but the argument of appSentGrade.
// The timeline text then lands in parameter 42.
TEST(LinkedEffects, ATimelineWithoutLinkUsesTheNotificationsObject)
{
    testing_support::qtApplication();
    LogCapture log;
    const std::string id = newInstance();
    FinalCutLink::LinkedTimeline linked;
    linked.name = "Edit";
    const std::string timelineText = FinalCutLink::encode(linked).value();
    MirandelBridge::sendTimeline(timelineText, id);
    const auto timeline = makeEffect("MirandelTimelinePlugIn");
    auto* effect = dynamic_cast<MirandelTimelinePlugIn*>(&timeline->effect());
    ASSERT_NE(effect, nullptr);
    effect->appSentGrade(id);
    EXPECT_EQ(valueOf(*timeline, 42), timelineText);
    EXPECT_EQ(log.count("Quorin Pro: timeline from the app for " + id), 1u);

    fxhost::HostOptions options;
    // This host lacks the interface for writing parameters but has those for actions and reading,
    // which is what the 1, 0, 1 in the expected message report.
    options.setting = false;
    const auto readOnly = makeEffect("MirandelTimelinePlugIn", options);
    dynamic_cast<MirandelTimelinePlugIn*>(&readOnly->effect())->appSentGrade(id);
    EXPECT_EQ(log.count("Quorin Pro: cannot store the timeline, host APIs missing (action 1, write 0, read 1)"), 1u);
    EXPECT_EQ(valueOf(*readOnly, 42), "");
}
