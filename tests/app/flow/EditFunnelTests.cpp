/*
 * Every grade edit passes through one funnel, and these tests pin what it does around the edit
 * body: compare the grade before and after, record or join an undo step, empty the redo list, and
 * tell the host to refresh, sync and render. The Bench clock is set by hand, because whether an
 * edit joins the previous step depends on the time between them. The later tests cover editTool
 * and edit, which add the tool and its history line to a flow as part of the same edit.
 */
#include <gtest/gtest.h>

#include "tests/app/flow/FlowFixtures.hpp"

using namespace flow_fixtures;

namespace {

const std::string kWheels = "Log Wheels";

TEST(EditFunnel, AnEditThatChangesNothingHasNoEffect)
{
    Bench b({namedFlows(2)});
    // A redo entry is planted so the test can show that an edit without effect leaves it alone.
    b.state.redoHistory.push_back(UndoStep::grade(b.project.clips[0].id, Grade()));
    b.editor.editGraph([](Grade&) {});
    // A is already the name of this flow, so the body writes but the grade still compares equal.
    b.editor.editGraph([](Grade& g) { (*g.flows)[0].name = "A"; });
    EXPECT_TRUE(b.state.undoHistory.empty());
    EXPECT_EQ(b.state.redoHistory.size(), 1u);
    EXPECT_EQ(b.state.lastUndoMark, 0);
    EXPECT_EQ(b.host.dirtied + b.host.refreshes + b.host.syncs + b.host.renders, 0);
}

TEST(EditFunnel, EditsWithinTheWindowJoinOneStep)
{
    struct Case {
        std::vector<double> times;
        size_t steps;
    };
    const Case cases[] = {
        {{0.0, 0.3, 0.6, 0.9}, 1},
        {{0.0, 0.5}, 2},
        {{0.0, 0.4}, 1},
        {{0.0, 0.41, 0.8}, 2},
    };
    for (const Case& c : cases) {
        Bench b({namedFlows(1)});
        const Grade original = b.grade();
        for (size_t i = 0; i < c.times.size(); ++i) {
            b.now = 100 + c.times[i];
            b.nudge(static_cast<double>(i + 1) / 10);
        }
        EXPECT_EQ(b.state.undoHistory.size(), c.steps) << c.times.size() << " edits";
        EXPECT_EQ(b.host.dirtied, static_cast<int>(c.times.size()));
        // A joined step keeps the grade from before its first edit, so a single undo must go all
        // the way back.
        if (c.steps == 1) {
            b.editor.undo();
            EXPECT_EQ(b.grade(), original);
        }
    }
}

TEST(EditFunnel, AnotherClipOrAGroupStepOnTopGetsANewStep)
{
    Bench b({namedFlows(1), namedFlows(1)});
    b.nudge(0.1, 0);
    b.now += 0.1;
    b.nudge(0.1, 1);
    b.now += 0.1;
    // Clip 0 was edited 0.2 earlier, but the step on top belongs to clip 1, so this edit cannot
    // join and makes the third step.
    b.nudge(0.2, 0);
    EXPECT_EQ(b.state.undoHistory.size(), 3u);
    // A group edit is recorded even with an empty body. It is step four, and it keeps the next
    // nudge from joining clip 0's older step.
    b.editor.editGroups([](Project&) {});
    b.now += 0.1;
    b.nudge(0.3, 0);
    EXPECT_EQ(b.state.undoHistory.size(), 5u);
}

TEST(EditFunnel, TheCapDropsTheOldestStepAndAJoinedEditDropsNothing)
{
    Bench b({namedFlows(1)});
    // Advancing the clock by 1 keeps each nudge outside the join window, so 200 nudges fill the
    // history to its cap.
    for (int i = 0; i < 200; ++i) {
        b.now += 1;
        b.nudge(i + 1);
    }
    ASSERT_EQ(b.state.undoHistory.size(), 200u);
    // Copied by value, because the next step shifts the history: the entry at index 1 must then be
    // found at index 0.
    const Grade secondOldest = std::get<UndoStep::GradeState>(b.state.undoHistory[1].state).grade;
    b.now += 1;
    b.nudge(1000);
    EXPECT_EQ(b.state.undoHistory.size(), 200u);
    EXPECT_EQ(std::get<UndoStep::GradeState>(b.state.undoHistory[0].state).grade, secondOldest);
    b.now += 0.1;
    b.nudge(1001);
    EXPECT_EQ(b.state.undoHistory.size(), 200u);
}

// Joining adds no step, but the grade has still moved on, so the planted redo entry no longer
// applies and must go.
TEST(EditFunnel, AJoinedEditStillEmptiesTheRedoList)
{
    Bench b({namedFlows(1)});
    b.nudge(0.1);
    b.state.redoHistory.push_back(UndoStep::grade(b.project.clips[0].id, Grade()));
    b.now += 0.1;
    b.nudge(0.2);
    EXPECT_TRUE(b.state.redoHistory.empty());
    EXPECT_EQ(b.state.undoHistory.size(), 1u);
}

// The editor refreshes after each of these edits, but asks for new cards only when a flow's name,
// tools, bypass or position changed. Settings and history are left out of the shape, so dragging a
// slider does not rebuild the cards.
TEST(EditFunnel, CardsAreRebuiltOnlyWhenTheShapeChanges)
{
    struct Case {
        const char* what;
        std::function<void(Grade&)> body;
        bool rebuild;
    };
    const Case cases[] = {
        {"rename", [](Grade& g) { (*g.flows)[0].name = "Z"; }, true},
        {"bypass", [](Grade& g) { (*g.flows)[0].bypassed = true; }, true},
        {"move",
         [](Grade& g) {
             (*g.flows)[0].position = std::vector<double>{10, 20};
         },
         true},
        {"tools", [](Grade& g) { (*g.flows)[0].tools.push_back("Curvas"); }, true},
        {"settings", [](Grade& g) { (*g.flows)[0].settings.saturation = 2; }, false},
        {"history", [](Grade& g) { (*g.flows)[0].history = std::vector<std::string>{"x"}; }, false},
    };
    for (const Case& c : cases) {
        Bench b({namedFlows(2)});
        b.editor.editGraph(c.body);
        EXPECT_EQ(b.host.refreshes, 1) << c.what;
        EXPECT_EQ(b.host.rebuilds, c.rebuild ? 1 : 0) << c.what;
        EXPECT_EQ(b.host.syncs, 1) << c.what;
        EXPECT_EQ(b.host.renders, 1) << c.what;
    }
}

TEST(EditFunnel, ShapeOfUnsetAndEmptyFlowListsIsTheSame)
{
    Grade unset;
    Grade empty;
    empty.flows = std::vector<Flow>{};
    EXPECT_EQ(FlowEditor::shape(unset), FlowEditor::shape(empty));
    Grade one;
    Flow f = flow("A", {"Curvas", "Sharpen"});
    f.group = GroupPart::post;
    // The shape writes a whole number with a decimal part, so 24 becomes 24.0 in the expected
    // text.
    f.position = std::vector<double>{24, 0.1};
    one.flows = std::vector<Flow>{f};
    EXPECT_EQ(FlowEditor::shape(one), std::vector<std::string>{"A|Curvas,Sharpen|false|post|[24.0, 0.1]"});
}

TEST(EditFunnel, ASelectedIdMatchingNoClipEditsTheFirstClip)
{
    Bench b({namedFlows(1), namedFlows(1)});
    // A random id stands for no clip in the project, so the editor falls back to the first one.
    b.project.selected = Uuid::random();
    b.editor.editGraph([](Grade& g) { g.exposure = 1; });
    EXPECT_EQ(b.grade(0).exposure, 1);
    EXPECT_EQ(b.grade(1).exposure, 0);
}

// Creating the flow, adding the tool and changing its settings must land in one undo step;
// otherwise a single undo would leave an empty flow behind.
TEST(EditTool, WithoutASelectedFlowANewFlowIsMadeAndOneUndoTakesBothAway)
{
    Bench b({namedFlows(0)});
    const Grade original = b.grade();
    b.editor.editTool("Sharpen", [](Grade& s) { s.sharpen = SharpenSettings(); });
    ASSERT_EQ(b.flows().size(), 1u);
    EXPECT_EQ(b.flows()[0].tools, std::vector<std::string>{"Sharpen"});
    EXPECT_EQ(b.flows()[0].history, std::vector<std::string>{"Sharpen · adjusted"});
    EXPECT_EQ(b.state.undoHistory.size(), 1u);
    b.editor.undo();
    EXPECT_EQ(b.grade(), original);
}

TEST(EditTool, AMissingToolIsAddedWithoutAHistoryLineWhenNothingElseChanged)
{
    Bench b({namedFlows(1)});
    b.state.selectedFlow = 0;
    // The body changes no settings, so no history line is written, but the added tool alone makes
    // the grade differ and earns an undo step.
    b.editor.editTool("Curvas", [](Grade&) {});
    EXPECT_EQ(b.flows()[0].tools, std::vector<std::string>{"Curvas"});
    EXPECT_FALSE(b.flows()[0].history.has_value());
    EXPECT_EQ(b.state.undoHistory.size(), 1u);
}

TEST(EditTool, ACanonicallyEquivalentSpellingIsTheSameTool)
{
    Bench b({clip({flow("A", {"Exposição"})})});
    b.state.selectedFlow = 0;
    // "c" with a combining cedilla and "a" with a combining tilde.
    b.editor.editTool("Exposic\xcc\xa7"
                      "a\xcc\x83o",
                      [](Grade& s) { s.exposure = 1; });
    EXPECT_EQ(b.flows()[0].tools.size(), 1u);
}

TEST(EditTool, HistoryLinesAreNotRepeatedAndKeepTheLastEighty)
{
    Bench b({namedFlows(1)});
    b.state.selectedFlow = 0;
    double value = 0;
    const auto adjust = [&](const std::string& tool) {
        // Each call needs a fresh value, since an edit that leaves the settings equal would write
        // no history line.
        value += 1;
        b.editor.editTool(tool, [&](Grade& s) { s.exposure = value; });
    };
    adjust(kWheels);
    adjust(kWheels);
    adjust(kWheels);
    EXPECT_EQ(b.flows()[0].history, std::vector<std::string>{"Primaries · adjusted"});
    adjust("Curvas");
    adjust(kWheels);
    // Only a repeat directly after itself is dropped: wheels, curves, wheels gives three lines.
    EXPECT_EQ(b.flows()[0].history->size(), 3u);
    // Starting with Curvas after the last wheels line, the tools alternate, so all 80 edits add a
    // line. That makes 83, of which 80 are kept.
    for (int i = 0; i < 80; ++i)
        adjust(i % 2 ? kWheels : "Curvas");
    EXPECT_EQ(b.flows()[0].history->size(), 80u);
}

TEST(Edit, TheSelectorSegmentPicksTheTool)
{
    struct Case {
        int segment;
        const char* tool;
    };
    // Segments outside the usual range still pick a tool: -1 behaves like 0, and 4 like 2.
    for (const Case c : {Case{-1, "Log Wheels"}, Case{0, "Log Wheels"}, Case{1, "Curvas"}, Case{2, "Hue Curves"},
                         Case{4, "Hue Curves"}}) {
        Bench b({namedFlows(1)});
        b.state.selectedFlow = 0;
        b.host.segment = c.segment;
        b.editor.edit([](Grade& s) { s.saturation = 0.5; });
        EXPECT_EQ(b.flows()[0].tools, std::vector<std::string>{c.tool}) << c.segment;
    }
}

} // namespace
