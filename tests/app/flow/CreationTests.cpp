/*
 * Creation paths of the flow editor are checked here: new flows, flows created at an index, tools
 * attached to a flow, and library payloads dropped on one. The tests build a Bench, call one
 * editor method at a time and read the outcome from the clip's grade, the edit state (selection
 * and undo history) and the recording host. Order matters inside a test, since later calls work on
 * the list and selection that earlier ones left. One test writes a small cube file into the LUT
 * library folder, so it needs that folder to be writable.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "core/model/CubeLUT.hpp"
#include "tests/app/flow/FlowFixtures.hpp"

using namespace flow_fixtures;

namespace {

// The place of the new flow is chosen by the output transform first: with C holding it at index 2,
// the new flow takes index 2 and C moves to 3. Without an output transform it goes right after the
// selected flow, so selection 0 gives index 1. In each case the new flow becomes the selected one.
TEST(NewFlow, PlacesTheFlowBeforeTheOutputTransformOrAfterTheSelection)
{
    Bench b({clip({flow("A", {Flow::input}), flow("B"), flow("C", {Flow::output})})});
    b.editor.newFlow();
    EXPECT_EQ(b.names(), (std::vector<std::string>{"A", "B", "", "C"}));
    EXPECT_EQ(b.state.selectedFlow, 2);

    Bench plain({namedFlows(2)});
    plain.editor.newFlow();
    EXPECT_EQ(plain.names(), (std::vector<std::string>{"A", "B", ""}));
    plain.state.selectedFlow = 0;
    plain.editor.newFlow();
    EXPECT_EQ(plain.names(), (std::vector<std::string>{"A", "", "B", ""}));
    EXPECT_EQ(plain.state.selectedFlow, 1);

    Bench none({clip({})});
    // An unset flow list differs from an empty one. The list must exist again before flows() is
    // called, because that accessor dereferences the optional.
    none.grade().flows.reset();
    none.editor.newFlow();
    EXPECT_EQ(none.flows().size(), 1u);
    EXPECT_EQ(none.state.selectedFlow, 0);
}

// A created flow takes a group part only from neighbours that agree or from a lone neighbour at an
// end. Index 3 has just the post flow before it, and index 0 just the pre flow after it. By then
// the list is pre, pre, unset, post, post, so index 2 falls between pre and unset and the new flow
// gets none.
TEST(CreateFlow, TakesTheGroupPartOfItsNeighbours)
{
    Bench b({namedFlows(3), namedFlows(0)});
    const auto group = b.project.createGroup("G", 1, 0);
    b.flows()[0].group = GroupPart::pre;
    b.flows()[2].group = GroupPart::post;
    b.editor.createFlow(3);
    EXPECT_EQ(b.flows()[3].group, GroupPart::post);
    b.editor.createFlow(0);
    EXPECT_EQ(b.flows()[0].group, GroupPart::pre);
    b.editor.createFlow(2);
    EXPECT_EQ(b.flows()[2].group, std::nullopt);
    (void)group;
}

TEST(Attach, StartingSettingsAndTheWorkingSpace)
{
    Bench b({namedFlows(2)});
    // Flow 1 carries sharpen settings without holding the tool, so attaching must keep its 0.7,
    // while flow 0 has none and starts from the defaults.
    b.flows()[1].settings.sharpen = SharpenSettings{0.7};
    EXPECT_TRUE(b.editor.attach(Flow::sharpen, 0));
    EXPECT_TRUE(b.editor.attach(Flow::sharpen, 1));
    EXPECT_EQ(b.flows()[0].settings.sharpen, SharpenSettings());
    EXPECT_EQ(b.flows()[1].settings.sharpen, SharpenSettings{0.7});
    EXPECT_EQ(b.grade().workingSpace, WorkingSpace::davinci);
    EXPECT_TRUE(b.editor.attach(Flow::qualifier, 0));
    EXPECT_EQ(b.flows()[0].settings.qualifier, QualifierSettings());

    Bench kept({namedFlows(1)});
    // A working space that is already set must survive an attach; davinci is filled in for the
    // first bench, which had not set one.
    kept.grade().workingSpace = WorkingSpace::rec709;
    kept.editor.attach("Curvas", 0);
    EXPECT_EQ(kept.grade().workingSpace, WorkingSpace::rec709);
}

TEST(Attach, AToolAlreadyThereEditsNothingButSelectsAndShows)
{
    Bench b({clip({flow("A"), flow("B", {"Curvas"})})});
    EXPECT_TRUE(b.editor.attach("Curvas", 1));
    // Attaching a tool the flow already holds leaves the grade equal, so no undo step is recorded,
    // yet the call still returns true, selects the flow and routes to the tool. Index 2 is one
    // past the last flow and "Flow" is not accepted as a tool, so both of those return false.
    EXPECT_TRUE(b.state.undoHistory.empty());
    EXPECT_EQ(b.state.selectedFlow, 1);
    ASSERT_EQ(b.host.routes.size(), 1u);
    EXPECT_EQ(b.host.routes[0].segment, 1);
    EXPECT_FALSE(b.editor.attach("Curvas", 2));
    EXPECT_FALSE(b.editor.attach("Flow", 0));
}

// In a grouped clip the flow given the input transform moves to the front: C goes from index 2 to
// 0, and the selection must follow it there. The other clip of the group receives the transform
// too. A clip outside a group keeps the flow where it is, without a group part.
TEST(Attach, InAGroupTheInputTransformIsMarkedPreAndTheSelectionFollowsIt)
{
    Bench b({namedFlows(3), namedFlows(1)});
    const auto group = b.project.createGroup("G", 0, 0);
    b.project.add(1, *group);
    EXPECT_TRUE(b.editor.attach(Flow::input, 2));
    EXPECT_EQ(b.names()[0], "C");
    EXPECT_EQ(b.flows()[0].group, GroupPart::pre);
    EXPECT_EQ(b.state.selectedFlow, 0);
    EXPECT_TRUE(b.flows(1)[0].holds(Flow::input));

    Bench alone({namedFlows(2)});
    alone.editor.attach(Flow::input, 1);
    EXPECT_EQ(alone.flows()[1].group, std::nullopt);
}

TEST(LibraryItem, Payloads)
{
    struct Case {
        const char* payload;
        std::vector<Flow> flows;
        int index;
        // The expected return value; when it is false, the tools column is not compared.
        bool taken;
        std::vector<std::string> tools; // of the flow at index afterwards
        bool settingsTab;
    };
    // The cst rows show how the transform is chosen: input by default, output when another flow
    // already holds the input, and no change when the target itself holds one. The basic rows show
    // three tools added at once, and nothing doubled when they are already there.
    const Case cases[] = {
        {"cst", {flow("A"), flow("B")}, 1, true, {Flow::input}, true},
        {"cst", {flow("A", {Flow::input}), flow("B")}, 1, true, {Flow::output}, true},
        {"cst", {flow("A", {Flow::output}), flow("B")}, 1, true, {Flow::input}, true},
        {"cst", {flow("A", {Flow::output})}, 0, true, {Flow::output}, true},
        {"basic", {flow("A")}, 0, true, {"Exposição", "Balanço de branco", "Contraste e saturação"}, true},
        {"basic",
         {flow("A", {"Exposição", "Balanço de branco", "Contraste e saturação"})},
         0,
         true,
         {"Exposição", "Balanço de branco", "Contraste e saturação"},
         true},
        {"log-wheels", {flow("A")}, 0, true, {"Log Wheels"}, false},
        {"Log Wheels", {flow("A")}, 0, true, {"Log Wheels"}, false},
        {"Noise Reduction", {flow("A")}, 0, true, {"Noise Reduction"}, true},
        {"Qualifier", {flow("A")}, 0, true, {"Qualifier"}, false},
        {"anything", {flow("A")}, 0, false, {}, false},
        {"Sharpen", {flow("A")}, 1, false, {}, false},
        {"basic", {flow("A")}, 3, false, {}, false},
    };
    for (const Case& c : cases) {
        Bench b({clip(c.flows)});
        EXPECT_EQ(b.editor.addLibraryItem(c.payload, c.index), c.taken) << c.payload;
        // Refused rows may carry an index past the end, such as 3 for a single flow, so indexing
        // the list must wait for this check.
        if (c.taken) {
            EXPECT_EQ(b.flows()[static_cast<size_t>(c.index)].tools, c.tools) << c.payload;
        }
        EXPECT_EQ(std::count(b.host.tabs.begin(), b.host.tabs.end(), 1) > 0, c.settingsTab) << c.payload;
    }
}

// The second payload names a tool the flow already holds, and it must still switch the mode off.
// The host's logMode starts unset, so a true here proves the editor made the call.
TEST(LibraryItem, WheelsPayloadsSetTheLogMode)
{
    Bench b({namedFlows(1)});
    b.editor.addLibraryItem("log-wheels", 0);
    EXPECT_EQ(b.host.logMode, true);
    b.editor.addLibraryItem("Log Wheels", 0);
    EXPECT_EQ(b.host.logMode, false);
}

TEST(LibraryItem, LutFiles)
{
    Bench b({namedFlows(2)});
    b.host.loadable = std::set<std::string>{"film/warm.cube", "cool.cube"};
    b.host.lutNames = {{"film/warm.cube", "Warm"}};
    // Three refusals: a file that does not load, an index past the last flow, and a prefix in the
    // wrong case. None may leave an undo step or end the hover preview.
    EXPECT_FALSE(b.editor.addLibraryItem("lut-file:missing.cube", 0));
    EXPECT_FALSE(b.editor.addLibraryItem("lut-file:cool.cube", 2));
    EXPECT_FALSE(b.editor.addLibraryItem("LUT-FILE:cool.cube", 0));
    EXPECT_TRUE(b.state.undoHistory.empty());
    EXPECT_FALSE(b.host.hoverEnded);

    // Replacing a LUT keeps the 0.5 of the old one but clears its last field. A flow without a LUT
    // starts at 1.0, and a file without a known name uses the file name itself.
    b.flows()[1].settings.lut = CustomLUT{"old.cube", "Old", 0.5, true};
    EXPECT_TRUE(b.editor.addLibraryItem("lut-file:film/warm.cube", 1));
    EXPECT_EQ(b.flows()[1].settings.lut, (CustomLUT{"film/warm.cube", "Warm", 0.5, std::nullopt}));
    EXPECT_EQ(b.flows()[1].tools, std::vector<std::string>{Flow::lut});
    EXPECT_EQ(b.state.selectedFlow, 1);
    EXPECT_TRUE(b.host.hoverEnded);
    EXPECT_TRUE(b.editor.addLibraryItem("lut-file:cool.cube", 0));
    EXPECT_EQ(b.flows()[0].settings.lut, (CustomLUT{"cool.cube", "cool.cube", 1.0, std::nullopt}));
    EXPECT_EQ(b.host.tabs.back(), 1);
}

TEST(LibraryItem, ALutPathRelativeToTheLibraryFolderLoadsFromIt)
{
    const std::filesystem::path folder = CubeLUT::folder() / "film";
    std::filesystem::create_directories(folder);
    // The temporary stream closes at the end of this statement, so the data is on disk before the
    // editor loads it. Size 2 needs 2 x 2 x 2 = 8 rows.
    std::ofstream(folder / "tiny.cube") << "LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n";
    // The host's loadable set stays unset here, so the real CubeLUT lookup decides whether a file
    // loads.
    Bench b({namedFlows(1)});
    EXPECT_TRUE(b.editor.addLibraryItem("lut-file:film/tiny.cube", 0));
    EXPECT_EQ(b.flows()[0].settings.lut->file, "film/tiny.cube");
    EXPECT_FALSE(b.editor.addLibraryItem("lut-file:film/missing.cube", 0));
}

TEST(LibraryItem, ALutFileOutsideTheLibraryFolderIsRefused)
{
    Bench b({namedFlows(1)});
    // Both a path that climbs out of the folder and an absolute one must fail without recording an
    // undo step.
    EXPECT_FALSE(b.editor.addLibraryItem("lut-file:../../etc/passwd", 0));
    EXPECT_FALSE(b.editor.addLibraryItem("lut-file:/etc/passwd", 0));
    EXPECT_TRUE(b.state.undoHistory.empty());
}

} // namespace
