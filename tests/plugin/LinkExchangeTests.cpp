// The link across processes: this test is the application's side (the core link layer and the
// session bus); fxhost runs the service's effects, and a peer process sends frames through the
// service's frame queue.

#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/link/FrameFile.hpp"
#include "core/link/LinkFolder.hpp"
#include "core/link/LinkGradeFiles.hpp"
#include "core/link/LinkNotifications.hpp"
#include "core/link/PluginInfo.hpp"
#include "platform/notify/Notifications.hpp"
#include "tests/plugin/ServiceTestSupport.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/support/EventLoopWait.hpp"
#include "tests/support/TempDir.hpp"
#include "tools/fxhost/ImageFiles.hpp"

namespace {

using namespace service_tests;

// Two kinds of host runs serve these tests. HostRun leaves fxhost running in the background while
// the test changes grade files, and reads the result when it ends; runHost waits for a short run
// and returns its exit status and output. Both build a shell command, in which quoted keeps a text
// together as one word as long as it holds no single quote. In the other direction, a peer process
// sends a frame, and the test waits for the announcement before it reads the file.
std::string quoted(const std::string& text) { return "'" + text + "'"; }

// fxhost keeping a Clip instance of the service open for `seconds`, its output to a file.
class HostRun {
public:
    // Returns as soon as the child has started, so the test can act while the host runs. The shell
    // is there for the redirections; the files are read only after the host has ended.
    HostRun(const std::string& instance, double seconds)
    {
        const std::string command = quoted(FXHOST_PROGRAM) + " params --library " + quoted(QUORIN_SERVICE_LIBRARY) +
            " --effect MirandelEditorPlugIn --set 41=" + instance + " --run " + std::to_string(seconds) + " > " +
            quoted((m_dir / "out.json").string()) + " 2> " + quoted((m_dir / "err.txt").string());
        m_child = testing_support::startChild("/bin/sh", {"-c", command});
    }

    // The instance's parameter 40 when fxhost has finished.
    std::string finalGrade()
    {
        // Blocks until the host has ended, since out.json is complete only then. EXPECT is used
        // because ASSERT cannot leave a function that returns a value.
        const auto status = testing_support::waitChild(m_child);
        EXPECT_TRUE(status.exited && status.exitCode == 0) << testing_support::readFile(m_dir / "err.txt");
        const auto parameters = nlohmann::json::parse(testing_support::readFile(m_dir / "out.json"));
        for (const auto& parameter : parameters)
            if (parameter.at("id") == 40)
                return parameter.at("value").get<std::string>();
        ADD_FAILURE() << "no parameter 40";
        return {};
    }

private:
    testing_support::TempDir m_dir;
    pid_t m_child = -1;
};

// Until the effect exists in the host (it writes plugin.json when made), plus the first states.
void waitForEffect(double createdAfter)
{
    // plugin.json may remain from an earlier effect. Only a load time later than the moment before
    // this host started proves that the new effect exists.
    ASSERT_TRUE(testing_support::waitUntil([&] {
        const auto info = FinalCutLink::readPluginInfo();
        return info && info->loaded && *info->loaded > createdAfter;
    }));
    // The condition never holds, so this just runs the event loop for a second.
    testing_support::waitUntil([] { return false; }, 1000);
}

// Seconds since the epoch on the system clock, because the value is compared with a time written
// by another process.
double now() { return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count(); }

} // namespace

