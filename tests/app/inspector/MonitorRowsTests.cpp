/*
 * Checks the texts and small conversions behind the monitor rows, using plain values and no
 * widgets. Zone bounds turn into range texts, and list positions turn into presets or transfers
 * and back, so titles and indices have to stay in step. Hidden legend zones travel as bits of one
 * integer, and a flow's tools and settings are reduced to a row of flags.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "app/inspector/MonitorRows.hpp"
#include "app/inspector/ToolMarks.hpp"

namespace {

// An infinite bound marks a zone that is open at that end.
constexpr double inf = std::numeric_limits<double>::infinity();

FalseColorSettings::Zone zone(double low, double high, bool clip = false) { return {"", {}, low, high, clip}; }

// With scene true the bounds read as signed stops; otherwise they are fractions shown as IRE, so
// 0.38 becomes 38.0. The clip flag wins over the bounds, which is why a zone from 0 to 0 reads
// "output 100%".
TEST(MonitorRows, ZoneRangesReadInStopsOrIRE)
{
    const struct {
        FalseColorSettings::Zone zone;
        bool scene;
        const char* text;
    } cases[] = {
        {zone(-0.2, 0.2), true, "-0.2 to +0.2"},     {zone(0.8, 1.2), true, "+0.8 to +1.2"},
        {zone(2.5, inf), true, "+2.5 and up"},       {zone(-inf, -6), true, "below -6.0"},
        {zone(0, 0, true), true, "output 100%"},     {zone(0.38, 0.42), false, "38.0 to 42.0 IRE"},
        {zone(0.99, inf), false, "99.0 IRE and up"}, {zone(-inf, 0.025), false, "below 2.5 IRE"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(inspector::rangeText(c.zone, c.scene), c.text);
}

TEST(MonitorRows, TheDefaultSceneZonesReadAsTheLegendShowsThem)
{
    const FalseColorSettings settings;
    std::vector<QString> texts;
    for (const auto& z : settings.zones())
        texts.push_back(inspector::rangeText(z, true));
    // Each text is searched for on its own, so neither the order of the zones nor further zones
    // matter here.
    for (const char* expected : {"-0.2 to +0.2", "+0.8 to +1.2", "+2.5 and up", "below -6.0", "output 100%"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), QString(expected)), texts.end()) << expected;
    EXPECT_GE(inspector::legendRowCount(), int(settings.zones().size()));
}

TEST(MonitorRows, SkinZonesFromTheDefaultsAndPresets)
{
    const std::array<QString, 5> texts = inspector::skinZoneTexts(SkinFalseColorSettings());
    // The clip zone comes first, then the ranges from bright to dark. Each lower bound is the next
    // zone's upper bound, so no gap opens between them.
    const std::array<QString, 5> expected{"output 100%", "+1.3 to +2.3", "+0.7 to +1.3", "-0.3 to +0.7",
                                          "-2.3 to -0.3"};
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(inspector::presetIndex(0.5), 1);
    // A value that matches no preset falls to the last entry, "Custom", at index 4.
    EXPECT_EQ(inspector::presetIndex(0.4), 4);
    const std::vector<QString>& presets = inspector::skinPresetTitles();
    ASSERT_EQ(presets.size(), 5u);
    EXPECT_EQ(presets[0], "Light skin (+1.0 stops)");
    EXPECT_EQ(presets[2], "Dark skin (+0.0 stops)");
    EXPECT_EQ(presets[4], "Custom");
}

// Position 0 is "Auto" and stands for nullopt, so each transfer sits one place after its place in
// allCases: choice 2 is cases[1].
TEST(MonitorRows, MeasureAsListsAutoThenEveryTransferInDeclarationOrder)
{
    const std::vector<QString>& titles = inspector::measureTitles();
    const std::vector<Transfer> cases = transfer::allCases();
    ASSERT_EQ(titles.size(), cases.size() + 1);
    EXPECT_EQ(titles[0], "Auto");
    EXPECT_EQ(inspector::measureChoice(0), std::nullopt);
    EXPECT_EQ(inspector::measureChoice(2), cases[1]);
    // The expected index is worked out from allCases, so it still holds if transfers are added
    // before this one.
    EXPECT_EQ(inspector::measureIndex(Transfer::slog3),
              1 + int(std::find(cases.begin(), cases.end(), Transfer::slog3) - cases.begin()));
    EXPECT_EQ(titles[std::size_t(inspector::measureIndex(Transfer::slog3))], "Sony S-Log3");
    EXPECT_EQ(inspector::measureIndex(std::nullopt), 0);
    EXPECT_EQ(inspector::autoTitle(Transfer::slog3), "Auto (Sony S-Log3)");
}

TEST(MonitorRows, InfoTextsCarryTheCodeValueAndTheLUTNoteOnlyWhenAsked)
{
    const QString plain = inspector::midGrayInfo(Transfer::rec709, false);
    EXPECT_TRUE(plain.startsWith("18% gray here: 0.4")) << plain.toStdString();
    EXPECT_TRUE(plain.endsWith("(Rec.709)")) << plain.toStdString();
    EXPECT_TRUE(inspector::midGrayInfo(Transfer::rec709, true).endsWith("what the LUT outputs."));
    EXPECT_FALSE(inspector::skinInfo(Transfer::rec709, false).contains("LUT"));
    // With the first argument false the text speaks of the output, so neither the transfer nor the
    // true LUT flag shows up in it. The note is appended as passed.
    EXPECT_EQ(inspector::falseColorInfo(false, Transfer::rec709, true, inspector::skinNoteLine),
              QString("Finished picture's luma: 100 IRE is the output at 100%.") + inspector::skinNoteLine);
}

// A set bit hides its zone, so 0 shows all of them and hiding zone 2 gives 1 << 2 = 4.
TEST(MonitorRows, LegendBitsSwitchZonesAndIgnoreIndicesWithoutABit)
{
    std::int64_t off = inspector::withZone(0, 2, false);
    EXPECT_EQ(off, 4);
    EXPECT_FALSE(inspector::zoneShown(off, 2));
    EXPECT_TRUE(inspector::zoneShown(off, 1));
    EXPECT_EQ(inspector::withZone(off, 2, true), 0);
    // A 64-bit mask has no bit 64, and shifting that far would be undefined. The mask therefore
    // comes back unchanged and such a zone counts as shown.
    EXPECT_EQ(inspector::withZone(off, 64, false), off);
    // In -1 all 64 bits are set, so zone 63 is hidden while 64, beyond the mask, still shows.
    EXPECT_TRUE(inspector::zoneShown(-1, 64));
    EXPECT_FALSE(inspector::zoneShown(-1, 63));
}

TEST(ToolMarks, MarksFollowTheFlowsToolsAndSettings)
{
    // A null flow gives an empty list, which differs from the six false marks of an empty flow.
    EXPECT_TRUE(inspector::toolMarks(nullptr).empty());
    Flow flow;
    EXPECT_EQ(inspector::toolMarks(&flow), std::vector<bool>(6, false));
    flow.tools = {Flow::qualifier, Flow::window};
    // The window tool is in the flow, but a window list without shapes earns no mark. The same
    // goes for the balance added below while it is still neutral.
    flow.settings.windows = WindowSettings();
    flow.settings.wheels[0].x = 0.1;
    flow.settings.advancedBalance = AdvancedWhiteBalance();
    EXPECT_EQ(inspector::toolMarks(&flow), (std::vector<bool>{true, false, false, true, false, false}));
    flow.settings.advancedBalance->red = 0.2;
    flow.settings.windows->windows.emplace_back();
    EXPECT_EQ(inspector::toolMarks(&flow), (std::vector<bool>{true, false, false, true, true, true}));
}

} // namespace
