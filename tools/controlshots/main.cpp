// controlshots FOLDER [WIDTHxHEIGHT]: draws each grading control with a demonstration grade into
// FOLDER/NAME.png; the panels that fill a grading page are drawn at the page's size in the main
// window (its size at the window's default 1440 x 900 unless given). Run with
// QT_QPA_PLATFORM=offscreen where there is no display.

#include <QApplication>
#include <QDir>
#include <QWidget>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "app/controls/AdvancedBalancePanel.hpp"
#include "app/controls/CurveChannelPicker.hpp"
#include "app/controls/HueCurveView.hpp"
#include "app/controls/HueModePicker.hpp"
#include "app/controls/PrimariesPanel.hpp"
#include "app/controls/ToneCurveView.hpp"
#include "app/controls/ToolEditMarks.hpp"
#include "app/controls/ToolSelector.hpp"
#include "platform/ui/DarkLook.hpp"
#include "platform/ui/Symbols.hpp"

namespace {

// A grading page's size in the main window at its default size (`windowshots` shows the window).
constexpr QSize kDefaultPage{793, 255};

// Bell-shaped counts, the shape of an ordinary picture's histogram.
std::vector<int> bell(double centre, double width, double height)
{
    // The vector starts as zeros, one count per level, and the loop overwrites each of them.
    std::vector<int> counts(preview::CurveHistogram::levels);
    for (size_t i = 0; i < counts.size(); ++i) {
        // The index is scaled to 0..1 (the last level is exactly 1) and then measured in widths
        // from the centre. With centre 0.55, width 0.18 and height 900, the count is about 900 at
        // 0.55 and, one width away at 0.73, 900 / e, about 331. The cast keeps this from being an
        // integer division.
        const double x = (static_cast<double>(i) / (counts.size() - 1) - centre) / width;
        counts[i] = static_cast<int>(height * std::exp(-x * x));
    }
    return counts;
}

// The three bins peak at different places and heights, so the channels can be told apart where
// they overlap in a shot.
preview::CurveHistogram demoHistogram()
{
    preview::CurveHistogram histogram;
    histogram.bins = {bell(0.55, 0.18, 900), bell(0.45, 0.2, 1000), bell(0.35, 0.15, 800)};
    histogram.luma = bell(0.45, 0.17, 1100);
    // A sine that repeats every 180 entries and swings between about 100 and 900, near its top at
    // entry 45 and its bottom at 135. The base of 500 exceeds the swing of 400, so no count is
    // negative.
    for (size_t h = 0; h < histogram.hue.size(); ++h)
        histogram.hue[h] = static_cast<int>(500 + 400 * std::sin(h * 3.14159 / 90));
    return histogram;
}

// Positions and points pair up by index, so callers pass two lists of the same length.
ToneCurve demoCurve(std::vector<double> positions, std::vector<double> points)
{
    ToneCurve curve;
    curve.positions = std::move(positions);
    curve.points = std::move(points);
    return curve;
}

// The curve and histogram are the same for whichever channel is asked for, so the master and green
// shots differ by the channel alone.
std::unique_ptr<QWidget> toneCurve(CurveChannel channel)
{
    auto view = std::make_unique<ToneCurveView>();
    view->resize(300, 240);
    view->setChannel(channel);
    view->setHistogram(demoHistogram());
    view->setCurve(demoCurve({0, 0.25, 0.6, 1}, {0.04, 0.2, 0.68, 0.97}));
    // The same three curves are handed over whichever channel is shown; green is not among them.
    view->setOthers({{CurveChannel::master, ToneCurve::neutral()},
                     {CurveChannel::red, demoCurve({0, 0.5, 1}, {0, 0.56, 1})},
                     {CurveChannel::blue, demoCurve({0, 0.5, 1}, {0.05, 0.44, 0.95})}});
    return view;
}

// The kind must suit the curve passed with it, because the two arrive separately and are not
// compared here.
std::unique_ptr<QWidget> hueCurve(HueCurveKind kind, HueCurve curve)
{
    auto view = std::make_unique<HueCurveView>();
    view->resize(388, 200);
    view->setKind(kind);
    view->setHistogram(demoHistogram());
    view->setCurve(curve);
    // The selection comes last, once the kind and the curve it applies to are in place.
    view->select(1);
    return view;
}

// Inputs and values pair up by index. The inputs are in the units of the curve's kind: the hueSat
// shot passes 30 to 300, the lumSat shot 0 to 1.
HueCurve demoHueCurve(std::vector<double> inputs, std::vector<double> values)
{
    HueCurve curve;
    curve.inputs = std::move(inputs);
    curve.values = std::move(values);
    return curve;
}

std::unique_ptr<QWidget> toolSelector()
{
    auto selector = std::make_unique<ToolSelector>();
    std::vector<QImage> symbols;
    for (const char* name : {"circle.lefthalf.filled", "chart.xyaxis.line", "paintpalette", "eyedropper",
                             "camera.filters", "cube.transparent"})
        symbols.push_back(platform::ui::symbolPixmap(name, 16, Qt::black).toImage());
    // The segment count is taken from the symbol list, so adding a symbol above adds its segment
    // too.
    selector->setSegmentCount(static_cast<int>(symbols.size()));
    selector->setSymbols(symbols);
    selector->setSelectedSegment(1);
    selector->resize(240, 28);
    // The selector is the parent and deletes the marks with itself, hence the bare new. As a child
    // widget the marks are also drawn when the selector is grabbed.
    auto* marks = new ToolEditMarks(selector.get());
    // Taken after the resize, so the marks cover the final 240 x 28; a later resize of the
    // selector would not carry them along.
    marks->setGeometry(selector->rect());
    marks->setEdited({true, true, false, false, true});
    return selector;
}

// Both modes get the same grade, so the two panel shots differ only by what the flag switches: log
// mode on means legacy wheels off, and the reverse.
std::unique_ptr<QWidget> primariesPanel(bool log, QSize page)
{
    auto panel = std::make_unique<PrimariesPanel>();
    ResolvePrimaries demo;
    demo.lift = {0.02, 0.0, -0.03, -0.01};
    demo.gain = {1.08, 1.0, 0.94, 1.05};
    demo.offset = {24, 25, 26.5};
    demo.midtone = {0.04, 0, -0.02};
    demo.contrast = 1.12;
    demo.saturation = 58;
    demo.temperature = -350;
    panel->setPrimaries(demo);
    panel->setLogMode(log);
    panel->setLegacyWheels(!log);
    panel->resize(page);
    return panel;
}

// The name is the file's name without its extension and must be unique, or a later shot overwrites
// an earlier one. The widget is made by a function so that the list itself holds no widgets.
struct Shot {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
};

// The lambdas capture the page size by value because they run after this function has returned.
std::vector<Shot> shots(QSize page)
{
    return {
        {"curve-channel-picker",
         [] {
             auto picker = std::make_unique<CurveChannelPicker>();
             picker->setSelectedSegment(1);
             // The pickers take the size they ask for; only the panels are stretched to the page.
             picker->adjustSize();
             return std::unique_ptr<QWidget>(std::move(picker));
         }},
        {"tone-curve-master", [] { return toneCurve(CurveChannel::master); }},
        {"tone-curve-green", [] { return toneCurve(CurveChannel::green); }},
        {"tool-selector", toolSelector},
        {"advanced-balance",
         [page] {
             auto panel = std::make_unique<AdvancedBalancePanel>();
             AdvancedWhiteBalance demo;
             demo.setWheel(0.3, -0.2);
             demo.master = 0.2;
             demo.intensity = 0.8;
             panel->setValue(demo);
             panel->resize(page);
             return std::unique_ptr<QWidget>(std::move(panel));
         }},
        {"primaries-panel", [page] { return primariesPanel(false, page); }},
        {"primaries-panel-log", [page] { return primariesPanel(true, page); }},
        {"hue-mode-picker",
         [] {
             auto picker = std::make_unique<HueModePicker>();
             picker->setUsed({HueCurveKind::hueHue, HueCurveKind::lumSat});
             picker->adjustSize();
             return std::unique_ptr<QWidget>(std::move(picker));
         }},
        {"hue-curve-sat",
         [] {
             return hueCurve(HueCurveKind::hueSat, demoHueCurve({30, 120, 210, 300}, {1.2, 1.6, 0.7, 1}));
         }},
        {"hue-curve-lumsat",
         [] {
             return hueCurve(HueCurveKind::lumSat, demoHueCurve({0, 0.4, 1}, {1, 1.4, 0.8}));
         }},
    };
}

} // namespace

