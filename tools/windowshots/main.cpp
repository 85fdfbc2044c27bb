// windowshots FOLDER [WIDTHxHEIGHT]: launches the application as a user starts it, gives the main
// window's content the size (1440x900 by default), and draws it into FOLDER: once with each grading
// tab ("tab-N.png", and the Primaries' log wheels "tab-0-log.png"), with the parade, the vectorscope
// and the three scopes ("scopes-1.png", "scopes-2.png", "scopes-4.png"), the waveform in the floating
// scope panel ("scopes-floating.png"), and with the inspector's Settings of a colour-space transform,
// a False Color and a LUT flow, scrolled to the top and to the end ("settings-NAME.png",
// "settings-NAME-end.png"). Run with QT_QPA_PLATFORM=offscreen where there is no display and with
// HOME and the XDG folders pointing at a scratch folder.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/shell/App.hpp"
#include "app/shell/AppEntry.hpp"
#include "core/model/CubeLUT.hpp"

namespace {

void settle(AppDelegate& app)
{
    QElapsedTimer waited;
    waited.start();
    do
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    while ((app.isRendering || waited.elapsed() < 300) && waited.elapsed() < 20000);
}

Flow flow(const std::string& name, std::vector<std::string> tools, const Grade& settings)
{
    Flow made;
    made.name = name;
    made.tools = std::move(tools);
    made.settings = settings;
    return made;
}

// A small identity LUT with a long name, installed into the scratch library.
std::optional<CustomLUT> demoLUT(const QDir& folder)
{
    const std::filesystem::path file =
        std::filesystem::path(folder.filePath("Kodak 2383 Print Film Emulation D65.cube").toStdString());
    std::ofstream out(file);
    out << "LUT_3D_SIZE 2\n";
    for (int b = 0; b < 2; ++b)
        for (int g = 0; g < 2; ++g)
            for (int r = 0; r < 2; ++r)
                out << r << ' ' << g << ' ' << b << '\n';
    out.close();
    try {
        const std::string installed = CubeLUT::install(file);
        std::filesystem::remove(file);
        return CustomLUT{installed, file.filename().string(), 0.8, std::nullopt};
    } catch (const std::exception& error) {
        std::fprintf(stderr, "windowshots: no LUT: %s\n", error.what());
        return std::nullopt;
    }
}

std::vector<std::pair<std::string, Flow>> demoFlows(const QDir& folder)
{
    Grade cst;
    cst.cst = ColorSpaceTransform::output;
    Grade falseColor;
    falseColor.falseColor = FalseColorSettings();
    Grade lut;
    lut.lut = demoLUT(folder);
    return {{"cst", flow("CST", {Flow::input}, cst)},
            {"false-color", flow("False Color", {Flow::falseColor}, falseColor)},
            {"lut", flow("LUT", {Flow::lut}, lut)}};
}

bool save(AppDelegate& app, const QDir& folder, const QString& name)
{
    settle(app);
    const QString path = folder.filePath(name + ".png");
    app.capture(path.toStdString());
    if (QFile::exists(path))
        return true;
    std::fprintf(stderr, "windowshots: cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: windowshots FOLDER [WIDTHxHEIGHT]\n");
        return 2;
    }
    QApplication application(argc, argv);
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "windowshots: cannot make the folder %s\n", argv[1]);
        return 1;
    }
    QSize size(1440, 900);
    if (argc == 3) {
        const QStringList parts = QString::fromLatin1(argv[2]).split('x');
        if (parts.size() != 2 || parts[0].toInt() < 1 || parts[1].toInt() < 1) {
            std::fprintf(stderr, "windowshots: a size is WIDTHxHEIGHT, not %s\n", argv[2]);
            return 2;
        }
        size = {parts[0].toInt(), parts[1].toInt()};
    }
    const std::unique_ptr<AppDelegate> made = Mirandel::makeController();
    AppDelegate& app = *made;
    app.applicationDidFinishLaunching();
    app.showMainWindow();
    QWidget* content = app.window->centralWidget();
    app.window->resize(app.window->size() + size - content->size());
    settle(app);

    int failures = 0;
    for (int tab = 0; app.gradingTabs && tab < app.gradingTabs->count(); ++tab) {
        app.changeGradingTab(tab);
        failures += !save(app, folder, QStringLiteral("tab-%1").arg(tab));
    }
    app.changeGradingTab(0);
    app.primariesPanel->setLogMode(true);
    failures += !save(app, folder, QStringLiteral("tab-0-log"));
    app.primariesPanel->setLogMode(false);
    // The parade and the vectorscope alone and the three scopes together, then the waveform again,
    // docked and in the floating panel.
    for (const int scope : {1, 2, 4, 0}) {
        app.scopeMenu->setCurrentIndex(scope);
        app.changeScope();
        if (scope != 0)
            failures += !save(app, folder, QStringLiteral("scopes-%1").arg(scope));
    }
    app.setFloatingScopes(true);
    settle(app);
    failures += !app.scopePanel->grab().save(folder.filePath("scopes-floating.png"), "PNG");
    app.setFloatingScopes(false);
    const auto flows = demoFlows(folder);
    std::vector<Flow>& list = app.project.clips.at(std::size_t(app.current())).grade.flows.emplace();
    for (const auto& [name, shown] : flows)
        list.push_back(shown);
    for (std::size_t i = 0; i < flows.size(); ++i) {
        app.selectedFlow = int(i);
        app.refreshFlow(true);
        app.showSections();
        app.syncControls();
        app.showInspectorTab(1);
        const QString name = QStringLiteral("settings-") + QString::fromStdString(flows[i].first);
        auto* scroll = qobject_cast<QScrollArea*>(app.sidebar.get());
        for (const bool end : {false, true}) {
            if (scroll) {
                settle(app);
                QScrollBar* bar = scroll->verticalScrollBar();
                bar->setValue(end ? bar->maximum() : bar->minimum());
            }
            failures += !save(app, folder, end ? name + "-end" : name);
        }
    }
    return failures == 0 ? 0 : 1;
}
