/*
 * Runs the launch sequence against a recording set of services and compares the list of calls with
 * the expected order. The sequence reaches the app through LaunchServices, so no window is made
 * here. Actions add their name, and some an argument, to one list; taking a hand-over or asking
 * for a state or variable leaves no entry. Three slots hold the pending hand-overs: a file, a clip
 * instance and a timeline link. The tests fill slots, answers and environment values, call run,
 * then look up positions in the list.
 */
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell/LaunchSequence.hpp"

namespace {

// Records every call by name, with its argument where it has one.
class RecordingServices : public LaunchServices {
public:
    std::vector<std::string> calls;
    std::optional<std::filesystem::path> pendingFile;
    std::optional<std::string> pendingInstance;
    std::optional<std::string> pendingLink;
    bool lastProjectFound = false;
    bool lastProjectLinked = false;
    std::map<std::string, std::string> environmentValues;

    void applyDarkLook() override { calls.push_back("applyDarkLook"); }
    void markAppRunning() override { calls.push_back("markAppRunning"); }
    void makeMenu() override { calls.push_back("makeMenu"); }
    void makeMainWindow() override { calls.push_back("makeMainWindow"); }
    void startUpdates() override { calls.push_back("startUpdates"); }
    void makeWaitingView() override { calls.push_back("makeWaitingView"); }
    void layoutMainWindow() override { calls.push_back("layoutMainWindow"); }
    void placeDivider() override { calls.push_back("placeDivider"); }
    void restoreWindowFrame() override { calls.push_back("restoreWindowFrame"); }
    void clearFocusLater() override { calls.push_back("clearFocusLater"); }
    void rebuildStrip() override { calls.push_back("rebuildStrip"); }
    void selectFirstClip() override { calls.push_back("selectFirstClip"); }
    std::optional<std::filesystem::path> takePendingTimelineFile() override { return take(pendingFile); }
    std::optional<std::string> takePendingFinalCutInstance() override { return take(pendingInstance); }
    std::optional<std::string> takePendingTimelineLink() override { return take(pendingLink); }
    // Looks without taking. The decision about the last project falls before the link is handed
    // over, so the link has to stay in its slot until then.
    bool timelineLinkPending() const override { return pendingLink.has_value(); }
    void loadTimelineFile(const std::filesystem::path& file) override
    {
        // The state of the slots is read at the moment of the call, so the entry shows whether
        // other hand-overs were still waiting.
        calls.push_back("loadTimelineFile " + file.string() + slotState());
    }
    void observeFinalCutFrames() override { calls.push_back("observeFinalCutFrames"); }
    bool reopenLastProject() override
    {
        calls.push_back("reopenLastProject");
        return lastProjectFound;
    }
    bool projectLinkedToTimeline() const override { return lastProjectLinked; }
    // The text follows the name with no space between, and the expected entry further down is
    // joined the same way.
    void appendTimelineNotice(const std::string& text) override { calls.push_back("appendTimelineNotice" + text); }
    void linkFinalCut(const std::string& instance) override
    {
        calls.push_back("linkFinalCut " + instance + slotState());
    }
    void installEventMonitors() override { calls.push_back("installEventMonitors"); }
    void refreshPluginVersion() override { calls.push_back("refreshPluginVersion"); }
    void installObservers() override { calls.push_back("installObservers"); }
    void linkTimeline(const std::string& instance) override
    {
        calls.push_back("linkTimeline " + instance + slotState());
    }
    void watchPluginRegistration() override { calls.push_back("watchPluginRegistration"); }
    void setWindowsReady() override { calls.push_back("setWindowsReady"); }
    void updateWaitingView() override { calls.push_back("updateWaitingView"); }
    std::optional<std::string> environment(const char* name) const override
    {
        const auto found = environmentValues.find(name);
        if (found == environmentValues.end())
            return std::nullopt;
        return found->second;
    }
    void armControlAudit() override { calls.push_back("armControlAudit"); }
    void armWindowPicture(const std::string& path) override { calls.push_back("armWindowPicture " + path); }

private:
    template<typename T> static std::optional<T> take(std::optional<T>& slot)
    {
        // Moving from an optional leaves it engaged with a moved-from value, so the reset is what
        // really empties the slot.
        std::optional<T> taken = std::move(slot);
        slot.reset();
        return taken;
    }
    // Shows whether the handler saw its slot already emptied.
    std::string slotState() const { return (pendingFile || pendingInstance || pendingLink) ? " (slots busy)" : ""; }
};

std::vector<std::string> run(RecordingServices& services)
{
    LaunchSequence::run(services);
    return services.calls;
}

// Gives the index of the first entry that matches in full, or -1. A missing call thus sorts before
// every present one, which the comparisons below rely on.
long position(const std::vector<std::string>& calls, const std::string& call)
{
    const auto found = std::find(calls.begin(), calls.end(), call);
    return found == calls.end() ? -1 : long(found - calls.begin());
}

} // namespace

