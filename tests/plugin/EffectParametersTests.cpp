// The three effects' parameter sets, their errors and the re-hiding of hidden parameters, seen
// through an in-process host.

#include <gtest/gtest.h>

#include "tests/plugin/ServiceTestSupport.hpp"

namespace {

using namespace service_tests;
using fxhost::HostError;
using fxhost::Parameter;
using fxhost::Point;
using platform::fxplug::FxParameterKind;

// These tests compare the parameters an effect creates with literal tables, in order, and then
// disturb the host to see how the effect copes. Expected is one row of such a table, expectTable
// walks the rows beside the real parameters, and ids reduces a list to its ids in creation order.
// Later tests withhold the creation interface, refuse a single id, or overwrite flags before
// addedToDocument. An intended change to a parameter's id, name, order, flags or default has to be
// made in the tables too.
struct Expected {
    uint32_t id;
    std::string name;
    FxParameterKind kind;
    uint32_t flags;
    // Written in the type that belongs to the kind: double for a slider, bool for a toggle,
    // int32_t for a popup, Point for a wheel, std::string for text and custom parameters, and
    // kNone for a button.
    fxhost::ParameterValue value;
    // Filled in for sliders only. Exposure's -8, 8, -5, 5 reads as values from -8 to 8 with a
    // slider that spans -5 to 5.
    double minimum = 0, maximum = 0, sliderMinimum = 0, sliderMaximum = 0;
};

std::vector<uint32_t> ids(const std::vector<Parameter>& parameters)
{
    std::vector<uint32_t> result;
    for (const Parameter& p : parameters)
        result.push_back(p.id);
    return result;
}

// The size check comes first because the loop indexes actual by the rows of expected. A failed
// ASSERT leaves only this function, and the caller goes on.
void expectTable(const std::vector<Parameter>& actual, const std::vector<Expected>& expected)
{
    ASSERT_EQ(ids(actual).size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const Parameter& p = actual[i];
        const Expected& e = expected[i];
        SCOPED_TRACE("parameter #" + std::to_string(i + 1) + " id " + std::to_string(e.id));
        EXPECT_EQ(p.id, e.id);
        EXPECT_EQ(p.name, e.name);
        EXPECT_EQ(p.kind, e.kind);
        EXPECT_EQ(p.flags, e.flags);
        EXPECT_EQ(p.defaultValue, e.value);
        // Other kinds leave the ranges of their row at zero, so these are compared for sliders
        // alone. The step is the same for every slider and therefore not a column of the table.
        if (p.kind == FxParameterKind::floatSlider) {
            EXPECT_EQ(p.minimum, e.minimum);
            EXPECT_EQ(p.maximum, e.maximum);
            EXPECT_EQ(p.sliderMinimum, e.sliderMinimum);
            EXPECT_EQ(p.sliderMaximum, e.sliderMaximum);
            EXPECT_EQ(p.delta, 0.01);
        }
        if (p.kind == FxParameterKind::pushButton) {
            // The buttons differ in name from effect to effect but share this selector.
            EXPECT_EQ(p.selector, "openMirandelEditor");
        }
    }
}

const auto kSlider = FxParameterKind::floatSlider;
const auto kPoint = FxParameterKind::point;
const auto kPopup = FxParameterKind::popup;
const std::monostate kNone;

} // namespace

TEST(EffectParameters, TheFilterShowsItsControls)
{
    const auto effect = makeEffect("MirandelPlugIn");
    const auto parameters = effect->parameters().parameters();
    expectTable(parameters,
                {
                    {1, "Exposure (EV)", kSlider, 0, 0.0, -8, 8, -5, 5},
                    {3, "Soften Highlights", FxParameterKind::toggle, 0, true},
                    {20, "Input Gamma", kPopup, 0, int32_t(0)},
                    {21, "Input Color Space", kPopup, 0, int32_t(0)},
                    {22, "Output Gamma", kPopup, 0, int32_t(0)},
                    {6, "Open Color Wheels", FxParameterKind::pushButton, 1, kNone},
                    {10, "Shadows", kPoint, 3, Point{0.5, 0.5}},
                    {11, "Midtones", kPoint, 3, Point{0.5, 0.5}},
                    {12, "Highlights", kPoint, 3, Point{0.5, 0.5}},
                    {13, "Offset", kPoint, 3, Point{0.5, 0.5}},
                });
    // The indexes are positions in the table above, not ids: 2 is parameter 20, 3 is parameter 21
    // and 4 is parameter 22. The size is asserted before entries are read.
    ASSERT_EQ(parameters[2].menuEntries.size(), 32u);
    EXPECT_EQ(parameters[2].menuEntries[0], "None (Already Rec.709)");
    EXPECT_EQ(parameters[2].menuEntries[1], "ACEScct");
    ASSERT_EQ(parameters[3].menuEntries.size(), 23u);
    EXPECT_EQ(parameters[3].menuEntries[0], "Camera Native");
    EXPECT_EQ(parameters[4].menuEntries,
              (std::vector<std::string>{"Gamma 2.4 (Rec.709 / BT.1886)", "Gamma 2.2", "sRGB"}));
}

