// The link to Final Cut through the controller, headless: drops and adoption, pushes, a second
// process moving the playhead and sending frames, the URL rules and hostile input.

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDropEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "app/library/ClipCard.hpp"
#include "app/shell/App.hpp"
#include "app/timeline/FinalCutLinking.hpp"
#include "app/timeline/ProjectStore.hpp"
#include "app/timeline/TimelineDropView.hpp"
#include "app/timeline/WelcomeText.hpp"
#include "core/link/DroppedTimelineFiles.hpp"
#include "core/link/FrameFile.hpp"
#include "core/link/LinkFolder.hpp"
#include "core/link/LinkGradeFiles.hpp"
#include "core/link/LinkNotifications.hpp"
#include "core/link/PluginInfo.hpp"
#include "platform/paths/Files.hpp"
#include "tests/app/LinkAppSupport.hpp"
#include "tests/app/StripCards.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/support/EventLoopWait.hpp"
#include "tests/support/NotificationRecorder.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/WidgetApplication.hpp"

namespace {

using namespace link_app;

// One project goes through the whole test, so the order of the steps matters: the first drop
// creates it, the grades are set on it, the second drop must keep them, and the pushes and
// playhead moves use the clips that result.
TEST_F(FinalCutLinkApp, DropAdoptRegradeAndDropTheTrimmedEditAgain)
{
    AppDelegate app;
    app.applicationDidFinishLaunching();
    ASSERT_TRUE(app.window);
    EXPECT_TRUE(app.welcomeWindow && app.welcomeWindow->isVisible()) << "the demonstration waits for a timeline";

    // A file of another timeline already has the name this one maps to: it must be left alone.
    Project other = Project::demonstration();
    // The timeline dropped below is called "Edit: 25i/V1". Its colon and slash become dashes in a
    // file name, which gives exactly this name, so the new project has to move on to "Edit- 25i-V1
    // 2.json".
    other.timelineName = "Edit- 25i-V1";
    other.clips[0].timelineStart = 0.0;
    ProjectStore::save(other);
    const fs::path othersFile = ProjectStore::folder() / "Edit- 25i-V1.json";
    const std::string othersText = readText(othersFile);

    writeText(home / "Edit.fcpxml", corpusEdit());
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QString::fromStdString((home / "Edit.fcpxml").string()))});
    // Before the first timeline the drop area is in the welcome window. Later drops go to the main
    // window's content.
    auto* waiting = app.welcomeWindow->findChild<TimelineDropView*>("waitingView");
    ASSERT_TRUE(waiting);
    dropOnto(*waiting, files);
    // The import finishes after the drop has returned, so the event loop has to run until the
    // project carries the new name.
    ASSERT_TRUE(waitUntil([&] { return app.project.timelineName == "Edit: 25i/V1"; }));
    EXPECT_EQ(FinalCutLink::readLastDroppedTimeline(), corpusEdit());
    const fs::path file = ProjectStore::folder() / "Edit- 25i-V1 2.json";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(readText(othersFile), othersText);
    EXPECT_TRUE(app.window->isVisible());
    EXPECT_FALSE(app.welcomeWindow->isVisible());
    EXPECT_EQ(app.window->windowTitle(), "Quorin Pro — Edit: 25i/V1");

    // Grade two clips and save.
    const ClipRecord* clip1 = named(app.project, "Clip 1");
    const ClipRecord* clip2 = named(app.project, "Clip 2");
    ASSERT_TRUE(clip1 && clip2);
    // Ids and grades are kept as copies, because the next drop adds a clip to the list, and
    // pointers into it cannot be relied on after that.
    const Uuid id1 = clip1->id, id2 = clip2->id;
    for (ClipRecord& clip : app.project.clips) {
        if (clip.id == id1)
            clip.grade.exposure = 0.8;
        if (clip.id == id2)
            clip.grade.saturation = 1.3;
    }
    const Grade grade1 = named(app.project, "Clip 1")->grade;
    const Grade grade2 = named(app.project, "Clip 2")->grade;
    // The grades were set directly on the records, so they are written to the project's file by
    // hand before the next drop.
    ProjectStore::save(app.project);
    const size_t clipsBefore = app.project.clips.size();

    // The trimmed edit, dropped as data: the clips carry over, the new one starts ungraded.
    QMimeData xml;
    xml.setData("com.apple.finalcutpro.xml.v1-11", QByteArray::fromStdString(trimmedEdit()));
    dropOnto(contentOf(app), xml);
    // The new clip exists only in the trimmed edit, so its arrival shows that the second import is
    // done.
    ASSERT_TRUE(waitUntil([&] { return named(app.project, "New Clip") != nullptr; }));
    EXPECT_EQ(app.project.clips.size(), clipsBefore + 1);
    EXPECT_EQ(named(app.project, "Clip 1")->id, id1);
    EXPECT_EQ(named(app.project, "Clip 1")->grade, grade1);
    EXPECT_EQ(named(app.project, "Clip 2")->id, id2);
    EXPECT_EQ(named(app.project, "Clip 2")->grade, grade2);
    // The length comes from the new edit while the id and grade come from the old project: a trim
    // must not cost a clip its grade.
    EXPECT_DOUBLE_EQ(*named(app.project, "Clip 2")->sourceDuration, 2.4);
    const Grade& fresh = named(app.project, "New Clip")->grade;
    // An optional equals a vector only when it holds one, so this asks for flows set to an empty
    // list, not for unset flows.
    EXPECT_EQ(fresh.flows, std::vector<Flow>{});
    EXPECT_EQ(fresh.workingSpace, WorkingSpace::davinci);
    EXPECT_DOUBLE_EQ(fresh.exposure, 0.0);
    // Read from the same file as before: dropping the timeline again updates its project and does
    // not leave the saved one behind.
    const std::optional<Project> stored = ProjectStore::read(file);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->clips.size(), clipsBefore + 1);
    EXPECT_EQ(readText(othersFile), othersText);

    // Push: the project linked to a timeline effect, the selected clip to a per-clip effect.
    testing_support::NotificationRecorder pushes(FinalCutLink::gradeChanged);
    // There are two kinds of link: the project as a whole belongs to a timeline effect, a single
    // clip to a per-clip effect. One push has to serve both, each announced under its own id.
    app.project.finalCutTimeline = kTimelineEffect;
    for (ClipRecord& clip : app.project.clips)
        if (clip.id == id1)
            clip.finalCutInstance = kClipEffect;
    app.project.selected = id1;
    app.scheduleFinalCutPush();
    ASSERT_TRUE(waitUntil([&] { return pushes.has(kTimelineEffect) && pushes.has(kClipEffect); }));
    EXPECT_EQ(FinalCutLink::readGrade(kClipEffect), grade1);
    const auto timeline = FinalCutLink::readTimeline(kTimelineEffect);
    ASSERT_TRUE(timeline);
    EXPECT_EQ(timeline->name, "Edit: 25i/V1");
    EXPECT_EQ(timeline->editable().size(), app.project.clips.size());
    // The same values again write nothing.
    const size_t posted = pushes.objects.size();
    app.scheduleFinalCutPush();
    // The condition never holds, so this is a plain wait with the event loop running. It gives an
    // unwanted push the time to appear before the count is compared.
    testing_support::waitUntil([] { return false; }, 300);
    EXPECT_EQ(pushes.objects.size(), posted);

    // A second process moves Final Cut's playhead into Clip 2: the application follows.
    const ClipRecord& target = *named(app.project, "Clip 2");
    // One second past the clip's start, safely inside its 2.4 seconds.
    const double inClip2 = *target.timelineStart + 1.0;
    runPeer({"playhead", FinalCutLink::playheadText(inClip2)});
    ASSERT_TRUE(waitUntil([&] { return app.project.selected == id2; }));
    // The playhead speaks in timeline time, the clip keeps a time in its source file. The two
    // differ by where the clip starts and what was trimmed, hence the conversion.
    EXPECT_NEAR(named(app.project, "Clip 2")->seconds, *target.fileSecondsAtTimeline(inClip2), 1e-9);

    // The timeline effect sends a frame from inside Clip 1: it is selected, and its next frame shown.
    const double inClip1 = *named(app.project, "Clip 1")->timelineStart + 0.5;
    runPeer({"frame", kTimelineEffect, std::to_string(inClip1)});
    ASSERT_TRUE(waitUntil([&] { return app.project.selected == id1; }));
    ASSERT_TRUE(app.timelineFrame);
    // to_string keeps six decimals, so the expected value takes the same way through text.
    // Comparing with inClip1 itself could fail on the rounding alone.
    EXPECT_DOUBLE_EQ(app.timelineFrame->seconds, std::stod(std::to_string(inClip1)));
    // A later time, still inside Clip 1, so the selection stays and this frame can become the
    // shown source.
    runPeer({"frame", kTimelineEffect, std::to_string(inClip1 + 0.2)});
    ASSERT_TRUE(waitUntil([&] { return app.sourceID == id1; }));
    EXPECT_EQ(app.source->size(), QSize(2, 1));
    EXPECT_NEAR(app.scrubber->doubleValue(), named(app.project, "Clip 1")->seconds, 1e-6)
        << "the position slider shows the frame's time";
}

