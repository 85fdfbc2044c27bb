#pragma once
// The controller in a home of its own, with the corpus project and a second process of the link.

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMessageBox>
#include <QMimeData>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell/App.hpp"
#include "app/timeline/TimelineDropView.hpp"
#include "platform/paths/Files.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/support/EventLoopWait.hpp"
#include "tests/support/PrivateSessionBus.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/WidgetApplication.hpp"

namespace link_app {

namespace fs = std::filesystem;
using testing_support::waitUntil;

constexpr const char* kTimelineEffect = "6A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D";
constexpr const char* kClipEffect = "0B6E3A1C-6F7D-4B5E-9A2F-3C4D5E6F7A8B";
const fs::path kCorpusFile = fs::path(QUORIN_TEST_DATA_DIR) / "fcpxml" / "25i.fcpxml";

inline std::string readText(const fs::path& file)
{
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeText(const fs::path& file, const std::string& text)
{
    std::error_code error;
    fs::create_directories(file.parent_path(), error);
    ASSERT_TRUE(platform::files::writeAtomically(file, text, error)) << error.message();
}

inline void replaceOnce(std::string& text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

// The corpus project renamed to a name no file name can hold as it is.
inline std::string corpusEdit()
{
    std::string xml = readText(kCorpusFile);
    replaceOnce(xml, "<project name=\"25i_V1\"", "<project name=\"Edit: 25i/V1\"");
    return xml;
}

// The same timeline after a trim of Clip 2 and a new clip of other media at its end.
inline std::string trimmedEdit()
{
    std::string xml = corpusEdit();
    replaceOnce(xml, "name=\"Clip 2\" start=\"35702/5000s\" duration=\"17600/5000s\"",
                "name=\"Clip 2\" start=\"35702/5000s\" duration=\"12000/5000s\"");
    replaceOnce(xml, "<resources>",
                "<resources><asset id=\"r90\" name=\"New\" start=\"0s\" duration=\"20s\" hasVideo=\"1\">"
                "<media-rep kind=\"original-media\" src=\"file:///media/new.mov\"/></asset>");
    const size_t end = xml.rfind("</spine>");
    xml.insert(end, "<asset-clip ref=\"r90\" offset=\"147600/5000s\" name=\"New Clip\" duration=\"2s\"/>");
    return xml;
}

inline const ClipRecord* named(const Project& project, const std::string& name)
{
    for (const ClipRecord& clip : project.clips)
        if (clip.name == name)
            return &clip;
    return nullptr;
}

// Drops bytes or file URLs onto a drop view as a drag would, and waits for the adoption.
inline void dropOnto(TimelineDropView& view, QMimeData& data)
{
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &enter);
    ASSERT_TRUE(enter.isAccepted());
    EXPECT_TRUE(view.highlighted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &drop);
    ASSERT_TRUE(drop.isAccepted());
    EXPECT_FALSE(view.highlighted());
}

inline void runPeer(const std::vector<std::string>& arguments)
{
    const auto status = testing_support::runChild(LINK_PEER, arguments);
    ASSERT_TRUE(status.exited);
    ASSERT_EQ(status.exitCode, 0);
}

struct FinalCutLinkApp : testing::Test {
    testing_support::TempDir home;
    testing_support::ScopedEnv homeEnv{"HOME", home.path().string()};
    testing_support::ScopedEnv dataEnv{"XDG_DATA_HOME", (home / "data").string()};
    testing_support::ScopedEnv configEnv{"XDG_CONFIG_HOME", (home / "config").string()};
    testing_support::ScopedEnv stateEnv{"XDG_STATE_HOME", (home / "state").string()};

    void SetUp() override
    {
        // The link's notification names are fixed: tests beside this one must not hear its posts.
        testing_support::usePrivateSessionBus();
        testing_support::widgetApplication();
    }

    static TimelineDropView& contentOf(AppDelegate& app)
    {
        return *static_cast<TimelineDropView*>(app.window->centralWidget());
    }
    static QMessageBox* alert(const char* name)
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->objectName() == name && box->isVisible())
                return box;
        return nullptr;
    }
};

} // namespace link_app
