/*
 * Text and visibility rules of the flow panel are checked as plain functions that take a flow, or
 * null when there is none, and return strings, flags or a tab number. Tool names stored in a flow
 * come back as display labels, and history lines are condensed before they are shown. No editor or
 * widget takes part; the fixtures serve just to build flows.
 */
#include <gtest/gtest.h>

#include "app/flow/FlowPanelText.hpp"
#include "tests/app/flow/FlowFixtures.hpp"

using namespace flow_fixtures;
using namespace flow_panel;

namespace {

TEST(FlowPanelText, CardTooltips)
{
    const std::string tip = cardTooltip(0, flow("A", {Flow::input, "Curvas"}));
    // The first line numbers the flow from 1, so index 0 reads F1, and joins the tool labels with
    // arrows.
    EXPECT_EQ(tip.substr(0, tip.find('\n')), "F1: " + std::string("CST IN") + " → Custom Curves");
    const std::string empty = cardTooltip(0, flow("A"));
    EXPECT_EQ(empty.substr(0, empty.find('\n')), "F1: empty flow");
    EXPECT_NE(empty.find("\nClick to select"), std::string::npos);
}

TEST(FlowPanelText, LogLines)
{
    // The amounts are dropped first, and then neighbours that became equal merge. The last
    // Exposure line survives because Curves stands between it and the others.
    EXPECT_EQ(logLines({"Exposure +0.5 EV", "Exposure +1.0 EV", "Curves · adjusted", "Exposure -1 EV"}),
              (std::vector<std::string>{"Exposure · adjusted", "Curves · adjusted", "Exposure · adjusted"}));
    Flow f = flow("A");
    for (int i = 0; i < 100; ++i)
        f.history = [&] {
            auto h = f.history.value_or(std::vector<std::string>{});
            h.push_back("line " + std::to_string(i));
            return h;
        }();
    const std::string text = historyText(&f);
    // Of 100 lines the last 40 are shown, 60 to 99, which leaves 39 line breaks between them.
    EXPECT_EQ(text.substr(0, text.find('\n')), "line 60");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 39);
    const Flow bare = flow("B");
    EXPECT_EQ(historyText(&bare), "");
    EXPECT_EQ(historyText(nullptr), "");
    Flow both = flow("C", {"Curvas"});
    both.history = std::vector<std::string>{"one"};
    // Tools come first, then a blank line, then the history.
    EXPECT_EQ(historyText(&both), "Custom Curves\n\none");
}

TEST(FlowPanelText, TitleTabsAndSections)
{
    EXPECT_EQ(inspectorTitle(-1, false), "Inspector");
    EXPECT_EQ(inspectorTitle(2, true), "Inspector · F3");
    const Flow none = flow("A");
    EXPECT_FALSE(settingsTabEnabled(nullptr, 3));
    EXPECT_FALSE(settingsTabEnabled(&none, 0));
    EXPECT_TRUE(settingsTabEnabled(&none, 3));
    // A tab that cannot be kept falls back to tab 0: tab 1 depends on the second argument and tab
    // 2 on the third.
    EXPECT_EQ(keptInspectorTab(1, false, true), 0);
    EXPECT_EQ(keptInspectorTab(2, false, false), 0);
    EXPECT_EQ(keptInspectorTab(2, false, true), 2);

    SectionVisibility empty = sectionVisibility(nullptr, false, 3);
    for (int s = 0; s < sectionCount; ++s)
        EXPECT_FALSE(empty.shown[s] || empty.separator[s]);

    const Flow lut = flow("L", {Flow::lut});
    // A separator belongs between two visible sections, so a lone LUT section has none.
    const SectionVisibility onlyLut = sectionVisibility(&lut, false, 0);
    EXPECT_TRUE(onlyLut.shown[lutSection]);
    for (int s = 0; s < sectionCount; ++s)
        EXPECT_FALSE(onlyLut.separator[s]);
    const SectionVisibility withCst = sectionVisibility(&lut, true, 0);
    // With the second argument true, something is shown above the LUT section, so that section,
    // and no other, gets a separator.
    for (int s = 0; s < sectionCount; ++s)
        EXPECT_EQ(withCst.separator[s], s == lutSection);
    EXPECT_TRUE(sectionVisibility(&none, false, 3).shown[matteSection]);
    const Flow sharpen = flow("S", {Flow::sharpen});
    EXPECT_FALSE(sectionVisibility(&sharpen, false, 0).shown[basicSection]);
}

} // namespace