TEST_F(FinalCutLinkApp, TheChooserListsEveryUsableTimeline)
{
    AppDelegate app;
    app.applicationDidFinishLaunching();
    std::string xml = corpusEdit();
    const size_t begin = xml.find("<project name=");
    const size_t end = xml.find("</project>") + std::string("</project>").size();
    // Copies the whole project element, closing tag included, and gives the copy another name.
    // Inserted right after the first, it makes a document with two usable timelines.
    std::string second = xml.substr(begin, end - begin);
    replaceOnce(second, "name=\"Edit: 25i/V1\"", "name=\"Second\"");
    xml.insert(end, second);
    app.loadTimeline(FinalCutTimelineDrop::fromXml(xml));
    QDialog* chooser = nullptr;
    // The dialog is not returned by loadTimeline, so it is looked up by object name among the open
    // windows until it is visible.
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == "timelineChooser" && widget->isVisible())
                chooser = qobject_cast<QDialog*>(widget);
        return chooser != nullptr;
    }));
    auto* menu = chooser->findChild<QComboBox*>();
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->count(), 2);
    EXPECT_TRUE(menu->itemText(0).startsWith("1. Edit: 25i/V1 ("));
    EXPECT_TRUE(menu->itemText(1).startsWith("2. Second ("));
    // The rows count from 1 but the index from 0, so index 1 is the row "2. Second".
    menu->setCurrentIndex(1);
    chooser->accept();
    ASSERT_TRUE(waitUntil([&] { return app.project.timelineName == "Second"; }));
}

