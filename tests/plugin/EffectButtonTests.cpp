// The effects' push button and creation: linking an instance, handing over its grade or timeline,
// opening the application, and plugin.json.

#include <chrono>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "core/link/LinkFolder.hpp"
#include "core/link/PluginInfo.hpp"
#include "plugin/LinkOpener.hpp"
#include "plugin/LinkedEffects.hpp"
#include "plugin/MirandelEditorPlugIn.hpp"
#include "plugin/ServiceBundle.hpp"
#include "tests/plugin/ServiceTestSupport.hpp"
#include "tests/support/EventLoopWait.hpp"
#include "tests/support/TempDir.hpp"

namespace {

using namespace service_tests;

// Each test makes an effect in an in-process host, presses its push button and looks at what the
// press leaves behind: the link id in parameter 41, files in the link folder, log lines and the
// URL given to the desktop. A grade travels from parameter 40 to the path gradeFile returns, a
// timeline from parameter 42 to a file of its own. The outcome of opening a URL comes after the
// press has returned, so the tests wait for it with waitUntil. SchemeHandler registers a handler
// for the test that needs one; the last two tests press nothing.
std::filesystem::path gradeFile(const std::string& id) { return FinalCutLink::gradeURL(*Uuid::parse(id)); }

// A desktop handler of the scheme that writes each URL it is given to a file, registered in
// folders of the test's own.
class SchemeHandler {
public:
    SchemeHandler()
        : m_config("XDG_CONFIG_HOME", (m_dir / "config").string()),
          m_dataDirs("XDG_DATA_DIRS", (m_dir / "data").string()), m_display("DISPLAY", ":77"),
          m_desktop("XDG_CURRENT_DESKTOP", ""), m_session("DESKTOP_SESSION", "")
    {
        std::filesystem::create_directories(m_dir / "config");
        std::filesystem::create_directories(m_dir / "data" / "applications");
        const auto script = m_dir / "handler.sh";
        // Appending keeps the earlier URLs, one per line, so a test can see exactly how many
        // arrived. The temporary stream is closed at the end of the statement, so the script is
        // complete before it is made executable.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened().string() << "'\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        // The entry alone only offers the handler; mimeapps.list below makes it the default. %u
        // passes one URL, which the script reads as $1.
        std::ofstream(m_dir / "data" / "applications" / "quorinpro-test.desktop")
            << "[Desktop Entry]\nType=Application\nName=Test\nExec=" << script.string()
            << " %u\nMimeType=x-scheme-handler/quorinpro;\n";
        std::ofstream(m_dir / "config" / "mimeapps.list")
            << "[Default Applications]\nx-scheme-handler/quorinpro=quorinpro-test.desktop\n";
    }
    std::filesystem::path opened() const { return m_dir / "opened.txt"; }
    std::string urls() const
    {
        // The script runs in a process of its own and creates the file with its first URL. Until
        // then the result is empty, so callers can poll it.
        return std::filesystem::exists(opened()) ? testing_support::readFile(opened()) : std::string();
    }

private:
    // Must stay the first member: members are initialised in the order of their declaration, and
    // the variables below take their values from this folder. It is also destroyed last.
    testing_support::TempDir m_dir;
    // xdg-open's generic path (no desktop environment) reads the handler from these.
    testing_support::ScopedEnv m_config, m_dataDirs, m_display, m_desktop, m_session;
};

} // namespace

TEST(EffectButton, ANewClipInstanceGetsAnIdKeepsItAndRemovesAnOldGrade)
{
    testing_support::qtApplication();
    LogCapture log;
    const auto clip = makeEffect("MirandelEditorPlugIn");
    ASSERT_TRUE(clip->press(6));
    const std::string id = valueOf(*clip, 41);
    ASSERT_TRUE(FinalCutLink::isValid(id));
    // The stored id must already be in canonical form, so converting it changes nothing.
    EXPECT_EQ(FinalCutLink::canonicalInstance(id), id);
    EXPECT_EQ(clip->actions().openBrackets(), 0);
    EXPECT_TRUE(LinkedEffects::isOpened(id));
    EXPECT_EQ(LinkedEffects::find(id), dynamic_cast<MirandelEditorPlugIn*>(&clip->effect()));
    // action and write drop to 0 when the host lacks those interfaces, as
    // WithoutHostInterfacesTheButtonStillRunsToTheEnd shows. The grade has 0 bytes because
    // parameter 40 was never set.
    EXPECT_EQ(log.count("Quorin Pro: opening the app for " + id + " (action 1, read 1, write 1, grade 0 bytes)"), 1u);
    // No application is registered for the scheme here.
    ASSERT_TRUE(testing_support::waitUntil(
        [&] { return log.count("Quorin Pro: the system could not open quorinpro://editor?instance=" + id) == 1; }));

    // An old grade.json of the instance goes: the effect's grade is empty.
    std::ofstream(gradeFile(id)) << text(programGrade());
    // The second press finds a valid id in parameter 41 and must reuse it. With parameter 40 still
    // empty, the file planted above has to be removed, or the old grade would stay linked to the
    // clip.
    ASSERT_TRUE(clip->press(6));
    EXPECT_EQ(valueOf(*clip, 41), id);
    EXPECT_FALSE(std::filesystem::exists(gradeFile(id)));
}

TEST(EffectButton, TheClipHandsItsGradeOverAndANonIdGetsReplaced)
{
    testing_support::qtApplication();
    const auto clip = makeEffect("MirandelEditorPlugIn");
    set(*clip, 41, "not an id");
    const std::string grade = text(programGrade());
    set(*clip, 40, grade);
    ASSERT_TRUE(clip->press(6));
    const std::string id = valueOf(*clip, 41);
    ASSERT_TRUE(FinalCutLink::isValid(id));
    EXPECT_EQ(testing_support::readFile(gradeFile(id)), grade);
}