int main(int argc, char** argv)
{
    // Qt needs the application object before any widget. It also removes Qt's own options from
    // argc and argv, so the count below sees only this tool's arguments.
    QApplication app(argc, argv);
    platform::ui::applyDarkLook(app);
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: controlshots FOLDER [WIDTHxHEIGHT]\n");
        return 2;
    }
    QSize page = kDefaultPage;
    if (argc == 3) {
        // "793x255" splits into two parts. toInt() gives 0 for text that is not a number, so the
        // test for less than 1 turns away "793x", "ax255", zero and negative sizes alike. The part
        // count is tested first, which keeps the indexing in range.
        const QStringList parts = QString::fromLatin1(argv[2]).split('x');
        if (parts.size() != 2 || parts[0].toInt() < 1 || parts[1].toInt() < 1) {
            std::fprintf(stderr, "controlshots: a size is WIDTHxHEIGHT, not %s\n", argv[2]);
            return 2;
        }
        page = QSize(parts[0].toInt(), parts[1].toInt());
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // mkpath also makes missing parent folders.
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "controlshots: cannot make the folder %s\n", argv[1]);
        return 1;
    }
    // A shot that cannot be written is counted and the loop goes on, so one bad file does not cost
    // the others; the exit status still tells of it.
    int failures = 0;
    for (const Shot& shot : shots(page)) {
        // Each widget lives for one turn of the loop, so at most one shot's widget exists at a
        // time.
        const std::unique_ptr<QWidget> widget = shot.make();
        const QString path = folder.filePath(QString::fromLatin1(shot.name) + ".png");
        // grab() draws the widget without showing it on screen, and save() picks the format from
        // the path's .png ending.
        if (!widget->grab().save(path)) {
            std::fprintf(stderr, "controlshots: cannot write %s\n", qPrintable(path));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
