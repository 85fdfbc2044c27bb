// inspectorshots FOLDER: draws the inspector's Settings tab for flows with non-neutral settings of
// every section into FOLDER/NAME.png, at the column's width in the window (258, its scroll bar
// shown). Run with QT_QPA_PLATFORM=offscreen where there is no display and with HOME and the XDG
// folders pointing at a scratch folder.

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QScrollArea>
#include <cstdio>

#include "app/shell/App.hpp"
#include "app/shell/AppEntry.hpp"
#include "app/shell/PanelLayout.hpp"

namespace {

Flow flow(const std::string& name, std::vector<std::string> tools)
{
    Flow made;
    made.name = name;
    made.tools = std::move(tools);
    return made;
}

std::vector<std::pair<std::string, Flow>> demoFlows()
{
    Flow input = flow("Input", {Flow::input});
    input.settings.cst = ColorSpaceTransform::output;
    Flow basic = flow("Basic",
                      {correction_stage::name(CorrectionStage::exposure),
                       correction_stage::name(CorrectionStage::balance), Flow::sharpen});
    basic.settings.exposure = 0.75;
    basic.settings.saturation = 1.2;
    basic.settings.whiteBalance = WhiteBalance{0.25, -0.1};
    basic.settings.sharpen = SharpenSettings{1.2, 1.5, 1.3, 0.8, 0.2, 0.6, 0.02, 0.01, 0.9};
    Flow monitors = flow("Monitors", {Flow::midGray, Flow::skinFalseColor, Flow::falseColor});
    monitors.settings.midGray = MidGraySettings();
    monitors.settings.midGray->width = 0.6;
    monitors.settings.skinFalseColor = SkinFalseColorSettings();
    monitors.settings.skinFalseColor->target = 0.5;
    monitors.settings.falseColor = FalseColorSettings();
    monitors.settings.falseColor->zonesOff = 2;
    Flow noise = flow("Noise", {Flow::noiseReduction, Flow::qualifier});
    noise.settings.noise = NoiseSettings{2, 35, 45, 0.8};
    noise.settings.qualifier = QualifierSettings();
    noise.settings.qualifier->finesse = MatteFinesse{12, 5, 3, 2, 95};
    return {{"cst", input}, {"basic-sharpen", basic}, {"monitoring", monitors}, {"noise-matte", noise}};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: inspectorshots FOLDER\n");
        return 2;
    }
    QApplication application(argc, argv);
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "inspectorshots: cannot make the folder %s\n", argv[1]);
        return 1;
    }
    // Made as the application makes it: the look first, then the controller and its views.
    const std::unique_ptr<AppDelegate> made = Mirandel::makeController();
    AppDelegate& app = *made;
    std::vector<Flow> list;
    const auto demos = demoFlows();
    for (const auto& demo : demos)
        list.push_back(demo.second);
    app.project.clips[std::size_t(app.current())].grade.flows = list;
    std::unique_ptr<QWidget> sidebar(app.makeSidebar());
    auto* scroll = static_cast<QScrollArea*>(sidebar.get());
    // The whole document at once, laid out at the window's column with its scroll bar.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    sidebar->resize(int(panels::sidebarMinimum), 2400);
    sidebar->show();
    int failures = 0;
    for (std::size_t i = 0; i < demos.size(); ++i) {
        app.selectedFlow = int(i);
        app.showSections();
        app.syncControls();
        app.showInspectorTab(1);
        QApplication::processEvents();
        QWidget* document = scroll->widget();
        const QString file = folder.filePath(QString::fromStdString(demos[i].first) + ".png");
        if (!document->grab().save(file)) {
            std::fprintf(stderr, "could not write %s\n", file.toLocal8Bit().constData());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
