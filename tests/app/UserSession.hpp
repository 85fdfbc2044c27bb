#pragma once
// A user's session with the whole application: the controller launched as the program launches it,
// in a home of its own that outlives a restart, over a timeline of three flat-colour clips made
// with the ffmpeg program. The helpers act as a user does (a drop, typing into a field, a menu
// item, a key) and read what the window shows (its pixels, its cards).

#include <QApplication>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/controls/ScrubField.hpp"
#include "app/flow/FlowCard.hpp"
#include "app/flow/FlowColumn.hpp"
#include "app/flow/FlowPanelText.hpp"
#include "app/library/ClipCard.hpp"
#include "app/preview/GPUPreview.hpp"
#include "app/shell/App.hpp"
#include "app/timeline/TimelineDropView.hpp"
#include "core/link/DroppedTimelineFiles.hpp"
#include "platform/gpu/Gpu.hpp"
#include "platform/urls/SingleInstance.hpp"
#include "tests/app/StripCards.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/support/EventLoopWait.hpp"
#include "tests/support/GpuBackends.hpp"
#include "tests/support/PrivateSessionBus.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/TestMedia.hpp"
#include "tests/support/WidgetApplication.hpp"

namespace user_session {

namespace fs = std::filesystem;
using testing_support::waitUntil;

// Long enough for a frame read and a render on a busy machine.
constexpr int kPatience = 60000;

// The clips of the session's timeline, in timeline order: each one flat colour, two seconds long.
struct SessionClip {
    const char* name;
    QColor colour;
};
inline const std::vector<SessionClip>& sessionClips()
{
    static const std::vector<SessionClip> clips{
        {"Red", QColor(200, 60, 40)}, {"Green", QColor(60, 160, 80)}, {"Blue", QColor(60, 80, 200)}};
    return clips;
}
constexpr double kClipSeconds = 2.0;
constexpr const char* kTimelineName = "Session Edit";

// The clip whose colour is nearest, when it is near enough to tell; none for black or a mixture.
inline std::optional<std::size_t> clipShown(QColor seen)
{
    // Decoding and the working space move a colour by a few codes; a wrong clip is 100 away.
    constexpr double kNear = 40;
    std::optional<std::size_t> nearest;
    double best = kNear;
    for (std::size_t i = 0; i < sessionClips().size(); ++i) {
        const QColor c = sessionClips()[i].colour;
        const double d =
            std::hypot(seen.red() - c.red(), seen.green() - c.green(), double(seen.blue() - c.blue()));
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    return nearest;
}

// The media and the FCPXML document of the session, made once per test.
struct SessionMedia {
    testing_support::TempDir folder;

    SessionMedia()
    {
        for (const SessionClip& clip : sessionClips())
            testing_support::ffmpeg({"-f", "lavfi", "-i",
                                     "color=c=" + clip.colour.name().toStdString() + ":s=320x180:r=25:d=" +
                                         std::to_string(int(kClipSeconds)),
                                     "-c:v", "libx264", "-pix_fmt", "yuv420p", file(clip).string()});
    }

    fs::path file(const SessionClip& clip) const { return folder / (std::string(clip.name) + ".mp4"); }

    // The timeline as Final Cut exports it: the three clips one after the other on the spine.
    std::string timeline() const
    {
        std::string resources = "<format id=\"r0\" name=\"FFVideoFormat320x180p25\" frameDuration=\"100/2500s\" "
                                "width=\"320\" height=\"180\"/>";
        std::string spine;
        for (std::size_t i = 0; i < sessionClips().size(); ++i) {
            const SessionClip& clip = sessionClips()[i];
            const std::string id = "r" + std::to_string(i + 1);
            const std::string url =
                QUrl::fromLocalFile(QString::fromStdString(file(clip).string())).toString(QUrl::FullyEncoded).toStdString();
            resources += "<asset id=\"" + id + "\" name=\"" + clip.name +
                         "\" start=\"0s\" duration=\"2s\" hasVideo=\"1\" format=\"r0\">"
                         "<media-rep kind=\"original-media\" src=\"" + url + "\"/></asset>";
            spine += "<asset-clip ref=\"" + id + "\" offset=\"" + std::to_string(int(i * kClipSeconds)) + "s\" name=\"" +
                     clip.name + "\" start=\"0s\" duration=\"2s\"/>";
        }
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fcpxml version=\"1.10\"><resources>" + resources +
               "</resources><library><event name=\"Session\"><project name=\"" + kTimelineName +
               "\"><sequence format=\"r0\" duration=\"6s\" tcStart=\"0s\"><spine>" + spine +
               "</spine></sequence></project></event></library></fcpxml>";
    }

    fs::path timelineFile() const
    {
        const fs::path made = folder / "Session Edit.fcpxml";
        if (!fs::exists(made)) {
            std::ofstream(made) << timeline();
        }
        return made;
    }
};

// The fixture: a home, a session bus and a single-instance name of the test's own, and the
// controller started the way the program starts it, on the backend the test is given.
class UserSession : public testing_support::BackendTest {
protected:
    static constexpr const char* kService = "com.quorinpro.test.UserSession";

    testing_support::TempDir home;
    testing_support::ScopedEnv homeEnv{"HOME", home.path().string()};
    testing_support::ScopedEnv dataEnv{"XDG_DATA_HOME", (home / "data").string()};
    testing_support::ScopedEnv configEnv{"XDG_CONFIG_HOME", (home / "config").string()};
    testing_support::ScopedEnv stateEnv{"XDG_STATE_HOME", (home / "state").string()};
    testing_support::ScopedEnv gpuEnv{"QUORIN_GPU", platform::gpu::testName(GetParam())};
    std::unique_ptr<SessionMedia> media;
    std::unique_ptr<platform::urls::SingleInstance> instance;
    std::unique_ptr<AppDelegate> app;

    void SetUp() override
    {
        testing_support::BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure() || sharesItsProcess())
            return;
        // The link's names are fixed: the tests beside this one must not hear its notifications.
        testing_support::usePrivateSessionBus();
        testing_support::widgetApplication();
        media = std::make_unique<SessionMedia>();
    }

    void TearDown() override { quit(); }

    // The preview's device and the session bus are made once per process, by the first test that
    // asks: a test that is not the first of its process runs again in a process of its own.
    static constexpr const char* kAloneVariable = "QUORIN_SESSION_ALONE";
    static bool sharesItsProcess()
    {
        if (qEnvironmentVariableIsSet(kAloneVariable))
            return false;
        const testing::UnitTest& run = *testing::UnitTest::GetInstance();
        for (int i = 0; i < run.total_test_suite_count(); ++i) {
            const testing::TestSuite& suite = *run.GetTestSuite(i);
            for (int j = 0; j < suite.total_test_count(); ++j) {
                const testing::TestInfo& test = *suite.GetTestInfo(j);
                if (&test != run.current_test_info() && test.result()->start_timestamp() != 0)
                    return true;
            }
        }
        return false;
    }
    void runAlone()
    {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        const std::string filter = std::string(info->test_suite_name()) + "." + info->name();
        const auto status =
            testing_support::runChild("/proc/self/exe", {"--gtest_filter=" + filter}, {{kAloneVariable, "1"}});
        ASSERT_TRUE(status.exited);
        EXPECT_EQ(status.exitCode, 0) << "the test failed in a process of its own";
    }

    // Launches the application, with the URLs of a later start reaching it as the program's do.
    void launch()
    {
        app = std::make_unique<AppDelegate>();
        AppDelegate* delegate = app.get();
        instance = std::make_unique<platform::urls::SingleInstance>(kService);
        ASSERT_EQ(instance->start({}, [delegate](const std::string& url) { delegate->application({url}); }),
                  platform::urls::SingleInstance::Start::running);
        app->applicationDidFinishLaunching();
        ASSERT_TRUE(app->window);
        const auto gpu = preview::GPUPreview::shared();
        ASSERT_TRUE(gpu);
        ASSERT_EQ(gpu->device()->backend(), GetParam()) << "the player renders on the test's backend";
    }

    // The program's termination, then the controller and its instance name go.
    void quit()
    {
        if (app)
            app->applicationWillTerminate();
        app.reset();
        instance.reset();
        QApplication::processEvents();
    }

    void restart()
    {
        quit();
        launch();
    }

    // The window in front, as the user sees it after the launch.
    QWidget& frontWindow() const
    {
        return app->window->isVisible() ? static_cast<QWidget&>(*app->window) : *app->welcomeWindow;
    }

    // A drag of the timeline file from a file manager onto the window in front, and its adoption.
    void dropTimeline()
    {
        auto* target = frontWindow().findChild<TimelineDropView*>();
        ASSERT_TRUE(target);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(media->timelineFile().string()))});
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        ASSERT_TRUE(drop.isAccepted());
        // The view hands the drop on once the event is done.
        ASSERT_TRUE(waitUntil([&] { return app->project.timelineName == kTimelineName; }));
    }

    // The workflow extension's hand-over: the timeline as the incoming file, and a second start of
    // the program with the import URL, which hands it to the running application and ends.
    void sendImportURL()
    {
        FinalCutLink::writeIncomingTimeline(media->timeline());
        const pid_t second = testing_support::startChild(
            QUORIN_PRO, {"quorinpro://import"}, {{"QUORIN_APP_SERVICE", kService}, {"QT_QPA_PLATFORM", "offscreen"}});
        ASSERT_GT(second, 0);
        int status = -1;
        bool ended = false;
        // The running application answers the hand-over from its event loop.
        waitUntil([&] { return ended = ended || ::waitpid(second, &status, WNOHANG) == second; }, kPatience);
        if (!ended) {
            ::kill(second, SIGKILL);
            ::waitpid(second, &status, 0);
            FAIL() << "the second start did not hand the URL over";
        }
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the second start handed over and ended";
    }

    // Types the text into the field as a user does: a click, the text, Return.
    static void typeInto(ScrubField* field, const QString& text)
    {
        QTest::mouseClick(field, Qt::LeftButton);
        ASSERT_TRUE(field->isTyping());
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    // A key with modifiers pressed in the main window, as its menus' shortcuts take it.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers) const
    {
        QApplication::setActiveWindow(app->window.get());
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused && focused->window() == app->window.get() ? focused : app->window.get(), key,
                        modifiers);
    }

    // Clicks the item of the menu that is open.
    static void chooseMenuItem(const QString& title)
    {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu) << "a menu is open";
        for (QAction* action : menu->actions())
            if (action->text() == title) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                return;
            }
        FAIL() << "no item " << title.toStdString();
    }

    // The sheet of that name on the main window, once it is open.
    QDialog* sheet(const char* name) const
    {
        QDialog* found = nullptr;
        waitUntil([&] {
            found = app->window->findChild<QDialog*>(name);
            return found && found->isVisible();
        });
        return found;
    }

    // The main window as drawn now.
    QImage windowPicture() const { return app->window->grab().toImage(); }
    // The mean colour of the 5 x 5 pixels of the window picture at a widget's centre.
    QColor colourAt(const QImage& picture, const QWidget& widget) const
    {
        const QPoint centre = widget.mapTo(app->window.get(), widget.rect().center());
        double r = 0, g = 0, b = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const QColor c = picture.pixelColor(centre + QPoint(dx, dy));
                r += c.red(), g += c.green(), b += c.blue();
            }
        return QColor(int(std::lround(r / 25)), int(std::lround(g / 25)), int(std::lround(b / 25)));
    }

    // The clip the player's picture shows, judged by its colour on screen.
    std::optional<std::size_t> playerShows() const { return clipShown(colourAt(windowPicture(), *app->imageView)); }
    // Waits until the player shows the clip.
    bool waitForPlayer(std::size_t clip) const
    {
        return waitUntil([&] { return !app->frameLoading && !app->isRendering && playerShows() == clip; }, kPatience);
    }

    // Every card drawn in the strip with the picture of its own clip.
    bool cardsShowTheirClips() const
    {
        const std::vector<ClipCard*> cards = testing_support::stripCards(*app->clipStrip);
        if (cards.size() != sessionClips().size())
            return false;
        const QImage picture = windowPicture();
        for (std::size_t i = 0; i < cards.size(); ++i)
            if (!cards[i] || !cards[i]->isVisible() || cards[i]->visibleRegion().isEmpty() ||
                clipShown(colourAt(picture, *cards[i]->picture)) != i)
                return false;
        return true;
    }
    bool waitForCards() const
    {
        return waitUntil([&] { return cardsShowTheirClips(); }, kPatience);
    }

    // What the flow panel's cards say, left to right.
    std::vector<std::string> flowCardTips() const
    {
        std::vector<std::string> tips;
        for (FlowColumn* column : app->flowDocument->columns())
            tips.push_back(column->card()->toolTip().toStdString());
        return tips;
    }
    // What the cards of a clip's flows say.
    std::vector<std::string> flowTipsOf(std::size_t index) const
    {
        std::vector<std::string> tips;
        const auto& flows = clip(index).grade.flows;
        for (std::size_t i = 0; flows && i < flows->size(); ++i)
            tips.push_back(flow_panel::cardTooltip(int(i), (*flows)[i]));
        return tips;
    }

    const ClipRecord& clip(std::size_t index) const { return app->project.clips.at(index); }
    // The primaries of the clip's first flow; the neutral ones without it.
    ResolvePrimaries primariesOf(std::size_t index) const
    {
        const auto& flows = clip(index).grade.flows;
        if (!flows || flows->empty() || !flows->front().settings.primaries)
            return {};
        return *flows->front().settings.primaries;
    }
};

} // namespace user_session
