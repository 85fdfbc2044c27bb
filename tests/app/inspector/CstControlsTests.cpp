/*
 * Checks the logic behind the color space transform controls without building any widgets. One
 * function takes a transform, a control, the picked choice and the gamut matching switch, and
 * returns the changed transform; another derives from a transform which controls are enabled or
 * hidden. Settings that are off or none are stored as absent values, so a transform that was
 * switched on and off again holds no leftover.
 */
#include <gtest/gtest.h>

#include "app/inspector/CstControls.hpp"
#include "tests/support/GradeBuilders.hpp"

namespace {

using builders::transform;
using inspector::CstChoice;
using inspector::CstControl;

TEST(CstControls, PickingAGammaPicksItsGamutOnlyWhenMatchingIsOnAndTheCurveHasOne)
{
    // Both gamuts start as rec709, so a row that wants rec709 shows that no other gamut was
    // picked, not that a write took place.
    const ColorSpaceTransform start = transform(Gamut::rec709, Transfer::gamma24, Gamut::rec709, Transfer::gamma24);
    const struct {
        CstControl control;
        const char* title;
        bool autoGamut;
        Gamut inGamut;
        Gamut outGamut;
    } cases[] = {
        {CstControl::gamma, "Sony S-Log3", true, Gamut::sgamut3cine, Gamut::rec709},
        {CstControl::gamma, "Sony S-Log3", false, Gamut::rec709, Gamut::rec709},
        {CstControl::gamma, "GoPro GP Log 2", true, Gamut::rec709, Gamut::rec709},
        {CstControl::outputTransfer, "Gamma 2.4", true, Gamut::rec709, Gamut::rec709},
        {CstControl::outputTransfer, "Linear", true, Gamut::rec709, Gamut::rec709},
        {CstControl::outputTransfer, "Apple Log", true, Gamut::rec709, Gamut::rec2020},
        {CstControl::gamma, "No Such Curve", true, Gamut::rec709, Gamut::rec709},
    };
    for (const auto& c : cases) {
        const ColorSpaceTransform t = inspector::changedTransform(start, c.control, {c.title}, c.autoGamut);
        EXPECT_EQ(t.inputGamut, c.inGamut) << c.title;
        EXPECT_EQ(t.outputGamut, c.outGamut) << c.title;
    }
    // The loop compares only gamuts; here the whole transform must come back unchanged for an
    // unknown title.
    EXPECT_EQ(inspector::changedTransform(start, CstControl::gamma, {"No Such Curve"}, true), start);
    EXPECT_EQ(inspector::changedTransform(start, CstControl::workingSpace, {"Rec.709 linear", 0}, true), start);
}

TEST(CstControls, OOTFAndGamutMappingStoreNothingForOffAndNone)
{
    ColorSpaceTransform t;
    // A choice holds a title, an index and an on flag; a switch uses only the flag, hence the
    // empty title and -1. Each call works on the result of the previous one.
    t = inspector::changedTransform(t, CstControl::forwardOOTF, {"", -1, true}, true);
    EXPECT_EQ(t.forwardOOTF, true);
    t = inspector::changedTransform(t, CstControl::forwardOOTF, {"", -1, false}, true);
    // Off is stored as absent rather than false, which would make two equal-looking transforms
    // compare as different.
    EXPECT_EQ(t.forwardOOTF, std::nullopt);
    t = inspector::changedTransform(t, CstControl::gamutMapping, {"Saturation Compression", 1}, true);
    EXPECT_EQ(t.gamutMapping, GamutMapping::saturationCompression);
    t = inspector::changedTransform(t, CstControl::gamutMapping, {"None", 0}, true);
    EXPECT_EQ(t.gamutMapping, std::nullopt);
    t = inspector::changedTransform(t, CstControl::toneMapping, {"Quorin Pro", 2}, true);
    EXPECT_EQ(t.toneMapping, ToneMapping::davinci);
}

TEST(CstControls, TheAdvancedControlsFollowTheOutputCurve)
{
    const struct {
        Transfer output;
        ToneMapping tone;
        Gamut outGamut;
        bool display;
        bool gamutMapping;
    } cases[] = {
        {Transfer::gamma24, ToneMapping::davinci, Gamut::rec709, true, true},
        {Transfer::gamma24, ToneMapping::soft, Gamut::rec709, true, false},
        {Transfer::gamma24, ToneMapping::davinci, Gamut::rec2020, true, false},
        {Transfer::rec709, ToneMapping::davinci, Gamut::rec709, false, false},
    };
    for (const auto& c : cases) {
        ColorSpaceTransform t = transform(Gamut::rec709, Transfer::gamma24, c.outGamut, c.output);
        t.toneMapping = c.tone;
        const inspector::CstControlState state = inspector::cstControlState(t);
        EXPECT_EQ(state.toneMappingEnabled, c.display);
        EXPECT_EQ(state.ootfEnabled, c.display);
        EXPECT_EQ(state.advancedHidden, !c.display);
        EXPECT_EQ(state.gamutMappingEnabled, c.gamutMapping);
        // No row sets an OOTF, so the switch must read as off even where it is enabled.
        EXPECT_FALSE(state.ootfOn);
    }
}

TEST(CstControls, NamesSortAsAPersonSortsThemWithNumbersByValue)
{
    const std::vector<QString> sorted =
        inspector::sortedNames({"Gamma 2.6", "Canon C-Log 3", "Rec.2020 / BT.2020", "Gamma 2.2", "Canon C-Log",
                                "Rec.709 / sRGB", "Canon C-Log 2", "Gamma 2.4"});
    // Digits compare as numbers, so 709 comes before 2020; a comparison by character would put
    // Rec.2020 first. A bare name precedes its numbered variants.
    const std::vector<QString> expected{"Canon C-Log", "Canon C-Log 2", "Canon C-Log 3",  "Gamma 2.2",
                                        "Gamma 2.4",   "Gamma 2.6",     "Rec.709 / sRGB", "Rec.2020 / BT.2020"};
    EXPECT_EQ(sorted, expected);
    // Only the counts are compared: a curve added without a title, or lost on the way into the
    // list, shows up here.
    EXPECT_EQ(inspector::transferTitles().size(), transfer::allCases().size());
}

} // namespace