TEST(LinkExchange, TheApplicationsGradesReachTheEffectInTheHost)
{
    testing_support::qtApplication();
    ASSERT_TRUE(platform::notify::reachesOtherProcesses()) << "the tests run inside dbus-run-session";
    const std::string id = newInstance();
    const std::string first = text(programGrade(0.1)), second = text(programGrade(0.2)),
                      third = text(programGrade(0.3));
    FinalCutLink::writeGrade(first, id);
    const auto gradeFile = FinalCutLink::gradeURL(*Uuid::parse(id));
    // The date of the first grade, from which both cases below set theirs.
    const auto date = std::filesystem::last_write_time(gradeFile);

    {
        // Linked from the document: the current grade.json arrives; then a change under the same
        // file date, which only the notification can carry.
        const double started = now();
        // About one of the 3.5 seconds goes into waitForEffect; the change has to arrive in the
        // rest.
        HostRun host(id, 3.5);
        waitForEffect(started);
        FinalCutLink::writeGrade(second, id);
        // Putting the old date back hides the change from a check of dates. It is done before the
        // notification, so that only the latter can bring the second grade.
        std::filesystem::last_write_time(gradeFile, date);
        platform::notify::post(FinalCutLink::gradeChanged, id);
        EXPECT_EQ(host.finalGrade(), second);
    }
    {
        // No notification: the poll finds the new date.
        const double started = now();
        HostRun host(id, 3.5);
        waitForEffect(started);
        FinalCutLink::writeGrade(third, id);
        // The file still carried the first date, so five seconds more is a clear difference
        // however coarse the file system's times are.
        std::filesystem::last_write_time(gradeFile, date + std::chrono::seconds(5));
        EXPECT_EQ(host.finalGrade(), third);
    }
}

TEST(LinkExchange, AFrameOfThePlugInReachesTheApplication)
{
    testing_support::qtApplication();
    ASSERT_TRUE(platform::notify::reachesOtherProcesses()) << "the tests run inside dbus-run-session";
    const std::string id = newInstance();
    std::vector<std::string> announced;
    // Registered before the peer starts, so its announcement cannot be missed, and removed before
    // the list it fills goes away.
    const auto token =
        platform::notify::addObserver(FinalCutLink::frameChanged, [&](const std::string&, const std::string& object) {
            announced.push_back(object);
        });

    // A frame 4 wide and 3 high at time 7.25, which a double holds exactly, so the time can be
    // compared with ==.
    const auto status = testing_support::runChild(LINK_PEER_PROGRAM, {"send-frame", id, "4", "3", "7.25"});
    ASSERT_TRUE(status.exited && status.exitCode == 0);
    // The peer has already ended here, but its notification is delivered only while the event loop
    // runs.
    EXPECT_TRUE(testing_support::waitUntil([&] { return !announced.empty(); }, 5000));
    platform::notify::removeObserver(token);
    EXPECT_EQ(announced, std::vector<std::string>{id});

    const auto frame = FinalCutLink::readTimedFrame(id);
    EXPECT_EQ(frame.time, 7.25);
    ASSERT_EQ(frame.image.width, 4u);
    ASSERT_EQ(frame.image.height, 3u);
    // The top row of the file is the sender's last row (red 2); green counts the columns.
    EXPECT_EQ(float(frame.image.pixels[0]), 2.0f);
    // Four values make a pixel: 4 * 3 + 1 is the green of column 3 in the top row. Below, 4 * 4 *
    // 2 skips two rows of four pixels to the red of the bottom row.
    EXPECT_EQ(float(frame.image.pixels[4 * 3 + 1]), 3.0f);
    EXPECT_EQ(float(frame.image.pixels[4 * 4 * 2]), 0.0f);
}

namespace {

struct Output {
    // Stays -1 when the host did not exit by itself, for instance when a signal ended it.
    int status = -1;
    std::string text;
};

// The arguments go to the shell as they are, so callers quote values such as a grade. Error output
// is dropped, and the output is read before the folder goes.
Output runHost(const std::string& arguments)
{
    testing_support::TempDir dir;
    const std::string command = quoted(FXHOST_PROGRAM) + " " + arguments + " --library " +
        quoted(QUORIN_SERVICE_LIBRARY) + " > " + quoted((dir / "out").string()) + " 2>/dev/null";
    const auto status = testing_support::runChild("/bin/sh", {"-c", command});
    return {status.exited ? status.exitCode : -1, testing_support::readFile(dir / "out")};
}

} // namespace