TEST_F(FinalCutLinkApp, AdoptionNoticesUniqueIdsAndTheWaitingView)
{
    AppDelegate app;
    app.applicationDidFinishLaunching();
    EXPECT_EQ(app.waitingDetail->text().toStdString(), WelcomeText::kInstructions);

    // Linked to a timeline effect without timeline clips: the prefix, and still the welcome window.
    app.linkTimeline(kTimelineEffect);
    EXPECT_TRUE(app.waitingDetail->text().startsWith(WelcomeText::kLinkedPrefix));
    EXPECT_TRUE(app.welcomeWindow->isVisible());
    EXPECT_EQ(app.status->text(), FinalCutLinking::kLinkedWithoutTimeline);

    // The 3 is the number of skipped items, which comes back in the notice below.
    FinalCutTimeline::Timeline timeline{"Edit", {}, 3};
    for (int i = 0; i < 2; ++i) {
        ClipRecord clip;
        clip.id = Uuid::random();
        clip.name = "C" + std::to_string(i);
        clip.timelineStart = i * 5.0;
        clip.sourceDuration = 5.0;
        timeline.clips.push_back(clip);
    }
    // Two clips with one id would make every lookup by id ambiguous. The first keeps the id, the
    // second must get a new one on adoption.
    timeline.clips[1].id = timeline.clips[0].id;
    app.useTimeline(timeline);
    EXPECT_EQ(app.timelineNotice,
              " · timeline imported from Final Cut · 3 unsupported items skipped · linked to the "
              "QUORIN PRO for Timeline effect");
    EXPECT_EQ(app.project.finalCutTimeline, kTimelineEffect)
        << "the link of a project without Final Cut clips carries over";
    ASSERT_EQ(app.project.clips.size(), 2u);
    EXPECT_EQ(app.project.clips[0].id, timeline.clips[0].id);
    EXPECT_NE(app.project.clips[1].id, timeline.clips[0].id);
    EXPECT_TRUE(app.window->isVisible());
    EXPECT_FALSE(app.welcomeWindow->isVisible());

    // A drag of a movie file is refused on entering and on dropping.
    QMimeData movie;
    movie.setUrls({QUrl::fromLocalFile("/media/a.mov")});
    auto& view = contentOf(app);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &movie, Qt::LeftButton, Qt::NoModifier);
    // The event is sent straight to the view, without a real drag. Refusing it matters beyond the
    // cursor: Qt delivers no drop to a widget that has not accepted the drag.
    QApplication::sendEvent(&view, &enter);
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_FALSE(view.highlighted());
}

