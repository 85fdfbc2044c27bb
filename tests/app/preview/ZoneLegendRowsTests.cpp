/*
 * Checks how false-colour settings become legend rows, which flow supplies them, and when two
 * legends read the same. The settings tests build rows directly, while the flow tests go through
 * the state that also tells whether the legend button is visible and on. Range texts for the
 * general tool come from a formatter passed in, so the expected texts here depend on the
 * stand-alone function below and not on real units.
 */
#include <gtest/gtest.h>

#include "app/preview/ZoneLegendRows.hpp"

namespace {

// Puts the zone's name into the range text, so that a row shows which zone it was made from and
// which value of the flag was passed.
QString stops(const FalseColorSettings::Zone& zone, bool scene)
{
    return QString::fromStdString(zone.name) + (scene ? " stops" : " signal");
}

Flow flowWith(std::vector<std::string> tools)
{
    Flow flow;
    flow.tools = std::move(tools);
    return flow;
}

TEST(ZoneLegendRows, SkinRowsTopToBottomWithSignedRanges)
{
    SkinFalseColorSettings settings;
    settings.target = -1.0;
    settings.zone = 0.3;
    settings.band = 1.0;
    const auto rows = skinLegendRows(settings);
    ASSERT_EQ(rows.size(), 5u);
    // Ranges grow outwards from the target: -1.0 -/+ 0.3 gives -1.3 to -0.7, one band of 1.0 above
    // it ends at +0.3, and one below it at -2.3. The lowest row reaches 2 further, to -4.3.
    const std::vector<std::pair<QString, QString>> expected{{"Clipped", "output 100%"},
                                                            {"Over", "-0.7 to +0.3"},
                                                            {"On Target", "-1.3 to -0.7"},
                                                            {"Under", "-2.3 to -1.3"},
                                                            {"Far Under", "-4.3 to -2.3"}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].name, expected[i].first);
        EXPECT_EQ(rows[i].range, expected[i].second);
    }
    EXPECT_EQ(rows[2].color, QColor::fromRgbF(1, 0.55f, 0.75f));
    settings.showClipped = false;
    settings.showFarUnder = false;
    EXPECT_EQ(skinLegendRows(settings).size(), 3u);
}

TEST(ZoneLegendRows, ZonesSwitchedOffAreLeftOut)
{
    FalseColorSettings settings;
    const auto all = falseColorLegendRows(settings, stops);
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(all[0].range, QString::fromStdString(settings.zones()[0].name) + " stops");
    // Bit n switches off zone n, so 0b101 drops the first and third zones and the former second
    // row moves to the front.
    settings.zonesOff = 0b101;
    const auto rows = falseColorLegendRows(settings, stops);
    ASSERT_EQ(rows.size(), all.size() - 2);
    EXPECT_EQ(rows[0].name, all[1].name);
    EXPECT_EQ(rows[1].name, all[3 < all.size() ? 3 : 1].name);
}

TEST(ZoneLegendRows, WhichFlowDecides)
{
    Flow skin = flowWith({Flow::skinFalseColor});
    Flow general = flowWith({Flow::falseColor});
    EXPECT_FALSE(zoneLegendState({flowWith({})}, false, stops).buttonVisible) << "no false-colour tool";

    // The general flow comes first in the list, yet the rows must start with the skin tool's top
    // row.
    ZoneLegendState state = zoneLegendState({general, skin}, false, stops);
    EXPECT_TRUE(state.buttonVisible);
    EXPECT_TRUE(state.buttonOn);
    EXPECT_EQ(state.rows.front().name, "Clipped") << "the skin-tone flow decides";

    // The settings are assigned first so that there is a value for -> to reach. Hiding the legend
    // turns the button off but leaves it visible, so the user can bring the legend back.
    skin.settings.skinFalseColor = SkinFalseColorSettings{};
    skin.settings.skinFalseColor->setLegend(false);
    state = zoneLegendState({general, skin}, false, stops);
    EXPECT_TRUE(state.buttonVisible);
    EXPECT_FALSE(state.buttonOn);
    EXPECT_TRUE(state.rows.empty()) << "the general flow is not consulted";

    // The second argument hides the button for the whole list; below, the flow's own flag does the
    // same for a single flow.
    EXPECT_FALSE(zoneLegendState({general, skin}, true, stops).buttonVisible) << "bypass";
    general.bypassed = true;
    EXPECT_FALSE(zoneLegendState({general}, false, stops).buttonVisible) << "a bypassed flow";
}

TEST(ZoneLegendRows, OnlyNamesAndRangesCount)
{
    const std::vector<LegendZone> a{{"Over", "+0.1 to +0.2", Qt::yellow}};
    // Colour is left out of the comparison: red against yellow is still the same text. A changed
    // range or a different number of rows is not.
    EXPECT_TRUE(sameLegendText(a, {{"Over", "+0.1 to +0.2", Qt::red}}));
    EXPECT_FALSE(sameLegendText(a, {{"Over", "+0.1 to +0.3", Qt::yellow}}));
    EXPECT_FALSE(sameLegendText(a, {}));
}

} // namespace
