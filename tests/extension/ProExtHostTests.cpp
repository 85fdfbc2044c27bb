// The extension loaded by proexthost, as the editor would run it, driven from this process over
// the host's command line and the session bus.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QImage>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/link/LinkFolder.hpp"
#include "core/link/LinkNotifications.hpp"
#include "platform/notify/HostEditor.hpp"
#include "platform/proext/ProExtensionEntry.hpp"
#include "tests/extension/ExtensionTestSupport.hpp"
#include "tests/extension/ProExtHost.hpp"

using extension_tests::Host;
using extension_tests::Recorder;
using extension_tests::roundTrip;
using testing_support::readFile;
using testing_support::waitUntil;

namespace {

// The fixtures are the tests' own small timelines in the source tree; the corpus below comes from
// the separate test data folder.
const std::filesystem::path kFixtures = std::filesystem::path(QUORIN_TEST_SOURCE_DIR) / "fixtures";
const std::filesystem::path kCorpus = std::filesystem::path(QUORIN_TEST_DATA_DIR) / "fcpxml";
// The timeline most tests open. Their expected numbers rest on its sequence starting at 3600 s,
// lasting 60 s and counting in 25ths: 12.48 s into it is host time 3612.48, or 90312/25. Changing
// the fixture changes those numbers.
const std::string kReel = (kFixtures / "reel-25.fcpxml").string();

// Compared whole with the panel's status line, so a new wording in the panel has to be repeated
// here.
const std::string kNotInstalled = "The Quorin Pro app is not installed or not registered with the desktop.";

// Gives the accepted types in order for indexes 0 to 13: 0 is v1-20, 12 is v1-8 and 13 is the type
// without a version.
std::string timelineType(int index)
{
    return index < 13 ? "com.apple.finalcutpro.xml.v1-" + std::to_string(20 - index) : "com.apple.finalcutpro.xml";
}

} // namespace