TEST_F(FinalCutLinkApp, PluginSubtitleAndTheAdjustmentLayerWarning)
{
    AppDelegate app;
    app.applicationDidFinishLaunching();
    EXPECT_EQ(app.pluginSubtitle->text(), "Final Cut plug-in: not loaded yet");
    FinalCutLink::writePluginInfo({"120", "1.2", std::nullopt});
    // Writing the information does not change the label by itself; the controller has to read it
    // again.
    app.refreshPluginVersion();
    EXPECT_TRUE(app.pluginSubtitle->text().startsWith("Final Cut plug-in 1.2"));

    // The per-clip effect sits on an adjustment layer of the last dropped project: warned, and linked.
    FinalCutLink::keepLastDroppedTimeline("<fcpxml><video ref=\"r2\" role=\"adjustments\"><param value=\"" +
                                          std::string(kClipEffect) + "\"/></video></fcpxml>");
    app.linkFinalCut(kClipEffect);
    EXPECT_TRUE(alert("adjustmentLayerWarning"));
    // The new clip is added at the end. The reference is not used after the second link call,
    // since a longer list could move its records.
    const ClipRecord& linked = app.project.clips.back();
    EXPECT_EQ(linked.finalCutInstance, kClipEffect);
    EXPECT_EQ(linked.name, "Clip");
    EXPECT_EQ(app.project.selected, linked.id);
    const size_t clips = app.project.clips.size();
    app.linkFinalCut(std::string(kClipEffect)); // again: the same clip
    EXPECT_EQ(app.project.clips.size(), clips);
}

} // namespace

namespace {

// A per-clip effect's new clip gets its card and becomes the shown clip, waiting for its frame;
// the frame's time names it after the timeline clip there, and its card says so.
TEST_F(FinalCutLinkApp, ALinkedClipIsShownAtOnceAndTakesItsTimelineClipsName)
{
    AppDelegate app;
    app.applicationDidFinishLaunching();
    FinalCutTimeline::Timeline timeline{"Edit", {}, 0};
    for (const char* name : {"A-roll", "B-roll"}) {
        ClipRecord clip;
        clip.id = Uuid::random();
        clip.name = name;
        // The size before the clip is added serves as its index, so A-roll runs from 0 to 5
        // seconds and B-roll from 5 to 10.
        clip.timelineStart = timeline.clips.size() * 5.0;
        clip.sourceIn = 0.0;
        clip.sourceDuration = 5.0;
        timeline.clips.push_back(clip);
    }
    app.useTimeline(timeline);
    ASSERT_EQ(testing_support::stripCards(*app.clipStrip).size(), 2u);

    app.linkFinalCut(kClipEffect);
    ASSERT_EQ(app.project.clips.size(), 3u);
    const std::vector<ClipCard*> cards = testing_support::stripCards(*app.clipStrip);
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_EQ(cards[2]->title->text(), "3. Clip");
    EXPECT_TRUE(cards[2]->isSelected());
    EXPECT_FALSE(cards[0]->isSelected());
    // The status is read only once loading has ended, because the text about waiting for Final Cut
    // is the final one.
    ASSERT_TRUE(waitUntil([&] { return !app.frameLoading; }));
    EXPECT_TRUE(app.status->text().endsWith("waiting for the frame from Final Cut. Move the playhead over the clip."))
        << app.status->text().toStdString();

    // 6.5 seconds lies between 5 and 10, so inside B-roll. The clip takes that name and keeps its
    // own in brackets: "B-roll (Clip)".
    runPeer({"frame", kClipEffect, "6.5"});
    ASSERT_TRUE(waitUntil([&] { return app.sourceID == app.project.clips[2].id; }));
    EXPECT_EQ(app.project.clips[2].name, "B-roll (Clip)");
    // The card is asked for again instead of using the pointers from above, which holds even if
    // the strip builds new cards on a rename.
    EXPECT_EQ(app.clipStrip->card(2)->title->text(), "3. B-roll (Clip)");
}

} // namespace
