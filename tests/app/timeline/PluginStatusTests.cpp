#include <gtest/gtest.h>

#include "app/timeline/PluginStatus.hpp"

namespace {

TEST(PluginStatus, SubtitleNamesTheShortVersion)
{
    EXPECT_EQ(PluginStatus::subtitle(std::nullopt), "Final Cut plug-in: not loaded yet");
    EXPECT_EQ(PluginStatus::subtitle(FinalCutLink::PluginInfo{"120", "1.2", std::nullopt}), "Final Cut plug-in 1.2");
    EXPECT_EQ(PluginStatus::subtitle(FinalCutLink::PluginInfo{"120", "", 5.0}), "Final Cut plug-in");
}

TEST(PluginStatus, RestartIsAskedOnlyForANewerInstalledPlugin)
{
    PluginStatus::Facts running{"com.quorinpro.app", true, std::nullopt, std::nullopt, "121"};
    EXPECT_EQ(PluginStatus::finalCutNeedsRestart("120", std::nullopt, running), "121");
    EXPECT_FALSE(PluginStatus::finalCutNeedsRestart("121", std::nullopt, running));

    PluginStatus::Facts launched = running;
    launched.finalCutLaunched = 1000;
    EXPECT_FALSE(PluginStatus::finalCutNeedsRestart("120", 900.0, launched)); // loaded before this launch
    EXPECT_EQ(PluginStatus::finalCutNeedsRestart("120", 1000.0, launched), "121");

    PluginStatus::Facts update = running;
    update.installedVersion = "120";
    update.updateVersion = "130";
    EXPECT_EQ(PluginStatus::finalCutNeedsRestart("120", std::nullopt, update), "130");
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