TEST(ExtensionHost, EachAcceptedTypeDroppedWritesIncomingAndAsksForImport)
{
    Host host({kReel});
    ASSERT_TRUE(host.ready());
    const std::string corpus = readFile(kCorpus / "maya_fcp.fcpxmld" / "Info.fcpxml");
    ASSERT_FALSE(corpus.empty());
    for (int index = 0; index < 14; ++index) {
        const std::string type = timelineType(index);
        // The trailing comment makes each payload differ, so a file left from the drop before
        // cannot pass for this one.
        const std::string payload = corpus + "<!-- " + type + " -->\n";
        EXPECT_EQ(host.drop(type, payload), "drop accepted") << type;
        EXPECT_EQ(readFile(host.incoming()), payload) << type;
        // The recorder's log grows over the whole run, so after index 0 it must hold one URL and
        // after index 13 fourteen. Waiting here also lets each launch be logged before the next
        // drop.
        ASSERT_TRUE(host.waitForOpened(size_t(index) + 1)) << type;
    }
    // Exactly fourteen equal entries: a drop that asked twice would make the list too long.
    EXPECT_EQ(host.opened(), std::vector<std::string>(14, "quorinpro://import"));
    EXPECT_EQ(host.state("status"), "Project sent to Quorin Pro. Drag it again after editing the timeline.");

    // The real home of the user database, private to the user; not $HOME.
    struct stat folder { };
    // The folder above incoming.fcpxml is checked, not the file: 0700 leaves group and others no
    // access.
    ASSERT_EQ(::stat(host.incoming().parent_path().c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_TRUE(std::filesystem::is_empty(host.environmentHome()));
    // This is the test process's own variable. Host removes it from the child's environment when
    // the test passes none, so nothing may appear under it; it can also be unset, hence the null
    // check.
    const char* const dataHome = std::getenv("XDG_DATA_HOME");
    EXPECT_FALSE(dataHome && std::filesystem::exists(std::filesystem::path(dataHome) / "Quorin Pro"));
    // The file must stand alone, so a temporary file surviving one of the fourteen replacements is
    // caught.
    for (const auto& entry : std::filesystem::directory_iterator(host.incoming().parent_path()))
        EXPECT_EQ(entry.path().filename(), "incoming.fcpxml") << "left behind";
}

TEST(ExtensionHost, ARefusedDropWritesNothingAndOpensNothing)
{
    Host host({kReel});
    ASSERT_TRUE(host.ready());
    // v1-7 lies one below the lowest accepted version, v1-8.
    EXPECT_EQ(host.drop("com.apple.finalcutpro.xml.v1-7", "<fcpxml version=\"1.7\"/>"), "drop refused");
    EXPECT_FALSE(std::filesystem::exists(host.incoming()));
    // The click gives the log something to wait for, as the absence of a launch cannot be waited
    // for. An import asked for by the drop would stand in the log beside the open URL.
    host.send("click OpenQuorinPro");
    ASSERT_TRUE(host.waitForOpened(1));
    EXPECT_EQ(host.opened(), std::vector<std::string>{"quorinpro://open"});
}

TEST(ExtensionHost, AProjectThatCannotBeWrittenIsReportedAndNotImported)
{
    Host host({kReel});
    ASSERT_TRUE(host.ready());
    // A folder where the file should be: the replacement cannot take its place.
    std::filesystem::create_directories(host.incoming() / "occupied");
    // The answer to the drop covers only the type and bytes being taken; the failed write shows in
    // the status afterwards.
    EXPECT_EQ(host.drop("com.apple.finalcutpro.xml", "<fcpxml version=\"1.10\"/>"), "drop accepted");
    EXPECT_EQ(host.state("status"), "Could not hand the project to Quorin Pro: Is a directory");
    // The obstacle is still there with its content, so the failed replacement did not clear it
    // away.
    EXPECT_TRUE(std::filesystem::is_directory(host.incoming() / "occupied"));
    host.send("click OpenQuorinPro");
    ASSERT_TRUE(host.waitForOpened(1));
    EXPECT_EQ(host.opened(), std::vector<std::string>{"quorinpro://open"});
}

TEST(ExtensionHost, WithoutAnOpenerForTheSchemeTheUserIsTold)
{
    Host host({kReel}, Host::Opener::none);
    ASSERT_TRUE(host.ready());
    host.send("click OpenQuorinPro");
    // The status is asked for again until it changes, because the failed launch may be noticed
    // after the click was handled. Each state() call reads only output that came after its own
    // request.
    EXPECT_TRUE(waitUntil([&] { return host.state("status") == kNotInstalled; }));
}

TEST(ExtensionHost, AProjectTheDesktopCannotHandOverSaysTheAppIsNotInstalled)
{
    // No opener at all, and one whose handler fails (as xdg-open does without a handler).
    const std::pair<Host::Opener, Host::Environment> openers[] = {
        {Host::Opener::none, {}},
        {Host::Opener::recorder, {{"OPEN_WITH", "/bin/false"}}},
    };
    // Each opener gets a fresh host, so the second round cannot see the first one's file or
    // status. In that round the recorder logs the URL and then becomes /bin/false, whose exit code
    // 1 is what the host sees.
    for (const auto& [opener, environment] : openers) {
        Host host({kReel}, opener, std::nullopt, environment);
        ASSERT_TRUE(host.ready());
        EXPECT_EQ(host.drop("com.apple.finalcutpro.xml", "<fcpxml version=\"1.10\"/>"), "drop accepted");
        EXPECT_EQ(readFile(host.incoming()), "<fcpxml version=\"1.10\"/>") << "written before the hand-over";
        EXPECT_TRUE(waitUntil([&] { return host.state("status") == kNotInstalled; })) << host.state("status");
    }
}

TEST(ExtensionHost, AMovedDataFolderTakesTheDropWhereTheApplicationLooks)
{
    const testing_support::TempDir moved;
    // Sets the variable for this process too, so that FinalCutLink's paths below resolve as the
    // application's would. The host gets the same folder through its own list of variables.
    const testing_support::ScopedEnv data("XDG_DATA_HOME", moved.path().string());
    Host host({kReel}, Host::Opener::recorder, std::nullopt,
              {{"XDG_DATA_HOME", QString::fromStdString(moved.path().string())}});
    ASSERT_TRUE(host.ready());
    EXPECT_EQ(host.drop("com.apple.finalcutpro.xml", "<fcpxml version=\"1.11\"/>"), "drop accepted");
    EXPECT_EQ(readFile(FinalCutLink::incomingTimelineURL()), "<fcpxml version=\"1.11\"/>");
    // Three steps up drop incoming.fcpxml, Final Cut and Quorin Pro, which must leave the moved
    // folder itself.
    EXPECT_EQ(FinalCutLink::incomingTimelineURL().parent_path().parent_path().parent_path(), moved.path());
    EXPECT_TRUE(std::filesystem::is_empty(host.environmentHome()));
}

TEST(ExtensionHost, AUserDatabaseWithoutAnAbsoluteHomeTakesNoProject)
{
    for (const std::string home : {"", "relative/home"}) {
        // A home passed here goes into the passwd line as it is; only std::nullopt makes Host fall
        // back to its account folder.
        Host host({kReel}, Host::Opener::recorder, home);
        ASSERT_TRUE(host.ready());
        EXPECT_EQ(host.drop("com.apple.finalcutpro.xml", "<fcpxml version=\"1.10\"/>"), "drop accepted");
        EXPECT_EQ(host.state("status"), "Could not hand the project to Quorin Pro: No such file or directory") << home;
        // As the failed drop must not launch anything, the click's open URL has to be the only
        // entry.
        host.send("click OpenQuorinPro");
        ASSERT_TRUE(host.waitForOpened(1));
        EXPECT_EQ(host.opened(), std::vector<std::string>{"quorinpro://open"}) << home;
    }
}

TEST(ExtensionHost, APlayheadMovePostsTheSecondsFromTheSequenceStart)
{
    // Listening starts before the host does, or the post made on opening the panel could be
    // missed.
    Recorder playheads(FinalCutLink::playheadChanged);
    Host host({(kCorpus / "maya_fcp.fcpxmld" / "Info.fcpxml").string()});
    ASSERT_TRUE(host.ready());
    // Opening the panel posts the start.
    ASSERT_TRUE(waitUntil([&] { return playheads.has("0.000000"); }));
    host.send("move 10");
    ASSERT_TRUE(waitUntil([&] { return playheads.has("10.000000"); }));
    host.send("move 12.48");
    ASSERT_TRUE(waitUntil([&] { return playheads.has("12.480000"); }));
    // The full list, not just has(): each move is posted once and in order, with nothing between.
    EXPECT_EQ(playheads.objects, (std::vector<std::string>{"0.000000", "10.000000", "12.480000"}));
    // The host's own time counts from its origin, not from the sequence start: 8669952/2400 is
    // 3612.48, which is the posted 12.48 plus the start at 3600.
    EXPECT_EQ(host.state("playhead"), "8669952/2400");
}

TEST(ExtensionHost, PlaybackOnATimerPostsEveryFrame)
{
    Recorder playheads(FinalCutLink::playheadChanged);
    Host host({"--play", "20", kReel});
    ASSERT_TRUE(host.ready());
    ASSERT_TRUE(waitUntil([&] { return playheads.objects.size() >= 4; }));
    host.send("pause");
    // Only the first four are compared, as more frames may be posted before the pause takes
    // effect. The steps of 0.04 s are one frame at 25 per second, so a skipped frame would show as
    // a gap.
    EXPECT_EQ(std::vector<std::string>(playheads.objects.begin(), playheads.objects.begin() + 4),
              (std::vector<std::string>{"0.000000", "0.040000", "0.080000", "0.120000"}));
}

TEST(ExtensionHost, ASeekFromAnotherProcessMovesTheHostPlayhead)
{
    Host host({kReel});
    ASSERT_TRUE(host.ready());
    Recorder playheads(FinalCutLink::playheadChanged);
    // Marks the end of the output so far, so that line() finds only a playhead line printed after
    // the seek.
    size_t from = host.output().size();
    platform::notify::post(FinalCutLink::seekRequested, "12.48");
    // The seek counts from the sequence start: 3600 + 12.48 = 3612.48, or 90312/25.
    EXPECT_EQ(host.line("playhead ", &from), "playhead 90312/25 3612.48");
    EXPECT_EQ(host.state("playhead"), "90312/25");
    ASSERT_TRUE(waitUntil([&] { return playheads.has("12.480000"); }));
    // The editor keeps its playhead on the sequence: a seek past its end stops at the end.
    from = host.output().size();
    // The mark was taken anew because the state answer above also begins with "playhead " and
    // would be found first. The sequence ends at 3600 + 60 = 3660, so the seek to 100 is posted
    // back as 60.
    platform::notify::post(FinalCutLink::seekRequested, "100");
    EXPECT_EQ(host.line("playhead ", &from), "playhead 3660/1 3660");
    ASSERT_TRUE(waitUntil([&] { return playheads.has("60.000000"); }));
}

TEST(ExtensionHost, SeekPayloadsThatAreNotFiniteChangeNothing)
{
    Host host({kReel});
    ASSERT_TRUE(host.ready());
    size_t from = host.output().size();
    // These cover not-a-number, both infinities, a signed spelling and 1e400, which is too large
    // for a double.
    for (const char* hostile : {"nan", "inf", "-inf", "1e400", "+nan"})
        platform::notify::post(FinalCutLink::seekRequested, hostile);
    // Handled in order: the first move seen is this one's, read from its leading number.
    platform::notify::post(FinalCutLink::seekRequested, " 2s");
    // Any earlier payload that moved the playhead would have printed its line first. The leading
    // blank and the trailing letter are passed over: 3600 + 2 = 3602, or 90050/25.
    EXPECT_EQ(host.line("playhead ", &from), "playhead 90050/25 3602");
    EXPECT_EQ(host.state("playhead"), "90050/25");
}

TEST(ExtensionHost, APlayheadRequestFromAnotherProcessIsAnswered)
{
    Host host({kReel});
    ASSERT_TRUE(host.ready());
    size_t from = host.output().size();
    host.send("move 1.2");
    ASSERT_TRUE(host.line("playhead ", &from));
    // Lets the move's own post go by before the recorder exists, so the single entry below can
    // only be the answer to the request.
    ASSERT_TRUE(roundTrip());
    Recorder playheads(FinalCutLink::playheadChanged);
    platform::notify::post(FinalCutLink::playheadRequested, "");
    ASSERT_TRUE(waitUntil([&] { return !playheads.objects.empty(); }));
    EXPECT_EQ(playheads.objects, std::vector<std::string>{"1.200000"});
}

TEST(ExtensionHost, AnEditOfTheLengthIsPostedAndShown)
{
    Recorder edits(FinalCutLink::timelineEdited);
    Host host({kReel});
    ASSERT_TRUE(host.ready());
    host.send("length 30");
    ASSERT_TRUE(waitUntil([&] { return !edits.objects.empty(); }));
    // The post carries the project's name, not the new length.
    EXPECT_EQ(edits.objects, std::vector<std::string>{"Reel 25"});
    EXPECT_EQ(host.state("status"),
              "The timeline changed length. Drag the project again so Quorin Pro knows the new edit.");
}

TEST(ExtensionHost, CorpusProjectsOpenAtTheirStart)
{
    // The start is compared as the text value/timescale, so an equal but reduced fraction would
    // fail.
    struct Case {
        std::filesystem::path file;
        std::string project;
        std::string start;
    };
    // The starts keep the timescale the host reports: 6918912000/1920000 is 3603.6 s. One case
    // passes an .fcpxmld bundle itself and another the Info.fcpxml inside one. Without a project
    // the time is 0/0, which is no valid time, unlike 0/1.
    const Case cases[] = {
        {kCorpus / "maya_fcp.fcpxmld" / "Info.fcpxml", "Maya Profile v1", "3600/1"},
        {kCorpus / "2997fps-rubric-clips.fcpxmld", "2997fps-rubric-clips", "0/1"},
        {kCorpus / "MulticamMarkers2.fcpxml", "Test Project", "6918912000/1920000"},
        {kCorpus / "25i.fcpxml", "25i_V1", "0/1"},
        {kCorpus / "80_collins_commercial.v1.6.fcpxml", "80 Collins - Commercial 2 - Edit 2", "0/1"},
        {kFixtures / "no-project.fcpxml", "No project open", "0/0"},
    };
    for (const Case& c : cases) {
        Host host({c.file.string()});
        ASSERT_TRUE(host.ready()) << c.file;
        EXPECT_EQ(host.state("project"), c.project) << c.file;
        EXPECT_EQ(host.state("playhead"), c.start) << c.file;
    }
}

TEST(ExtensionHost, AnotherApplicationAsHostGivesNoTimeline)
{
    // Made before the host, so the empty list at the end also rules out a post on opening the
    // panel.
    Recorder playheads(FinalCutLink::playheadChanged);
    Host host({"--not-video-editor", kReel});
    ASSERT_TRUE(host.ready());
    EXPECT_EQ(host.state("project"), "No project open");
    size_t from = host.output().size();
    platform::notify::post(FinalCutLink::seekRequested, "5");
    platform::notify::post(FinalCutLink::playheadRequested, "");
    host.send("move 1");
    // The host moves its own playhead; the panel, without a timeline, says nothing of it.
    ASSERT_TRUE(host.line("playhead ", &from));
    // 3600 + 1 = 3601, or 90025/25: the move took effect, not the seek to 5, which would have
    // given 90125/25.
    EXPECT_EQ(host.state("playhead"), "90025/25");
    // Gives posts still under way time to arrive before the list is checked for being empty.
    ASSERT_TRUE(roundTrip());
    EXPECT_TRUE(playheads.objects.empty());
}

TEST(ExtensionHost, ShowsThePanelAtItsOwnSize)
{
    Host host({kReel});
    ASSERT_TRUE(host.ready());
    const std::filesystem::path picture = host.folder() / "panel.png";
    host.send("snapshot " + picture.string());
    // Commands are worked through in order, so this answer means the picture has been written and
    // can be read.
    EXPECT_EQ(host.state("project"), "Reel 25"); // after the snapshot
    // An image that cannot be loaded has size 0 by 0, so a missing file fails here too.
    EXPECT_EQ(QImage(QString::fromStdString(picture.string())).size(), QSize(370, 400));
}

TEST(ExtensionHost, HoldsTheEditorBusNameWhileItRuns)
{
    extension_tests::widgetApplication(); // on the hosts' bus
    // sessionBus() connects on first use and keeps that connection for the process, so the
    // application has to be set up before this.
    QDBusConnectionInterface* const bus = QDBusConnection::sessionBus().interface();
    ASSERT_NE(bus, nullptr);
    {
        Host host({kReel});
        ASSERT_TRUE(host.ready());
        EXPECT_TRUE(bus->isServiceRegistered(platform::notify::kHostEditorService).value());
        // The name is already taken, yet the second host must start and work; it only reports on
        // standard error that it lacks the name.
        Host second({kReel});
        ASSERT_TRUE(second.ready());
        second.send("quit");
        ASSERT_TRUE(second.process().waitForFinished(5000));
        EXPECT_NE(second.process().readAllStandardError().find("running without the name"), std::string::npos);
        // The second host's exit must not release the name the first one holds.
        EXPECT_TRUE(bus->isServiceRegistered(platform::notify::kHostEditorService).value());
        host.send("quit");
        ASSERT_TRUE(host.process().waitForFinished(5000));
        EXPECT_EQ(host.process().exitCode(), 0);
    }
    // Polled, because the bus may drop the name a moment after the process has ended.
    EXPECT_TRUE(waitUntil([&] { return !bus->isServiceRegistered(platform::notify::kHostEditorService).value(); }));
}

TEST(ExtensionLibrary, ShowsOnlyItsEntryPoints)
{
    // RTLD_NOW resolves every function at once, so a missing symbol fails here and not at a later
    // call. RTLD_NODELETE keeps the library mapped after dlclose.
    void* const library = ::dlopen(QUORIN_EXTENSION_LIBRARY, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    ASSERT_NE(library, nullptr) << ::dlerror();
    const auto version =
        reinterpret_cast<ProExtensionVersionFunction>(::dlsym(library, platform::proext::kVersionSymbol));
    // Stops the test before a null function pointer would be called on the next line.
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version(), platform::proext::kInterfaceVersion);
    EXPECT_NE(::dlsym(library, platform::proext::kPrincipalSymbol), nullptr);
    // The panel's own code and the libraries built into it stay inside.
    for (const char* inside : {"_ZN9extension13TimelineTypesEv",
                               "_ZN8platform5paths11accountHomeERNSt10filesystem7__cxx114pathERSt10error_code",
                               "_ZN12FinalCutLink12playheadTextB5cxx11Ed"})
        EXPECT_EQ(::dlsym(library, inside), nullptr) << inside;
    ::dlclose(library);
}