TEST(ServiceInFxhost, ListsParametersAndStatesOfTheThreeEffects)
{
    const Output list = runHost("list");
    ASSERT_EQ(list.status, 0);
    // The tab after "Quorin Pro" ends the name, so a longer one such as "Quorin Pro CST" would not
    // match.
    for (const char* name : {"MirandelPlugIn\tQuorin Pro CST", "MirandelEditorPlugIn\tQuorin Pro\t",
                             "MirandelTimelinePlugIn\tQuorin Pro Timeline"})
        EXPECT_NE(list.text.find(name), std::string::npos) << list.text;

    const Output params = runHost("params --effect MirandelTimelinePlugIn");
    ASSERT_EQ(params.status, 0);
    std::vector<int> ids;
    for (const auto& parameter : nlohmann::json::parse(params.text))
        ids.push_back(parameter.at("id").get<int>());
    EXPECT_EQ(ids, (std::vector<int>{43, 6, 44, 42, 41}));

    const Output filter = runHost("state --effect MirandelPlugIn --set 20=3");
    ASSERT_EQ(filter.status, 0);
    EXPECT_EQ(nlohmann::json::parse(filter.text), (nlohmann::json{{"bytes", 16628}, {"mode", 0}}));
    // A lone brace is not a complete grade. The host exits with 2 and still prints JSON, now with
    // the error in it.
    const Output refused = runHost("state --effect MirandelEditorPlugIn --set '40={'");
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(nlohmann::json::parse(refused.text).at("error").at("code"), 100022);
}

TEST(ServiceInFxhost, PressingTheButtonLinksTheInstance)
{
    const std::string grade = text(programGrade(0.7));
    const Output pressed =
        runHost("params --effect MirandelEditorPlugIn --set " + quoted("40=" + grade) + " --press 6 --run 0.3");
    ASSERT_EQ(pressed.status, 0);
    std::string id;
    for (const auto& parameter : nlohmann::json::parse(pressed.text))
        if (parameter.at("id") == 41)
            id = parameter.at("value").get<std::string>();
    ASSERT_TRUE(FinalCutLink::isValid(id)) << pressed.text;
    // The file must hold the grade given on the command line, byte for byte, as with a press in
    // process.
    EXPECT_EQ(testing_support::readFile(FinalCutLink::gradeURL(*Uuid::parse(id))), grade);
    EXPECT_TRUE(FinalCutLink::readPluginInfo());
}

TEST(ServiceInFxhost, RendersAGradeAlikeOnBothDevices)
{
    testing_support::TempDir dir;
    const std::string grade = text(spatialGrade());
    std::vector<fxhost::Frame> frames;
    // Both runs get the same grade, size and tiles; only the device and the output file differ.
    for (const char* device : {"cpu", "opencl"}) {
        const auto file = dir / (std::string(device) + ".png");
        const Output rendered =
            runHost("render --effect MirandelEditorPlugIn --set " + quoted("40=" + grade) +
                    " --size 96x64 --tile 32 --format RGfA --device " + device + " --output " + quoted(file.string()));
        ASSERT_EQ(rendered.status, 0) << device << ": " << rendered.text;
        // 96 by 64 in tiles of 32 gives 3 across and 2 down.
        EXPECT_NE(rendered.text.find("rendered 6 tiles"), std::string::npos) << rendered.text;
        frames.push_back(fxhost::readImage(file));
    }
    ASSERT_EQ(frames[0].pixels.size(), size_t(96 * 64));
    ASSERT_EQ(frames[1].pixels.size(), frames[0].pixels.size());
    float worst = 0.0f;
    for (size_t i = 0; i < frames[0].pixels.size(); ++i)
        for (const auto& [a, b] : {std::pair{frames[0].pixels[i].r, frames[1].pixels[i].r},
                                   {frames[0].pixels[i].g, frames[1].pixels[i].g},
                                   {frames[0].pixels[i].b, frames[1].pixels[i].b}}) {
            // Needed because std::max keeps its first argument when the second is NaN: a broken
            // pixel would otherwise leave worst unchanged and pass.
            ASSERT_TRUE(std::isfinite(a) && std::isfinite(b)) << "pixel " << i;
            worst = std::max(worst, std::fabs(a - b));
        }
    // Allows 0.0001 between the devices plus two steps of a 16-bit value, about 0.00013 together.
    EXPECT_LT(worst, 1e-4f + 2.0f / 65535.0f); // 16-bit pictures
    // Not the picture it was given: the grade's exposure brightened it.
    EXPECT_GT(frames[0].pixels[96 * 32 + 48].g, fxhost::ramp(96, 64).pixels[96 * 32 + 48].g + 0.05f);
}
