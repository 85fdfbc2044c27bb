// Every way of changing the selected flow or the selected clip leaves the grading panels showing
// the selected flow's values, and the next edit of a panel changes that flow alone: a panel left
// showing another flow would copy that flow's values onto this one with its next report.

#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include "app/flow/FlowCard.hpp"
#include "app/flow/FlowColumn.hpp"
#include "app/library/StillStore.hpp"
#include "tests/app/ShownControllerTest.hpp"
#include "tests/app/controls/MouseEvents.hpp"

namespace {

// Four flows, each with its own primaries, advanced balance, shape, curve and hue curve.
std::vector<Flow> fourFlows()
{
    std::vector<Flow> flows;
    for (int k = 0; k < 4; ++k) {
        Flow flow;
        flow.name = "F" + std::to_string(k + 1);
        flow.tools = {"Log Wheels", "Advanced White Balance", Flow::window, "Curvas"};
        ResolvePrimaries primaries;
        primaries.lift[0] = 0.02 * (k + 1);
        primaries.saturation = 40 + k;
        flow.settings.primaries = primaries;
        AdvancedWhiteBalance balance;
        balance.red = 0.1 * (k + 1);
        flow.settings.advancedBalance = balance;
        PowerWindow shape;
        shape.size = 20 + 10 * k;
        flow.settings.windows = WindowSettings{{shape}, 0};
        ToneCurve curve;
        curve.points[2] += 0.02 * (k + 1);
        flow.settings.curves = std::map<CurveChannel, ToneCurve>{{CurveChannel::master, curve}};
        flow.settings.hueCurves = std::map<HueCurveKind, HueCurve>{{HueCurveKind::hueSat, {{60.0 * (k + 1)}, {1.2}}}};
        flows.push_back(std::move(flow));
    }
    return flows;
}

FlowCard* card(AppDelegate& app, int flow)
{
    for (FlowColumn* column : app.flowDocument->columns())
        if (column->index() == flow)
            return column->card();
    return nullptr;
}

// The card's frame in the flow document, where the rubber band is measured.
QRectF cardFrame(AppDelegate& app, int flow)
{
    for (FlowColumn* column : app.flowDocument->columns())
        if (column->index() == flow)
            return column->cardFrame();
    return {};
}

void click(AppDelegate& app, int flow, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::mouseClick(card(app, flow), Qt::LeftButton, modifiers);
}

void triggerMenuItem(AppDelegate& app, int flow, const QString& title)
{
    QMenu menu;
    app.fillFlowCardMenu(menu, flow);
    for (QAction* item : menu.actions())
        if (item->text() == title) {
            item->trigger();
            return;
        }
    ADD_FAILURE() << "no item " << title.toStdString();
}

// A still whose grade has two flows of its own.
Still stillOfTwoFlows()
{
    std::vector<Flow> flows = fourFlows();
    flows.resize(2);
    for (Flow& flow : flows)
        flow.settings.primaries->saturation += 30;
    Grade grade;
    grade.flows = flows;
    return StillStore::shared().add(grade, "Elsewhere", std::nullopt);
}

// A drag of the Gamma ball to the right: one edit of the primaries panel.
void nudgeGamma(AppDelegate& app)
{
    WheelView* gamma = app.primariesPanel->wheelViews()[1];
    const QPointF at(gamma->width() * 0.7, gamma->height() / 2.0);
    testing_support::press(gamma, at);
    testing_support::release(gamma, at);
}

struct Path {
    const char* name;
    void (*run)(AppDelegate&);
    // The selected flow afterwards; the flows start as F1...F4 with F2 selected.
    int selected;
};

void PrintTo(const Path& path, std::ostream* out) { *out << path.name; }

const Path kPaths[] = {
    {"Marquee", [](AppDelegate& app) { app.flowDocument->marquee(cardFrame(app, 2)); }, 2},
    {"FlowLabelItem", [](AppDelegate& app) { triggerMenuItem(app, 2, "Flow Label…"); }, 2},
    {"StillApplied",
     [](AppDelegate& app) {
         click(app, 3);
         app.applyStill(stillOfTwoFlows());
     },
     1},
    {"StillDroppedOnTheCanvas",
     [](AppDelegate& app) {
         click(app, 3);
         EXPECT_TRUE(app.flowDocument->receiveStill(stillOfTwoFlows().id));
     },
     1},
    {"CardClick", [](AppDelegate& app) { click(app, 2); }, 2},
    {"CtrlPick",
     [](AppDelegate& app) {
         click(app, 3, Qt::ControlModifier);
         click(app, 1, Qt::ControlModifier);
     },
     3},
    {"ShiftPick", [](AppDelegate& app) { click(app, 3, Qt::ShiftModifier); }, 1},
    {"Undo",
     [](AppDelegate& app) {
         nudgeGamma(app);
         click(app, 2);
         app.undo();
     },
     2},
    {"Redo",
     [](AppDelegate& app) {
         nudgeGamma(app);
         app.undo();
         click(app, 2);
         app.redo();
     },
     2},
    {"InspectorDeleteButton",
     [](AppDelegate& app) {
         click(app, 2, Qt::ControlModifier);
         QTest::mouseClick(app.deleteFlowButton.get(), Qt::LeftButton);
         EXPECT_EQ(app.flows().size(), 2u) << "both chosen flows are gone";
     },
     1},
    {"AnotherClip", [](AppDelegate& app) { app.selectClip(1); }, 0},
};

// Every clip graded by the four flows, the first clip selected and F2 chosen with a click.
struct FourFlowsTest : ShownControllerTest {
    void SetUp() override
    {
        ShownControllerTest::SetUp();
        for (ClipRecord& clip : app->project.clips)
            clip.grade.flows = fourFlows();
        app->select(app->project.clips.front().id);
        click(*app, 1);
        ASSERT_EQ(app->selectedFlow, 1);
    }