TEST(EffectParameters, TheClipEffectHidesAllButThreeControls)
{
    const auto effect = makeEffect("MirandelEditorPlugIn");
    // The first 14 rows; the loop below appends the wheels. Only 43, 6 and 44 carry flags other
    // than 2 or 3.
    std::vector<Expected> expected{
        {43, "Quorin Pro", FxParameterKind::custom, 2113, std::string()},
        {6, "Open Quorin Pro", FxParameterKind::pushButton, 1, kNone},
        {44, "", FxParameterKind::custom, 2113, std::string()},
        {20, "Input Gamma", kPopup, 3, int32_t(0)},
        {21, "Input Color Space", kPopup, 3, int32_t(0)},
        {22, "Output Gamma", kPopup, 3, int32_t(0)},
        {3, "Soften Highlights", FxParameterKind::toggle, 3, true},
        {1, "Exposure (EV)", kSlider, 3, 0.0, -8, 8, -5, 5},
        {23, "Temperature", kSlider, 3, 0.0, -1, 1, -1, 1},
        {24, "Tint", kSlider, 3, 0.0, -1, 1, -1, 1},
        {25, "Contrast", kSlider, 3, 1.0, 0.5, 2, 0.5, 2},
        {26, "Saturation", kSlider, 3, 1.0, 0, 2, 0, 2},
        {40, "Quorin Pro Grade", FxParameterKind::string, 2, std::string()},
        {41, "Quorin Pro Link", FxParameterKind::string, 2, std::string()},
    };
    const char* wheels[] = {"Shadows", "Midtones", "Highlights", "Offset"};
    // Each wheel adds its point and then its slider, so the ids alternate: 10, 30, 11, 31, 12, 32,
    // 13, 33. That makes 22 parameters in all.
    for (uint32_t i = 0; i < 4; ++i) {
        expected.push_back({10 + i, wheels[i], kPoint, 3, Point{0.5, 0.5}});
        expected.push_back({30 + i, std::string(wheels[i]) + " (EV)", kSlider, 3, 0.0, -4, 4, -4, 4});
    }
    expectTable(effect->parameters().parameters(), expected);
}

TEST(EffectParameters, TheTimelineEffectKeepsOnlyItsTimelineAndLink)
{
    const auto effect = makeEffect("MirandelTimelinePlugIn");
    expectTable(effect->parameters().parameters(),
                {
                    {43, "Quorin Pro", FxParameterKind::custom, 2113, std::string()},
                    {6, "Open Quorin Pro", FxParameterKind::pushButton, 1, kNone},
                    {44, "", FxParameterKind::custom, 2113, std::string()},
                    {42, "Quorin Pro Timeline", FxParameterKind::string, 2, std::string()},
                    {41, "Quorin Pro Link", FxParameterKind::string, 2, std::string()},
                });
}

TEST(EffectParameters, WithoutTheCreationInterfaceEveryEffectFailsWithCode14)
{
    fxhost::HostOptions options;
    options.creation = false;
    for (const char* name : {"MirandelPlugIn", "MirandelEditorPlugIn", "MirandelTimelinePlugIn"}) {
        try {
            makeEffect(name, options);
            // Reached only if makeEffect did not throw. The failure is not fatal, so the remaining
            // effects are still tried.
            ADD_FAILURE() << name << " was made";
        } catch (const HostError& error) {
            EXPECT_NE(std::string(error.what()).find("Unable to obtain an FxPlug API Object (FxPlugErrorDomain 14)"),
                      std::string::npos)
                << error.what();
        }
    }
}

