/*
 * Pure layout arithmetic of the flow canvas is checked here without any widgets: where cards go
 * when a flow has no stored position, how inserting and dragging store positions, and how a card
 * dropped on a link changes the order. Places are computed from the flow list and a row height,
 * and drags then take those places as input. The link tests cover the curve between two cards and
 * the search for the link under a dragged card.
 */
#include <gtest/gtest.h>

#include "app/flow/FlowLayout.hpp"
#include "app/flow/FlowLink.hpp"
#include "tests/app/flow/FlowFixtures.hpp"

using namespace flow_fixtures;
using namespace flow_layout;

namespace {

Flow placed(const char* name, std::vector<double> position)
{
    Flow f = flow(name);
    f.position = std::move(position);
    return f;
}

// An unset position reads as an empty list, so a missing one fails the comparison instead of
// throwing.
std::vector<double> at(const Grade& g, size_t i) { return (*g.flows)[i].position.value_or(std::vector<double>{}); }

TEST(FlowLayout, RowAndPlaces)
{
    // The results fit half of the height less 68, but at least 44: (300 - 68) / 2 = 116, while 100
    // would give 16 and is raised to 44.
    EXPECT_EQ(flowRowY(300), 116);
    EXPECT_EQ(flowRowY(100), 44);
    EXPECT_EQ(flowRowY(169), 51); // 50.5 rounds away from zero
    const std::vector<Flow> lined{flow("A"), flow("B"), flow("C")};
    EXPECT_EQ(flowPlaces(lined, 116), (std::vector<QPointF>{{24, 116}, {154, 116}, {284, 116}}));
    // A flow without a usable position sits 130 to the right of the one before it, at the same
    // height: 300, 430, 560. C's three numbers are not a point, so it counts as unplaced.
    const std::vector<Flow> mixed{placed("A", {300, 50}), flow("B"), placed("C", {1, 2, 3})};
    EXPECT_EQ(flowPlaces(mixed, 44), (std::vector<QPointF>{{300, 50}, {430, 50}, {560, 50}}));
}

TEST(FlowLayout, InsertingMakesRoomOnTheRow)
{
    Grade g;
    g.flows = std::vector<Flow>{flow("A"), flow("B"), placed("C", {154, 200})};
    // The new flow takes B's place at 154 and B moves on to 284. C lies off the row at y 200 and
    // stays. As one flow had a stored position, all of them have one afterwards.
    insertFlow(flow("N"), 1, g, 44);
    ASSERT_EQ(g.flows->size(), 4u);
    EXPECT_EQ((*g.flows)[1].name, "N");
    EXPECT_EQ(at(g, 0), (std::vector<double>{24, 44}));
    EXPECT_EQ(at(g, 1), (std::vector<double>{154, 44}));
    EXPECT_EQ(at(g, 2), (std::vector<double>{284, 44}));
    EXPECT_EQ(at(g, 3), (std::vector<double>{154, 200}));

    Grade front;
    front.flows = std::vector<Flow>{placed("A", {24, 44}), flow("B")};
    insertFlow(flow("N"), 0, front, 44);
    EXPECT_EQ(at(front, 0), (std::vector<double>{24, 44}));
    EXPECT_EQ(at(front, 1), (std::vector<double>{154, 44}));
    EXPECT_EQ(at(front, 2), (std::vector<double>{284, 44}));

    Grade none;
    none.flows = std::vector<Flow>{flow("A"), flow("B")};
    // Index 9 is past the end, so the flow is appended. With no stored position in the list, none
    // is written.
    insertFlow(flow("N"), 9, none, 44);
    EXPECT_EQ((*none.flows)[2].name, "N");
    for (const Flow& f : *none.flows)
        EXPECT_FALSE(f.position.has_value());
}

TEST(FlowLayout, DraggedOriginsStopAtTheSmallest)
{
    EXPECT_EQ(draggedOrigin({100, 100}, {-500, -300}), QPointF(8, 8));
    // The sum is rounded to whole numbers: 34.5 becomes 35 and 43.6 becomes 44.
    EXPECT_EQ(draggedOrigin({24, 44}, {10.5, -0.4}), QPointF(35, 44));
}

TEST(FlowLayout, DroppingOnALinkReorders)
{
    struct Case {
        int dragged;
        int link;
        std::vector<std::string> order;
        int selected;
    };
    // Link i joins flows i and i + 1. Dragging A onto link 2 puts it between C and D, and the
    // returned index 2 is its place after the move, not before.
    for (const Case& c : {Case{0, 2, {"B", "C", "A", "D"}, 2}, Case{3, 0, {"A", "D", "B", "C"}, 1}}) {
        Grade g;
        g.flows = std::vector<Flow>{flow("A"), flow("B"), flow("C"), flow("D")};
        const auto places = flowPlaces(*g.flows, 44);
        const std::optional<int> moved = storeDrag(g, {{c.dragged, {500, 300}}}, places, c.dragged, c.link);
        std::vector<std::string> names;
        for (const Flow& f : *g.flows)
            names.push_back(f.name);
        EXPECT_EQ(names, c.order);
        EXPECT_EQ(moved, c.selected);
        for (const Flow& f : *g.flows)
            EXPECT_TRUE(f.position.has_value());
    }
    Grade g;
    g.flows = std::vector<Flow>{flow("A"), flow("B")};
    // Without a link the order stays and nothing is returned, but the undragged flow's computed
    // place is stored as well.
    EXPECT_EQ(storeDrag(g, {{1, {9, 9}}}, flowPlaces(*g.flows, 44), 1, std::nullopt), std::nullopt);
    EXPECT_EQ(at(g, 0), (std::vector<double>{24, 44}));
    EXPECT_EQ(at(g, 1), (std::vector<double>{9, 9}));
}

TEST(FlowLink, CurveAndDistance)
{
    const FlowLink close{{100, 50}, {110, 50}};
    // The offset is half of the horizontal gap, 200 giving 100, with 28 as the smallest: a gap of
    // 10 would give just 5.
    EXPECT_EQ(close.controlOffset(), 28);
    const FlowLink wide{{0, 0}, {200, 0}};
    EXPECT_EQ(wide.controlOffset(), 100);
    EXPECT_EQ(flow_link::distance({100, 0}, wide), 0);
    EXPECT_NEAR(flow_link::distance({100, 10}, wide), 10, 1e-9);
}

TEST(FlowLink, LinkUnderACardLeavesOutItsOwnLinks)
{
    const std::vector<FlowLink> links{{{0, 0}, {100, 0}}, {{100, 0}, {200, 0}}, {{200, 0}, {300, 0}}};
    // Card i owns links i - 1 and i, which are skipped. Card 1 therefore finds nothing near 150,
    // while card 0 finds link 1 at distance 10. A distance of 26 is out of reach, and the last
    // call, equally far from links 0 and 1, returns the first.
    EXPECT_EQ(flow_link::linkUnder({150, 10}, 0, links), 1);
    EXPECT_EQ(flow_link::linkUnder({150, 10}, 1, links), std::nullopt);
    EXPECT_EQ(flow_link::linkUnder({150, 26}, 0, links), std::nullopt);
    EXPECT_EQ(flow_link::linkUnder({100, 5}, 3, links), 0);
}

} // namespace
