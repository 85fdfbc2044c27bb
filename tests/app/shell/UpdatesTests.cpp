/*
 * Checks the update notice with its button and menu item, the repair of the plug-in's registry
 * record, and downloads over https. The fixture gives each test a temporary home and points the
 * data and support folders into it. The notice is shared state, set and read through FinalCutLink,
 * while Updates decides when it appears or goes. The watchdog gets a function that records its
 * pauses instead of sleeping, and downloads go to a local server, so the tests need neither the
 * clock nor an outside network.
 */
#include <QImage>
#include <fstream>

#include <gtest/gtest.h>

#include "app/shell/HttpsFetch.hpp"
#include "app/shell/RegistrationWatchdog.hpp"
#include "app/shell/Updates.hpp"
#include "core/link/UpdateNotice.hpp"
#include "platform/fxplug/PluginRegistry.hpp"
#include "platform/ui/Colors.hpp"
#include "platform/ui/Symbols.hpp"
#include "tests/app/shell/LocalHttpsServer.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/WidgetApplication.hpp"

namespace {

namespace fs = std::filesystem;
namespace registry = platform::fxplug::plugin_registry;
using platform::fxplug::PluginRecord;

struct UpdatesTest : testing::Test {
    // First member, so the application exists before a test body makes its widgets.
    QApplication& application = testing_support::widgetApplication();
    testing_support::TempDir home;
    testing_support::ScopedEnv homeEnv{"HOME", home.path().string()};
    testing_support::ScopedEnv dataEnv{"XDG_DATA_HOME", (home / "data").string()};
    testing_support::ScopedEnv supportEnv{"QUORIN_SYSTEM_SUPPORT", (home / "support").string()};
};

} // namespace

TEST_F(UpdatesTest, TheNoticeAtLaunch)
{
    // One launch: before and after are the notice around settleNotice, and button is the result
    // expected from it.
    struct Case {
        std::optional<std::string> before;
        bool controller, preview;
        std::optional<std::string> after;
        bool button;
    };
    // The running version is 1.4 in each row. With a controller only a newer notice stays; without
    // one even 1.5 is cleared. Preview counts only when there is no controller: it then becomes
    // the notice, and the button is wanted.
    const std::vector<Case> cases{
        {"1.4", true, false, std::nullopt, false}, // announced the version now running
        {"1.5", true, false, "1.5", false},        // still newer: the plug-in keeps its badge
        {std::nullopt, true, true, std::nullopt, false},
        {"1.5", false, false, std::nullopt, false},
        {std::nullopt, false, true, "Preview", true},
    };
    for (const Case& c : cases) {
        // Set anew for each row, also to none, so that no row sees what the previous one left.
        FinalCutLink::setUpdateAvailable(c.before);
        EXPECT_EQ(Updates::settleNotice(c.controller, std::string("1.4"), c.preview), c.button);
        EXPECT_EQ(FinalCutLink::updateAvailable(), c.after) << c.before.value_or("none") << c.controller << c.preview;
    }
}

TEST_F(UpdatesTest, TheAnnouncerShowsAndTakesBackTheButtonAndTheNotice)
{
    Updates::Announcer announcer;
    // Fetched once and kept: the announcer shows and hides this same widget.
    QPushButton* button = Updates::button();
    // The second field, 1.5, is the text that ends up in the notice, not 1.5.0.
    const platform::updater::UpdateItem item{"1.5.0", "1.5", "https://example.org/1.5.zip"};
    EXPECT_TRUE(announcer.supportsGentleScheduledUpdateReminders());
    EXPECT_FALSE(announcer.standardUserDriverShouldHandleShowingScheduledUpdate(item, true));
    announcer.standardUserDriverWillHandleShowingUpdate(true, item, {});
    EXPECT_TRUE(button->isHidden()) << "the updater shows it itself";
    EXPECT_EQ(FinalCutLink::updateAvailable(), std::nullopt);
    // With false the updater leaves the showing to the announcer, so button and notice appear
    // together.
    announcer.standardUserDriverWillHandleShowingUpdate(false, item, {});
    EXPECT_FALSE(button->isHidden());
    EXPECT_EQ(FinalCutLink::updateAvailable(), "1.5");
    announcer.standardUserDriverWillFinishUpdateSession();
    EXPECT_TRUE(button->isHidden());
    EXPECT_EQ(FinalCutLink::updateAvailable(), std::nullopt);
    EXPECT_EQ(button->toolTip(), Updates::kButtonTip);
    EXPECT_EQ(button->accessibleName(), "Update Available");
}

TEST_F(UpdatesTest, WithoutAFeedTheMenuItemExplainsAndNothingIsChecked)
{
    // Stops here if there is a controller, because the texts below hold only without one.
    ASSERT_EQ(Updates::controller(), nullptr) << "builds carry no update feed";
    QObject owner;
    QAction* item = Updates::menuItem(&owner);
    EXPECT_EQ(item->text(), "Check for Updates…");
    EXPECT_FALSE(item->isEnabled());
    EXPECT_EQ(item->toolTip(), Updates::kNoUpdaterTip);
}

