/*
 * Checks the plug-in status line and the decision to ask for an editor restart. The decision
 * compares the version the plug-in last recorded with the versions in a Facts record, and also
 * weighs the time of that record against the editor's launch. Most cases build Facts by hand; the
 * last test gets them from a private session bus on which this process claims the editor's name.
 */
#include <QDBusConnection>
#include <chrono>

#include <gtest/gtest.h>

#include "app/timeline/PluginStatus.hpp"
#include "platform/notify/HostEditor.hpp"
#include "tests/support/PrivateSessionBus.hpp"
#include "tests/support/QtApplication.hpp"

namespace {

TEST(PluginStatus, SubtitleNamesTheShortVersion)
{
    EXPECT_EQ(PluginStatus::subtitle(std::nullopt), "Final Cut plug-in: not loaded yet");
    EXPECT_EQ(PluginStatus::subtitle(FinalCutLink::PluginInfo{"120", "1.2", std::nullopt}), "Final Cut plug-in 1.2");
    // With no short version the text ends after the name; the build "120" is not used in its
    // place.
    EXPECT_EQ(PluginStatus::subtitle(FinalCutLink::PluginInfo{"120", "", 5.0}), "Final Cut plug-in");
}

TEST(PluginStatus, RestartIsAskedOnlyForANewerInstalledPlugin)
{
    PluginStatus::Facts running{"com.quorinpro.app", true, std::nullopt, std::nullopt, "121"};
    EXPECT_EQ(PluginStatus::finalCutNeedsRestart("120", std::nullopt, running), "121");
    EXPECT_FALSE(PluginStatus::finalCutNeedsRestart("121", std::nullopt, running));

    PluginStatus::Facts launched = running;
    launched.finalCutLaunched = 1000;
    // A record made at 900 precedes the launch at 1000, so it does not tell what the running
    // editor has loaded. A record at exactly 1000 counts.
    EXPECT_FALSE(PluginStatus::finalCutNeedsRestart("120", 900.0, launched)); // loaded before this launch
    EXPECT_EQ(PluginStatus::finalCutNeedsRestart("120", 1000.0, launched), "121");

    PluginStatus::Facts update = running;
    update.installedVersion = "120";
    update.updateVersion = "130";
    EXPECT_EQ(PluginStatus::finalCutNeedsRestart("120", std::nullopt, update), "130");
    // An empty update version counts as none, which leaves the installed 120 against the loaded
    // 120: nothing newer.
    update.updateVersion = "";
    EXPECT_FALSE(PluginStatus::finalCutNeedsRestart("120", std::nullopt, update));

    PluginStatus::Facts stopped = running;
    stopped.finalCutRunning = false;
    EXPECT_FALSE(PluginStatus::finalCutNeedsRestart("120", std::nullopt, stopped));
    PluginStatus::Facts other = running;
    other.bundleIdentifier = "com.quorinpro.app.debug";
    EXPECT_FALSE(PluginStatus::finalCutNeedsRestart("120", std::nullopt, other));
}

} // namespace

namespace {

TEST(PluginStatus, TheEditorsLaunchIsThatOfTheProcessHoldingItsBusName)
{
    // The private bus comes before the first lookup, since an editor running on the user's own
    // session bus would break the checks for none.
    testing_support::usePrivateSessionBus();
    testing_support::qtApplication();
    const PluginStatus::Facts none = PluginStatus::currentFacts();
    EXPECT_FALSE(none.finalCutRunning);
    EXPECT_FALSE(none.finalCutLaunched);

    // This process stands in for the editor: it was launched before the test began.
    std::string error;
    ASSERT_TRUE(platform::notify::claimHostEditorName(error)) << error;
    PluginStatus::Facts facts = PluginStatus::currentFacts();
    // The name is given back before the assertions, because a failing ASSERT leaves the test at
    // once and would keep it claimed.
    QDBusConnection::sessionBus().unregisterService(platform::notify::kHostEditorService);
    ASSERT_TRUE(facts.finalCutRunning);
    ASSERT_TRUE(facts.finalCutLaunched);
    const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    EXPECT_LE(*facts.finalCutLaunched, now);

    // A record the plug-in wrote in the editor's earlier session asks for no restart.
    facts.bundleIdentifier = PluginStatus::kReleasedIdentifier;
    facts.installedVersion = "121";
    EXPECT_FALSE(PluginStatus::finalCutNeedsRestart("120", *facts.finalCutLaunched - 60, facts));
    EXPECT_EQ(PluginStatus::finalCutNeedsRestart("120", now, facts), "121");
}

} // namespace
