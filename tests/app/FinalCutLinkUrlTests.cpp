// The seven rules of opening URLs and files, delivered directly, before the main window exists
// and from a second start of the program; and hostile input that must change nothing.

#include <chrono>
#include <csignal>
#include <thread>

#include "app/timeline/ProjectStore.hpp"
#include "core/link/DroppedTimelineFiles.hpp"
#include "core/link/FrameFile.hpp"
#include "core/link/LinkFolder.hpp"
#include "core/link/LinkGradeFiles.hpp"
#include "core/link/LinkURL.hpp"
#include "tests/app/LinkAppSupport.hpp"

namespace {

using namespace link_app;
using testing_support::waitUntil;

constexpr const char* kEffect = "6A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D";

std::string fileURL(const fs::path& file)
{
    return QUrl::fromLocalFile(QString::fromStdString(file.string())).toString(QUrl::FullyEncoded).toStdString();
}

// A timeline effect's stored timeline of two clips.
void storeTimeline(const std::string& instance, const std::string& name)
{
    Project source = Project::demonstration();
    for (size_t i = 0; i < source.clips.size(); ++i)
        source.clips[i].timelineStart = double(i) * 10;
    const auto text = FinalCutLink::encode(FinalCutLink::LinkedTimeline::make(name, source.clips, std::nullopt));
    FinalCutLink::writeTimeline(*text, instance);
}

bool hasInstance(const Project& project, const std::string& instance)
{
    return std::any_of(project.clips.begin(), project.clips.end(),
                       [&](const ClipRecord& clip) { return clip.finalCutInstance == instance; });
}

using UrlRules = FinalCutLinkApp;

TEST_F(UrlRules, EachRuleDeliveredDirectly)
{
    AppDelegate app;
    app.applicationDidFinishLaunching();
    const std::string demo = app.project.clips[0].name;

    // 7: a URL of another scheme does nothing; 6 and 5: the scheme's other hosts only come forward.
    for (const std::vector<std::string>& urls :
         {std::vector<std::string>{"https://example.com/a.fcpxml"}, {"quorinpro://open"}, {"quorinpro://update"}}) {
        app.application(urls);
        EXPECT_EQ(app.project.clips[0].name, demo);
        EXPECT_FALSE(app.project.timelineName);
    }
    // 4: the editor links its clip.
    app.application({"quorinpro://editor?from=fcp&instance=" + std::string(kEffect)});
    EXPECT_TRUE(hasInstance(app.project, kEffect));
    EXPECT_TRUE(app.dirty()) << "a link is saved with the project";
    // 3: the timeline rebuilds the project from its stored timeline, before any editor URL.
    const std::string other = "11111111-2222-4333-8444-555555555555";
    storeTimeline(other, "Linked");
    app.application({"quorinpro://editor?instance=" + std::string(kEffect), "quorinpro://timeline?instance=" + other});
    EXPECT_EQ(app.project.timelineName, "Linked");
    EXPECT_EQ(app.project.finalCutTimeline, other);
    // 2: import loads incoming.fcpxml.
    FinalCutLink::writeIncomingTimeline(corpusEdit());
    app.application({"quorinpro://update", "quorinpro://import"});
    EXPECT_EQ(app.project.timelineName, "Edit: 25i/V1");
    // 1: a file comes first of all.
    std::string renamed = corpusEdit();
    replaceOnce(renamed, "Edit: 25i/V1", "From a file");
    writeText(home / "Opened.FCPXML", renamed);
    app.application({"quorinpro://update", "quorinpro://import", fileURL(home / "Opened.FCPXML")});
    EXPECT_EQ(app.project.timelineName, "From a file");
}

TEST_F(UrlRules, RequestsBeforeTheWindowWaitForTheLaunch)
{
    FinalCutLink::writeIncomingTimeline(corpusEdit());
    AppDelegate app;
    app.application({"quorinpro://import"});
    app.application({"quorinpro://editor?instance=" + std::string(kEffect)});
    EXPECT_EQ(app.pendingTimelineFile, FinalCutLink::incomingTimelineURL());
    EXPECT_EQ(app.pendingFinalCutInstance, kEffect);
    EXPECT_FALSE(app.project.timelineName);
    app.applicationDidFinishLaunching();
    EXPECT_FALSE(app.pendingTimelineFile);
    EXPECT_FALSE(app.pendingFinalCutInstance);
    EXPECT_EQ(app.project.timelineName, "Edit: 25i/V1");
    EXPECT_TRUE(hasInstance(app.project, kEffect));
}

// A running program in a home of its own, and second starts handing their URLs to it.
struct RunningProgram {
    testing_support::TempDir home;
    pid_t first = -1;