TEST_F(UpdatesTest, TheCloudHasItsArrowCutOut)
{
    // The symbol without the arrow, in the same size and colour, serves as the reference.
    const QImage plain = platform::ui::symbolPixmap("cloud.fill", 20, platform::ui::accentColor()).toImage();
    const QImage cloud = Updates::cloudImage(20).toImage();
    ASSERT_FALSE(cloud.isNull());
    EXPECT_EQ(cloud.size(), plain.size());
    // Counts the pixels whose alpha is more than 80 below the reference, each comparison adding 0
    // or 1; smaller differences at the edges do not count.
    int cut = 0;
    for (int y = 0; y < cloud.height(); ++y)
        for (int x = 0; x < cloud.width(); ++x)
            cut += qAlpha(cloud.pixel(x, y)) + 80 < qAlpha(plain.pixel(x, y));
    EXPECT_GT(cut, 4);
    // The upper bound keeps a cloud that is largely erased from passing.
    EXPECT_LT(cut, cloud.width() * cloud.height() / 3);
}

TEST_F(UpdatesTest, TheWatchdogRepairsTheRegistryFromTheInstalledRecord)
{
    fs::create_directories(home / "support" / "lib");
    std::ofstream(home / "support" / "lib" / "QuorinProService.so") << "library";
    const PluginRecord installed{"Quorin Pro",
                                 RegistrationWatchdog::kServiceIdentifier,
                                 {"effect.one"},
                                 "1.4",
                                 home / "support" / "lib" / "QuorinProService.so"};
    fs::create_directories(home / "support" / "Plugins");
    // Only the installed record is written here; the registry has none yet, which is the first
    // case to repair.
    std::ofstream(home / "support" / "Plugins" / "com.quorinpro.fxplug.service.json") << registry::encode(installed);

    std::vector<int> sleeps;
    // Captures sleeps by reference, so the list is declared before the watchdog and read only
    // after wait().
    RegistrationWatchdog watchdog([&](std::chrono::seconds pause) { sleeps.push_back(int(pause.count())); });
    watchdog.request(platform::system::RegistrationSeries::single);
    watchdog.wait();
    EXPECT_EQ(registry::find(RegistrationWatchdog::kServiceIdentifier), installed) << "the missing record";

    // Differs from the installed record in the version alone, which must be enough to have it
    // replaced.
    PluginRecord old = installed;
    old.version = "1.2";
    registry::write(old);
    watchdog.request(platform::system::RegistrationSeries::followUp);
    watchdog.wait();
    EXPECT_EQ(registry::find(RegistrationWatchdog::kServiceIdentifier), installed) << "the wrong version";
    // The pauses of both requests so far in one list, 60 seconds in all that the test does not
    // spend.
    EXPECT_EQ(sleeps, (std::vector<int>{2, 3, 5, 10, 20, 20}));

    // A library that is not there is no installed service: the registry is left alone.
    registry::write(old);
    // The installed record is still in place, so only the absence of the library keeps version 1.2
    // from being replaced.
    fs::remove(installed.library);
    watchdog.request(platform::system::RegistrationSeries::single);
    watchdog.wait();
    EXPECT_EQ(registry::find(RegistrationWatchdog::kServiceIdentifier), old);
}

TEST_F(UpdatesTest, DownloadsAreHttpsWithTheCertificateChecked)
{
    LocalHttpsServer server;
    server.answer = LocalHttpsServer::Answer{200, "OK", "<rss/>"};
    std::string error;
    const std::string url = server.url().toString().toStdString();
    const auto feed = fetchHttps(url, error, 10000, {LocalHttpsServer::certificate()});
    ASSERT_TRUE(feed) << error;
    EXPECT_EQ(std::string(feed->begin(), feed->end()), "<rss/>");
    // Same address and same answer, but without the certificate passed along: the refusal can only
    // come from the trust check.
    EXPECT_FALSE(fetchHttps(url, error, 10000));
    EXPECT_FALSE(error.empty()) << "the test's certificate is not the system's";
    // The server looks at answer when a request is complete, so it can be swapped between two
    // fetches.
    server.answer = LocalHttpsServer::Answer{404, "Not Found", ""};
    EXPECT_FALSE(fetchHttps(url, error, 10000, {LocalHttpsServer::certificate()}));
    // The server's own reason phrase has to reach the error text.
    EXPECT_NE(error.find("Not Found"), std::string::npos) << error;
    // The fetches above have already raised the count, so it is compared with its value here; an
    // http address must add nothing to it.
    const int before = server.connections;
    EXPECT_FALSE(fetchHttps(server.url("http").toString().toStdString(), error));
    EXPECT_EQ(server.connections, before);
}
