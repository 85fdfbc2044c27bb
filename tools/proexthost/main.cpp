// proexthost: runs the workflow extension's panel in a window against a simulated timeline, as
// the video editor would, and holds the editor's session-bus name while it runs.
//
//   proexthost [--extension LIBRARY] [--play MILLISECONDS] [--not-video-editor] [FCPXML]
//
// The timeline shows the first project of the FCPXML file (none without one). Commands on
// standard input move the playhead, edit, drop projects on the panel (see HostCommands.hpp).
#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "platform/notify/HostEditor.hpp"
#include "platform/notify/SessionBusName.hpp"
#include "tools/proexthost/ExtensionLibrary.hpp"
#include "tools/proexthost/HostCommands.hpp"
#include "tools/proexthost/HostEditor.hpp"
#include "tools/proexthost/SequenceFile.hpp"
#include "tools/proexthost/SimulatedTimeline.hpp"

namespace {

constexpr int kUsageError = 2;

struct Options {
    std::filesystem::path extension = QUORIN_EXTENSION_LIBRARY;
    std::optional<std::filesystem::path> timeline;
    int playInterval = 0;
    bool videoEditor = true;
};

std::optional<Options> parseOptions(int argc, char** argv)
{
    Options options;
    for (int at = 1; at < argc; ++at) {
        const std::string argument = argv[at];
        const bool hasValue = at + 1 < argc;
        if (argument == "--extension" && hasValue) {
            options.extension = argv[++at];
        } else if (argument == "--play" && hasValue) {
            const char* const text = argv[++at];
            const auto [end, error] = std::from_chars(text, text + std::strlen(text), options.playInterval);
            if (error != std::errc() || *end != '\0' || options.playInterval <= 0)
                return std::nullopt;
        } else if (argument == "--not-video-editor") {
            options.videoEditor = false;
        } else if (!argument.starts_with("--") && !options.timeline) {
            options.timeline = argument;
        } else {
            return std::nullopt;
        }
    }
    return options;
}

int run(QApplication& application, const Options& options)
{
    std::optional<platform::proext::FCPXSequence> sequence;
    if (options.timeline) {
        sequence = proexthost::readSequence(*options.timeline);
        if (!sequence)
            std::cerr << "proexthost: " << options.timeline->string() << " has no project; no sequence is open\n";
    }
    proexthost::SimulatedTimeline timeline(sequence);
    proexthost::HostEditor host(timeline, options.videoEditor);
    const proexthost::ExtensionLibrary library(options.extension);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Quorin Pro extension host"));
    auto* const layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    // Made after the window and so deleted before it: the controller takes its panel with it.
    const std::unique_ptr<platform::proext::ProExtensionViewController> controller =
        library.principalViewController(&host);
    QWidget* const panel = controller->view();
    const QSize panelSize = panel->size(); // the size the panel asks for, not its layout's least
    layout->addWidget(panel);
    window.resize(panelSize);
    window.show();

    const platform::notify::SessionBusName busName(platform::notify::kHostEditorService);
    if (!busName.held())
        std::cerr << "proexthost: running without the name " << platform::notify::kHostEditorService << ": "
                  << busName.error() << "\n";
    proexthost::HostCommands commands(timeline, *panel);
    commands.play(options.playInterval);
    proexthost::report("ready");
    return application.exec();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const std::optional<Options> options = parseOptions(argc, argv);
    if (!options) {
        std::cerr << "usage: proexthost [--extension LIBRARY] [--play MILLISECONDS] [--not-video-editor] [FCPXML]\n";
        return kUsageError;
    }
    try {
        return run(application, *options);
    } catch (const std::exception& error) {
        std::cerr << "proexthost: " << error.what() << "\n";
        return 1;
    }
}