    testing_support::Environment environment() const
    {
        std::string service = home.path().filename().string();
        std::replace(service.begin(), service.end(), '-', '_');
        return {{"HOME", home.path().string()},
                {"XDG_CONFIG_HOME", (home / "config").string()},
                {"XDG_DATA_HOME", (home / "data").string()},
                {"XDG_STATE_HOME", (home / "state").string()},
                {"QT_QPA_PLATFORM", "offscreen"},
                {"QUORIN_APP_SERVICE", "com.quorinpro.test.t" + service}};
    }
    fs::path linkFolder() const { return home / "data" / "Quorin Pro" / "Final Cut"; }
    fs::path projects() const { return home / "data" / "Quorin Pro" / "Projects"; }

    bool start()
    {
        first = testing_support::startChild(QUORIN_PRO, {}, environment());
        return waitUntil([&] { return fs::exists(linkFolder() / "app.pid"); }, 30000);
    }
    // A second start with the URLs: it hands them over and ends.
    bool handOver(const std::vector<std::string>& urls) const
    {
        const auto status = testing_support::runChild(QUORIN_PRO, urls, environment());
        return status.exited && status.exitCode == 0;
    }
    std::optional<Project> project(const std::string& file) const
    {
        std::optional<Project> read;
        waitUntil(
            [&] {
                try {
                    read = Project::read(projects() / file);
                } catch (const std::exception&) {
                }
                return read.has_value();
            },
            10000);
        return read;
    }
    ~RunningProgram()
    {
        if (first > 0) {
            ::kill(first, SIGTERM);
            testing_support::waitChild(first);
        }
    }
};

TEST(UrlRulesProgram, EachRuleThroughASecondStart)
{
    testing_support::usePrivateSessionBus();
    testing_support::qtApplication();
    RunningProgram program;
    ASSERT_TRUE(program.start());

    // 7, 6, 5: nothing to save follows.
    for (const char* url : {"https://example.com/x.fcpxml", "quorinpro://open", "quorinpro://update"})
        EXPECT_TRUE(program.handOver({url})) << url;
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_FALSE(fs::exists(program.projects() / "Untitled.json"));
    EXPECT_EQ(::waitpid(program.first, nullptr, WNOHANG), 0) << "the first start still runs";

    // 4: the editor's clip is added and saved with the demonstration project.
    EXPECT_TRUE(program.handOver({"quorinpro://editor?instance=" + std::string(kEffect)}));
    const auto edited = program.project("Untitled.json");
    ASSERT_TRUE(edited);
    EXPECT_TRUE(hasInstance(*edited, kEffect));

    // 3: the timeline effect's stored timeline becomes the project.
    {
        testing_support::ScopedEnv data("XDG_DATA_HOME", (program.home / "data").string());
        testing_support::ScopedEnv homeEnv("HOME", program.home.path().string());
        storeTimeline("11111111-2222-4333-8444-555555555555", "Linked");
        FinalCutLink::writeIncomingTimeline(corpusEdit());
    }
    EXPECT_TRUE(program.handOver({"quorinpro://timeline?instance=11111111-2222-4333-8444-555555555555"}));
    const auto linked = program.project("Linked.json");
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->finalCutTimeline, "11111111-2222-4333-8444-555555555555");

    // 2: import.
    EXPECT_TRUE(program.handOver({"quorinpro://import"}));
    ASSERT_TRUE(program.project("Edit- 25i-V1.json"));