TEST(LaunchSequence, AFirstLaunchRunsEveryStepOnceInOrder)
{
    RecordingServices services;
    // Comparing the whole list also catches a repeated or an extra call. With the defaults no
    // project is found and no slot is filled, so neither a notice nor a link appears.
    const std::vector<std::string> expected{"applyDarkLook",         "markAppRunning",    "makeMenu",
                                            "makeMainWindow",        "startUpdates",      "makeWaitingView",
                                            "layoutMainWindow",      "placeDivider",      "restoreWindowFrame",
                                            "clearFocusLater",       "rebuildStrip",      "selectFirstClip",
                                            "observeFinalCutFrames", "reopenLastProject", "installEventMonitors",
                                            "refreshPluginVersion",  "installObservers",  "watchPluginRegistration",
                                            "setWindowsReady",       "updateWaitingView"};
    EXPECT_EQ(run(services), expected);
}

TEST(LaunchSequence, TheLastProjectIsReopenedUnlessATimelineEffectWaits)
{
    struct Case {
        bool found, linked, timelineWaits;
        bool reopened, noticed;
    };
    // The notice needs a project that was found and isn't linked. In the last case a project
    // exists, but the waiting link keeps it from being reopened, and so no notice follows.
    for (const Case& c : {Case{false, false, false, true, false}, Case{true, false, false, true, true},
                          Case{true, true, false, true, false}, Case{true, false, true, false, false}}) {
        RecordingServices services;
        services.lastProjectFound = c.found;
        services.lastProjectLinked = c.linked;
        if (c.timelineWaits)
            services.pendingLink = "A1B2";
        const auto calls = run(services);
        SCOPED_TRACE(testing::Message() << c.found << c.linked << c.timelineWaits);
        EXPECT_EQ(position(calls, "reopenLastProject") >= 0, c.reopened);
        EXPECT_EQ(position(calls, std::string("appendTimelineNotice") + LaunchSequence::kNotLinkedNotice) >= 0,
                  c.noticed);
        // Without a link the left side is -1 and the comparison false; with one, linking must come
        // after the observers.
        EXPECT_EQ(position(calls, "linkTimeline A1B2") > position(calls, "installObservers"), c.timelineWaits);
    }
}

TEST(LaunchSequence, HandOversAreTakenInTheirOrderWithEmptySlots)
{
    RecordingServices services;
    services.pendingFile = "/tmp/cut.fcpxml";
    services.pendingInstance = "CLIP";
    services.pendingLink = "TIMELINE";
    const auto calls = run(services);

    // The suffix speaks of the other slots: at the file the clip and the link still wait, at the
    // clip just the link, and at the timeline nothing. Taking all three at the start would make
    // the suffix vanish.
    const long file = position(calls, "loadTimelineFile /tmp/cut.fcpxml (slots busy)");
    const long clip = position(calls, "linkFinalCut CLIP (slots busy)");
    const long timeline = position(calls, "linkTimeline TIMELINE");
    ASSERT_GE(file, 0);
    ASSERT_GE(clip, 0);
    ASSERT_GE(timeline, 0) << "the last hand-over's handler sees every slot empty";
    // The file is loaded between choosing the first clip and observing Final Cut's frames, ahead
    // of the step at which a last project would have been reopened.
    EXPECT_GT(file, position(calls, "selectFirstClip"));
    EXPECT_LT(file, position(calls, "observeFinalCutFrames"));
    EXPECT_EQ(position(calls, "reopenLastProject"), -1);
    EXPECT_GT(clip, file);
    EXPECT_LT(clip, position(calls, "installEventMonitors"));
    EXPECT_GT(timeline, position(calls, "installObservers"));
    EXPECT_LT(timeline, position(calls, "watchPluginRegistration"));
    EXPECT_FALSE(services.pendingFile || services.pendingInstance || services.pendingLink);
}

TEST(LaunchSequence, TestingHooksFollowTheirVariables)
{
    struct Case {
        std::map<std::string, std::string> environment;
        std::vector<std::string> hooks;
    };
    // The audit variable counts as soon as it is set, even to an empty text, and its hook comes
    // before the picture's when both are set. The picture's hook gets the variable's value as its
    // path.
    const std::vector<Case> cases{
        {{}, {}},
        {{{"MIRANDEL_AUDIT_TOOLTIPS", ""}}, {"armControlAudit"}},
        {{{"MIRANDEL_SCREENSHOT", "/tmp/x.png"}}, {"armWindowPicture /tmp/x.png"}},
        {{{"MIRANDEL_SCREENSHOT", "p.png"}, {"MIRANDEL_AUDIT_TOOLTIPS", "1"}},
         {"armControlAudit", "armWindowPicture p.png"}},
    };
    for (const Case& c : cases) {
        RecordingServices services;
        services.environmentValues = c.environment;
        auto calls = run(services);
        const auto ready = std::find(calls.begin(), calls.end(), "updateWaitingView");
        // Has to stop the test on failure, since stepping past ready below is invalid when the
        // call is missing.
        ASSERT_NE(ready, calls.end());
        EXPECT_EQ(std::vector<std::string>(ready + 1, calls.end()), c.hooks);
    }
}
