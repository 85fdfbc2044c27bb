// The extension in proexthost and the application together: a corpus project dropped on the panel
// is adopted by the running application, which then follows the host's playhead.

#include <algorithm>
#include <cctype>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/link/LinkNotifications.hpp"
#include "core/link/Project.hpp"
#include "tests/extension/ExtensionTestSupport.hpp"
#include "tests/extension/ProExtHost.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/support/TempDir.hpp"

namespace {

namespace fs = std::filesystem;
using extension_tests::Host;
using extension_tests::Recorder;
using testing_support::readFile;
using testing_support::waitUntil;

const fs::path kCorpusFile = fs::path(QUORIN_TEST_DATA_DIR) / "fcpxml" / "25i.fcpxml";

// The application's folders. Its data home is the one the extension writes to: under the home
// the user database gives the host, not under $HOME.
struct AppHome {
    testing_support::TempDir dir;
    fs::path account() const { return dir / "account"; }
    fs::path dataHome() const { return account() / ".local" / "share"; }
    fs::path linkFolder() const { return dataHome() / "Quorin Pro" / "Final Cut"; }
    fs::path projects() const { return dataHome() / "Quorin Pro" / "Projects"; }
    // A single-instance name of its own, so that starts of several tests never meet.
    std::string service() const
    {
        std::string name = dir.path().filename().string();
        std::replace_if(
            name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        return "com.quorinpro.test.t" + name;
    }
    testing_support::Environment environment() const
    {
        return {{"HOME", (dir / "home").string()},
                {"XDG_DATA_HOME", dataHome().string()},
                {"XDG_CONFIG_HOME", (dir / "config").string()},
                {"XDG_STATE_HOME", (dir / "state").string()},
                {"XDG_CACHE_HOME", (dir / "cache").string()},
                {"QUORIN_APP_SERVICE", service()},
                {"QT_QPA_PLATFORM", "offscreen"}};
    }
    // The same for the host, whose recording xdg-open starts the application a second time.
    Host::Environment forHost() const
    {
        Host::Environment result;
        for (const auto& [name, value] : environment())
            if (name != "HOME")
                result.emplace_back(QString::fromStdString(name), QString::fromStdString(value));
        result.emplace_back("OPEN_WITH", QUORIN_PRO);
        return result;
    }
};

// The one project file in the folder, once there is exactly one.
std::optional<fs::path> onlyProject(const fs::path& folder)
{
    std::error_code error;
    std::optional<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.path().extension() != ".json")
            continue;
        if (found)
            return std::nullopt;
        found = entry.path();
    }
    return found;
}

const ClipRecord* named(const Project& project, const std::string& name)
{
    for (const ClipRecord& clip : project.clips)
        if (clip.name == name)
            return &clip;
    return nullptr;
}

// A running application, ended as a user would end it.
class App {
public:
    explicit App(const AppHome& home) : m_child(testing_support::startChild(QUORIN_PRO, {}, home.environment())) { }
    ~App()
    {
        if (m_child > 0) {
            ::kill(m_child, SIGKILL);
            testing_support::waitChild(m_child);
        }
    }
    bool started() const { return m_child > 0; }
    bool terminate()
    {
        ::kill(m_child, SIGTERM);
        const testing_support::ChildStatus status = testing_support::waitChild(m_child);
        m_child = -1;
        return status.exited && status.exitCode == 0;
    }

private:
    pid_t m_child;
};

} // namespace

TEST(ExtensionWithApplication, ADroppedCorpusProjectIsAdoptedAndThePlayheadFollowed)
{
    Recorder playheads(FinalCutLink::playheadChanged); // on the bus the host and the application share
    AppHome home;
    fs::create_directories(home.account());
    App app(home);
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(waitUntil([&] { return fs::exists(home.linkFolder() / "app.pid"); }, 30000)) << "the launch ran";

    Host host({kCorpusFile.string()}, Host::Opener::recorder, home.account().string(), home.forHost());
    ASSERT_TRUE(host.ready());
    const std::string corpus = readFile(kCorpusFile);
    ASSERT_FALSE(corpus.empty());
    EXPECT_EQ(host.drop("com.apple.finalcutpro.xml", corpus), "drop accepted");
    ASSERT_TRUE(host.waitForOpened(1));
    EXPECT_EQ(host.opened(), std::vector<std::string>{"quorinpro://import"});

    // The application adopted the dropped project: its file is written, the first clip selected.
    std::optional<fs::path> file;
    ASSERT_TRUE(waitUntil([&] { return (file = onlyProject(home.projects())).has_value(); }, 30000));
    const Project adopted = Project::read(*file);
    EXPECT_EQ(adopted.timelineName, "25i_V1");
    const ClipRecord* const clip2 = named(adopted, "Clip 2");
    ASSERT_TRUE(clip2 && clip2->timelineStart);
    ASSERT_FALSE(adopted.clips.empty());
    EXPECT_EQ(adopted.selected, adopted.clips.front().id);
    ASSERT_NE(clip2->id, adopted.clips.front().id);

    // The host's playhead moves into Clip 2.
    const double inClip2 = *clip2->timelineStart + 1.0;
    host.send("move " + FinalCutLink::seekText(inClip2));
    ASSERT_TRUE(waitUntil([&] { return playheads.has(FinalCutLink::playheadText(inClip2)); }));
    // A later start hands a URL over and waits for the answer: the application has handled the
    // move by then, as the bus delivered it first.
    const testing_support::ChildStatus handOver =
        testing_support::runChild(QUORIN_PRO, {"quorinpro://open"}, home.environment());
    ASSERT_TRUE(handOver.exited);
    EXPECT_EQ(handOver.exitCode, 0);

    // Ending the application saves the project with what it followed.
    ASSERT_TRUE(app.terminate());
    const Project followed = Project::read(*file);
    EXPECT_EQ(followed.selected, clip2->id);
    const ClipRecord* const moved = named(followed, "Clip 2");
    ASSERT_TRUE(moved);
    EXPECT_NEAR(moved->seconds, *clip2->fileSecondsAtTimeline(inClip2), 1e-9);
}