TEST(EffectButton, WithoutHostInterfacesTheButtonStillRunsToTheEnd)
{
    testing_support::qtApplication();
    LogCapture log;
    fxhost::HostOptions options;
    // Without the setting interface the new id cannot be written to parameter 41. The press must
    // still succeed and only log the failure.
    options.setting = false;
    options.actions = false;
    const auto clip = makeEffect("MirandelEditorPlugIn", options);
    ASSERT_TRUE(clip->press(6));
    EXPECT_EQ(log.count("Quorin Pro: could not store the link in the effect"), 1u);
    // Parameter 41 stays empty, so the test cannot learn the id and matches only the end of the
    // log line.
    EXPECT_EQ(log.count("(action 0, read 1, write 0, grade 0 bytes)"), 1u);
    EXPECT_EQ(valueOf(*clip, 41), "");
}

TEST(EffectButton, TheTimelineHandsItsTimelineOver)
{
    testing_support::qtApplication();
    LogCapture log;
    const auto timeline = makeEffect("MirandelTimelinePlugIn");
    FinalCutLink::LinkedTimeline linked;
    linked.name = "Main";
    // Kept as text so that the file can be compared byte for byte and its size looked up in the
    // log line.
    const std::string textOfTimeline = FinalCutLink::encode(linked).value();
    set(*timeline, 42, textOfTimeline);
    ASSERT_TRUE(timeline->press(6));
    const std::string id = valueOf(*timeline, 41);
    ASSERT_TRUE(FinalCutLink::isValid(id));
    EXPECT_EQ(testing_support::readFile(FinalCutLink::timelineURL(*Uuid::parse(id))), textOfTimeline);
    EXPECT_TRUE(LinkedEffects::isOpened(id));
    EXPECT_EQ(log.count("Quorin Pro: opening the timeline " + id + " (" + std::to_string(textOfTimeline.size()) +
                        " bytes saved)"),
              1u);
    ASSERT_TRUE(testing_support::waitUntil(
        [&] { return log.count("Quorin Pro: the system could not open quorinpro://timeline?instance=" + id) == 1; }));
}

TEST(EffectButton, TheRegisteredHandlerGetsTheURLs)
{
    testing_support::qtApplication();
    // Made before the press and kept for the whole test, because the desktop looks the handler up
    // through these variables when the URL is opened.
    const SchemeHandler handler;
    // Checked first, so that a failed registration shows here and not as a timeout below.
    ASSERT_EQ(LinkOpener::schemeHandler(), "quorinpro-test.desktop");
    LogCapture log;
    const auto clip = makeEffect("MirandelEditorPlugIn");
    ASSERT_TRUE(clip->press(6));
    const std::string id = valueOf(*clip, 41);
    ASSERT_TRUE(testing_support::waitUntil([&] {
        // Comparing the whole file also proves that the press opened one URL only.
        return handler.urls() == "quorinpro://editor?instance=" + id + "\n";
    })) << handler.urls();
    const auto filter = makeEffect("MirandelPlugIn");
    ASSERT_TRUE(filter->press(6));
    // The filter has no link, so its URL carries no instance. The clip's line is already in the
    // file, hence the comparison of the end only.
    ASSERT_TRUE(testing_support::waitUntil([&] { return handler.urls().ends_with("quorinpro://editor\n"); }))
        << handler.urls();
    EXPECT_EQ(log.count("could not open"), 0u);
}

TEST(EffectButton, WithoutAHandlerTheFilterTurnsToItsPanel)
{
    testing_support::qtApplication();
    LogCapture log;
    const auto filter = makeEffect("MirandelPlugIn");
    ASSERT_TRUE(filter->press(6));
    // This host offers no such interface, so the log line is the sign that the filter went on to
    // its panel after the URL failed.
    ASSERT_TRUE(testing_support::waitUntil(
        [&] { return log.count("Quorin Pro: host did not provide FxRemoteWindowAPI") == 1; }));
}

TEST(EffectButton, EveryNewEffectRewritesPluginJSON)
{
    makeEffect("MirandelPlugIn");
    const auto first = FinalCutLink::readPluginInfo();
    ASSERT_TRUE(first && first->loaded);
    EXPECT_EQ(first->version, QUORIN_SERVICE_VERSION);
    EXPECT_EQ(first->shortVersion, QUORIN_SERVICE_SHORT_VERSION);
    // Keeps the two load times apart, since the comparison below is strict.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    makeEffect("MirandelTimelinePlugIn");
    const auto second = FinalCutLink::readPluginInfo();
    ASSERT_TRUE(second && second->loaded);
    EXPECT_GT(*second->loaded, *first->loaded);
    const auto text = testing_support::readFile(FinalCutLink::pluginInfoURL());
    const auto object = nlohmann::json::parse(text);
    // Pins the number of keys: adding one to plugin.json fails here.
    EXPECT_EQ(object.size(), 3u);
}

TEST(EffectButton, OnlyTheLinkedEffectsHaveCustomViewHosts)
{
    EXPECT_EQ(makeEffect("MirandelPlugIn")->effect().customParameterViewHost(), nullptr);
    const auto clip = makeEffect("MirandelEditorPlugIn");
    ASSERT_NE(clip->effect().customParameterViewHost(), nullptr);
    // The clip effect has no parameter 45; an unknown id yields no view.
    EXPECT_EQ(clip->effect().customParameterViewHost()->createViewForParameterID(45), nullptr);
}