    // 1: a file named by its path.
    std::string renamed = corpusEdit();
    replaceOnce(renamed, "Edit: 25i/V1", "From a file");
    writeText(program.home / "Opened.fcpxml", renamed);
    EXPECT_TRUE(program.handOver({(program.home / "Opened.fcpxml").string()}));
    ASSERT_TRUE(program.project("From a file.json"));
}

using HostileLinkInput = FinalCutLinkApp;

TEST_F(HostileLinkInput, BadGradesTimelinesFramesPlayheadsAndDropsChangeNothing)
{
    AppDelegate app;
    app.applicationDidFinishLaunching();
    FinalCutLink::writeIncomingTimeline(corpusEdit());
    app.application({"quorinpro://import"});
    ASSERT_EQ(app.project.timelineName, "Edit: 25i/V1");
    app.project.finalCutTimeline = kEffect;
    const std::string before = json::compact(json::encode(app.project));
    const auto unchanged = [&] { return json::compact(json::encode(app.project)) == before; };

    // A grade.json with a number JSON cannot hold or an unknown enumeration value.
    const std::string clipEffect = "0B6E3A1C-6F7D-4B5E-9A2F-3C4D5E6F7A8B";
    std::string good = *FinalCutLink::encode(Grade{});
    std::string unknownEnum = good;
    replaceOnce(unknownEnum, "\"sRGB\"", "\"No Such Curve\"");
    for (const std::string& text :
         {std::string(good).replace(good.find("\"exposure\":0"), 12, "\"exposure\":NaN"),
          std::string(good).replace(good.find("\"exposure\":0"), 12, "\"exposure\":1e999"), unknownEnum}) {
        FinalCutLink::writeGrade(text, clipEffect);
        app.status->setText("");
        app.linkFinalCut(clipEffect);
        EXPECT_TRUE(unchanged()) << text;
        EXPECT_TRUE(app.status->text().startsWith("The grade of the Final Cut effect was refused: ")) << text;
    }
    // A timeline.json of another effect with a bad grade.
    const std::string timelineEffect = "11111111-2222-4333-8444-555555555555";
    std::string timeline = *FinalCutLink::encode(FinalCutLink::LinkedTimeline::make("T", {ClipRecord{}}, std::nullopt));
    replaceOnce(timeline, "\"sRGB\"", "\"No Such Curve\"");
    FinalCutLink::writeTimeline(timeline, timelineEffect);
    app.linkTimeline(timelineEffect);
    EXPECT_TRUE(unchanged());
    EXPECT_TRUE(app.status->text().startsWith("The timeline of the Final Cut effect was refused: "));

    // A frame file whose header claims more than it holds, sent by a second process: the picture
    // shown (the selected clip's, loaded at launch) stays.
    const auto picture = [&app] { return app.source ? app.source->cacheKey() : 0; };
    waitUntil([&app] { return !app.frameLoading; }, 5000);
    const auto pictureBefore = picture();
    runPeer({"lying-frame", kEffect});
    waitUntil([] { return false; }, 300);
    EXPECT_FALSE(app.timelineFrame);
    EXPECT_EQ(picture(), pictureBefore);
    EXPECT_TRUE(unchanged());

    // Playhead texts that are no time.
    for (const char* text : {"nan", "inf", "-1", "12s", ""})
        runPeer({"playhead", text});
    waitUntil([] { return false; }, 300);
    EXPECT_TRUE(app.lastFinalCutSeconds.empty());
    EXPECT_TRUE(unchanged());

    // A dropped file that is no FCPXML: its message, and nothing else.
    writeText(home / "Notes.fcpxml", "<html><body>not a project</body></html>");
    app.loadTimeline(FinalCutTimelineDrop::fromFile(home / "Notes.fcpxml"));
    QMessageBox* shown = alert("errorAlert");
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->text(), "The FCPXML contains no project with a timeline.");
    EXPECT_TRUE(unchanged());
}

} // namespace