// The host refuses one id; what the effect answers and what stays created.
struct Refusal {
    const char* effect;
    uint32_t refused;
    // The ids that come before the refused one in the effect's order. They stay, as nothing is
    // rolled back: refusing 41 leaves the timeline effect with 43, 6, 44 and 42.
    std::vector<uint32_t> created;
    // False where the effect returns false but leaves the error untouched.
    bool reportsCode5;
};

TEST(EffectParameters, ARefusedParameterStopsCreation)
{
    // The filter appears on both sides: refusing its toggle 3 is reported with code 5, refusing
    // popup 20 or wheel 12 is not.
    const std::vector<Refusal> cases{
        {"MirandelEditorPlugIn", 23, {43, 6, 44, 20, 21, 22, 3, 1}, true},
        {"MirandelTimelinePlugIn", 41, {43, 6, 44, 42}, true},
        {"MirandelPlugIn", 3, {1}, true},
        {"MirandelPlugIn", 20, {1, 3}, false},
        {"MirandelPlugIn", 12, {1, 3, 20, 21, 22, 6, 10, 11}, false},
    };
    for (const Refusal& refusal : cases) {
        SCOPED_TRACE(std::string(refusal.effect) + " refusing " + std::to_string(refusal.refused));
        // The in-process host of fxhost refuses ids given before creation, which EffectInstance
        // does not expose; so the effect is made through the class entry with a host of our own.
        fxhost::HostActions actions;
        fxhost::HostParameters parameters([] { return true; });
        fxhost::HostAPIManager manager;
        // The manager gets the address of parameters, and the effect that of the manager. Both are
        // declared before the effect so that they outlive it.
        manager.offer<platform::fxplug::FxParameterCreationAPI_v5>(&parameters);
        // Has to precede addParametersWithError, which creates the parameters in one go.
        parameters.refuseCreation(refusal.refused);
        // Lasts to the end of the loop pass and so covers both making the effect and adding its
        // parameters.
        const fxhost::HostCallScope call;
        const auto effect = effectClass(refusal.effect).create(&manager);
        platform::fxplug::FxError error;
        parameters.setCreationOpen(true);
        EXPECT_FALSE(effect->addParametersWithError(&error));
        parameters.setCreationOpen(false);
        EXPECT_EQ(ids(parameters.parameters()), refusal.created);
        if (refusal.reportsCode5) {
            EXPECT_EQ(error.code, 5);
            EXPECT_EQ(error.localizedDescription, "Unable to add Quorin Pro controls");
        } else {
            // The error keeps its initial code, so here the return value is the only sign of the
            // refusal.
            EXPECT_EQ(error.code, 0);
        }
    }
}

TEST(EffectParameters, AddingToADocumentHidesTheGradeParametersAgain)
{
    const auto effect = makeEffect("MirandelEditorPlugIn");
    // A document saved by an older version may carry other flags.
    {
        // The block ends this scope before addedToDocument is called.
        const fxhost::HostCallScope call;
        // One sample of each group: a popup, a stored text, a wheel's point and a wheel's slider.
        // Cleared to 0, they must return to the flags of the creation table, 3, 2, 3 and 3.
        for (uint32_t id : {20u, 40u, 13u, 33u})
            ASSERT_TRUE(effect->parameters().setParameterFlags(0, id));
    }
    effect->addedToDocument();
    EXPECT_EQ(effect->parameters().parameter(20)->flags, 3u);
    EXPECT_EQ(effect->parameters().parameter(40)->flags, 2u);
    EXPECT_EQ(effect->parameters().parameter(13)->flags, 3u);
    EXPECT_EQ(effect->parameters().parameter(33)->flags, 3u);

    const auto timeline = makeEffect("MirandelTimelinePlugIn");
    {
        const fxhost::HostCallScope call;
        ASSERT_TRUE(timeline->parameters().setParameterFlags(0, 42));
    }
    timeline->addedToDocument();
    // The same flags as in the timeline effect's creation table.
    EXPECT_EQ(timeline->parameters().parameter(42)->flags, 2u);
}

TEST(EffectParameters, PropertiesAreTheSameForAllThree)
{
    for (const char* name : {"MirandelPlugIn", "MirandelEditorPlugIn", "MirandelTimelinePlugIn"}) {
        const auto effect = makeEffect(name);
        // Compares the four properties at once, so a change to one effect alone fails under its
        // name.
        EXPECT_EQ(effect->properties(), (platform::fxplug::FxEffectProperties{2, false, 3, false})) << name;
    }
}