    // Every whole-value panel shows the selected flow's values.
    void expectPanelsShowTheSelectedFlow(const char* after) const
    {
        const Grade shown = app->selectedSettings();
        EXPECT_EQ(app->primariesPanel->primaries(), shown.primaries.value_or(ResolvePrimaries())) << after;
        EXPECT_EQ(app->advancedBalancePanel->value(), shown.advancedBalance.value_or(AdvancedWhiteBalance())) << after;
        EXPECT_EQ(app->maskWindowPanel->value(), shown.windows.value_or(WindowSettings())) << after;
        EXPECT_EQ(app->curveView->curve(), shown.curves->at(CurveChannel::master)) << after;
        ASSERT_EQ(app->selectedHueKind(), HueCurveKind::hueSat) << "the hue-curve page starts on Hue vs Sat";
        EXPECT_EQ(app->hueCurveView->curve(), shown.hueCurves->at(HueCurveKind::hueSat)) << after;
    }
};

struct SelectionPathTest : FourFlowsTest, testing::WithParamInterface<Path> { };

TEST_P(SelectionPathTest, ThePanelsShowTheSelectedFlowAndAnEditChangesOnlyIt)
{
    GetParam().run(*app);
    ASSERT_EQ(app->selectedFlow, GetParam().selected);
    expectPanelsShowTheSelectedFlow(GetParam().name);

    const std::vector<Flow> before = app->flows();
    nudgeGamma(*app);
    const std::vector<Flow> after = app->flows();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (int(i) != app->selectedFlow) {
            EXPECT_EQ(after[i], before[i]) << "flow " << i << " was not edited";
            continue;
        }
        const ResolvePrimaries& was = *before[i].settings.primaries;
        const ResolvePrimaries& is = *after[i].settings.primaries;
        EXPECT_NE(is.gamma, was.gamma) << "the nudge lands on the selected flow";
        EXPECT_EQ(is.lift, was.lift) << "its other values stay its own";
        EXPECT_EQ(is.saturation, was.saturation);
        EXPECT_EQ(after[i].settings.advancedBalance, before[i].settings.advancedBalance);
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, SelectionPathTest, testing::ValuesIn(kPaths),
                         [](const testing::TestParamInfo<Path>& path) { return std::string(path.param.name); });

// A panel reporting while it still shows another flow (a way of selecting that left it behind)
// copies nothing onto the selected flow: the report is refused and every panel shows the flow.
struct StalePanel {
    const char* name;
    void (*report)(AppDelegate&);
};

const StalePanel kStalePanels[] = {
    {"primaries", nudgeGamma},
    {"advanced balance",
     [](AppDelegate& app) {
         ScrubField* master = app.advancedBalancePanel->fields()[0];
         master->setText("0.5");
         master->action();
     }},
    {"shape mask",
     [](AppDelegate& app) {
         WindowSettings shapes = app.maskWindowPanel->value();
         shapes.windows.at(0).size += 5;
         app.maskWindowPanel->changed(shapes);
     }},
    {"shape overlay",
     [](AppDelegate& app) {
         WindowSettings shapes = app.maskWindowPanel->value();
         shapes.windows.at(0).pan += 5;
         app.windowOverlay->changed(shapes, true);
     }},
    {"curve editor",
     [](AppDelegate& app) {
         ToneCurve curve = app.curveView->curve();
         curve.points[1] += 0.1;
         app.curveView->changed(curve);
     }},
    {"curve intensity",
     [](AppDelegate& app) {
         app.curveIntensity->setDoubleValue(50);
         app.curveIntensity->action();
     }},
    {"hue curve editor",
     [](AppDelegate& app) {
         HueCurve curve = app.hueCurveView->curve();
         curve.values.at(0) += 0.3;
         app.hueCurveView->changed(curve);
     }},
};

using StalePanelTest = FourFlowsTest;

TEST_F(StalePanelTest, AReportFromAPanelShowingAnotherFlowEditsNothingAndShowsTheSelectedFlow)
{
    for (const StalePanel& panel : kStalePanels) {
        // The selection moves on without the panels.
        app->selectedFlow = (app->selectedFlow + 1) % 4;
        const std::vector<Flow> before = app->flows();
        panel.report(*app);
        EXPECT_EQ(app->flows(), before) << panel.name;
        expectPanelsShowTheSelectedFlow(panel.name);
    }
    const std::vector<double> gamma = app->selectedSettings().primaries->gamma;
    nudgeGamma(*app);
    EXPECT_NE(app->selectedSettings().primaries->gamma, gamma) << "shown the flow, the panel edits it";
}

} // namespace
