/*
 * Exercises the host's parameter store from both of its sides: as the user sets it, through
 * key=value assignments and JSON files, and as an effect sees it, through the interfaces its API
 * manager hands out. Most tests make a fresh instance of the test effect, whose own creation calls
 * fill the store. Changes made by the effect must fall inside an action bracket, while assignments
 * from the user's side need none.
 */
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/TempDir.hpp"
#include "tests/tools/fxhost/TestEffectFixture.hpp"
#include "tools/fxhost/HostParameters.hpp"
#include "tools/fxhost/ParameterInput.hpp"
#include "tools/fxhost/ServiceLibrary.hpp"

using namespace fxhost;
using namespace test_effect;
using platform::fxplug::FxParameterKind;
using platform::fxplug::FxTime;

namespace {

// One time serves for all reads and writes here, as no test animates a parameter.
const FxTime kNow = FxTime::zero();

// Copies the value out. std::get throws when the parameter holds another kind, so a wrong type
// ends the test rather than giving a converted number.
template<class T> T valueOf(const HostParameters& parameters, uint32_t id)
{
    return std::get<T>(parameters.parameter(id).value().value);
}

} // namespace

TEST(HostParameters, TheEffectsParametersInCreationOrder)
{
    const auto instance = makeInstance();
    const auto parameters = instance->parameters().parameters();
    // The list index follows the order of creation and starts at zero, while the effect's ids
    // start at one: Gain is entry 0 and id 1.
    ASSERT_EQ(parameters.size(), 11u);
    EXPECT_EQ(parameters[0].name, "Gain");
    EXPECT_EQ(parameters[0].kind, FxParameterKind::floatSlider);
    EXPECT_EQ(parameters[2].menuEntries, (std::vector<std::string>{"All", "Red", "Green", "Blue"}));
    EXPECT_EQ(parameters[4].flags, 2u);
    EXPECT_EQ(parameters[5].selector, "bumpGain");
    EXPECT_EQ(parameters[8].kind, FxParameterKind::custom);
    // The sum of the two flags the effect passes for Swatch, custom interface and full view width.
    EXPECT_EQ(parameters[8].flags, 2112u);
    EXPECT_EQ(valueOf<Point>(instance->parameters(), kCenter), (Point{0.5, 0.5}));
}

// What the user sets comes back through the effect's retrieval interface, kind by kind.
TEST(HostParameters, RoundTripsThroughTheEffectsInterfaces)
{
    const auto instance = makeInstance();
    HostParameters& p = instance->parameters();
    // Keys are names or ids. Only the first equals sign divides key from value, so Label receives
    // "hello = world" whole.
    for (const char* assignment : {"Gain=2.5", "2=on", "Channel=Green", "4=0.25,0.75", "Label=hello = world"})
        applyAssignment(p, assignment);

    // The interface is fetched through the API manager, the same route the effect takes, so the
    // test sees what an effect would see.
    const auto* read = platform::fxplug::apiFor<platform::fxplug::FxParameterRetrievalAPI_v6>(&instance->apiManager());
    ASSERT_NE(read, nullptr);
    double gain = 0, x = 0, y = 0;
    bool invert = false;
    int32_t channel = 0;
    std::string label;
    EXPECT_TRUE(read->getFloatValue(gain, kGain, kNow));
    EXPECT_TRUE(read->getBoolValue(invert, kInvert, kNow));
    EXPECT_TRUE(read->getIntValue(channel, kChannel, kNow));
    EXPECT_TRUE(read->getXValue(x, y, kCenter, kNow));
    EXPECT_TRUE(read->getStringParameterValue(label, kLabel));
    EXPECT_EQ(gain, 2.5);
    EXPECT_TRUE(invert);
    // The entry name Green has become its index in the menu, counted from zero.
    EXPECT_EQ(channel, 2);
    EXPECT_EQ(x, 0.25);
    EXPECT_EQ(y, 0.75);
    EXPECT_EQ(label, "hello = world");

    // A read of the wrong kind or a missing id fails and leaves the value alone.
    double untouched = -1;
    // Invert is a toggle, so reading it as a float must fail rather than turn it into 0 or 1.
    EXPECT_FALSE(read->getFloatValue(untouched, kInvert, kNow));
    EXPECT_FALSE(read->getFloatValue(untouched, 99, kNow));
    EXPECT_EQ(untouched, -1);
    uint32_t flags = 0;
    EXPECT_TRUE(read->getParameterFlags(flags, kSwatch));
    EXPECT_EQ(flags, 2112u);
}

TEST(HostParameters, JsonFileRoundTrip)
{
    testing_support::TempDir dir;
    const auto first = makeInstance();
    applyAssignment(first->parameters(), "1=3");
    applyAssignment(first->parameters(), "Invert=true");
    applyAssignment(first->parameters(), "Center=0.1,0.9");
    // A string that is itself JSON must come back as the same text and not be taken for an object.
    applyAssignment(first->parameters(), "Label={\"flows\": []}");
    applyAssignment(first->parameters(), "3=3");

    nlohmann::json values = nlohmann::json::object();
    // Entries with a null value have nothing to put in a file and are left out; the others are
    // keyed by name.
    for (const auto& entry : describe(first->parameters()))
        if (!entry["value"].is_null())
            values[entry["name"].get<std::string>()] = entry["value"];
    {
        // The temporary stream is closed at the end of this statement, so the whole text is on
        // disk before applyFile opens it.
        std::ofstream(dir / "values.json") << values.dump();
    }
    const auto second = makeInstance();
    applyFile(second->parameters(), dir / "values.json");
    // Whole entries are compared, not values alone, so a parameter missing from the file would
    // show as a difference from the first instance.
    EXPECT_EQ(second->parameters().parameters(), first->parameters().parameters());
}

TEST(HostParameters, ValuesThatDoNotFitAreRefused)
{
    const auto instance = makeInstance();
    HostParameters& p = instance->parameters();
    struct Case {
        const char* assignment;
        const char* why;
    };
    // Each text is a fragment of the expected message. Gain ends at 4, so 4.5 is outside; the
    // menu's four entries are 0 to 3, so 4 is one past the last.
    const Case cases[] = {
        {"Gain=4.5", "outside"},
        {"Gain=nan", "not a finite number"},
        {"Gain=two", "is not a number"},
        {"Invert=maybe", "not on or off"},
        {"Channel=Alpha", "has no entry \"Alpha\""},
        {"Channel=4", "no entry 4"},
        {"Center=0.5", "is not a point"},
        {"Bump Gain=1", "push button"},
        {"Nothing=1", "no parameter \"Nothing\""},
        {"Gain", "key=value"},
    };
    for (const Case& c : cases) {
        try {
            applyAssignment(p, c.assignment);
            // Records the failure and goes on, so one accepted value does not hide the cases after
            // it. An exception other than HostError leaves the loop and fails the test.
            ADD_FAILURE() << c.assignment << " was accepted";
        } catch (const HostError& error) {
            EXPECT_NE(std::string(error.what()).find(c.why), std::string::npos) << error.what();
        }
    }
    // Gain still has the value it was created with, after several refused assignments to it.
    EXPECT_EQ(std::get<double>(p.parameter(kGain)->value), 1.0) << "nothing changed";

    testing_support::TempDir dir;
    // Well-formed JSON with the wrong type for Gain; the next file has a list where an object of
    // names is needed.
    std::ofstream(dir / "bad.json") << R"({"Gain": "high"})";
    EXPECT_THROW(applyFile(p, dir / "bad.json"), HostError);
    std::ofstream(dir / "list.json") << "[1, 2]";
    EXPECT_THROW(applyFile(p, dir / "list.json"), HostError);
}

// An effect changes parameters inside the host's calls or inside an action bracket, never loose.
TEST(HostParameters, ActionBrackets)
{
    const auto instance = makeInstance();
    auto* write = platform::fxplug::apiFor<platform::fxplug::FxParameterSettingAPI_v5>(&instance->apiManager());
    ASSERT_NE(write, nullptr);
    EXPECT_FALSE(write->setFloatValue(2, kGain, kNow)) << "outside any bracket";
    HostActions& actions = instance->actions();
    // The sender is only an identity here, and any address would do.
    actions.startAction(&actions);
    actions.startAction(&actions); // brackets nest
    EXPECT_TRUE(write->setFloatValue(2, kGain, kNow));
    actions.endAction(&actions);
    EXPECT_TRUE(write->setFloatValue(2.5, kGain, kNow)) << "the outer bracket is still open";
    actions.endAction(&actions);
    // The count goes 1, 2, 1, 0 and must stay at 0. Going to -1 would leave the next start at 0,
    // and its changes would be refused.
    actions.endAction(&actions); // a stray end is ignored
    EXPECT_EQ(actions.openBrackets(), 0);
    EXPECT_FALSE(write->setFloatValue(3, kGain, kNow));
    EXPECT_FALSE(write->setParameterFlags(0, kLabel));

    // The effect's own button brackets its change, with itself as the sender.
    const size_t before = actions.events().size();
    ASSERT_TRUE(instance->press(kBump));
    // The last accepted write left 2.5, and the button adds 1.
    EXPECT_EQ(std::get<double>(instance->parameters().parameter(kGain)->value), 3.5);
    const auto events = actions.events();
    ASSERT_EQ(events.size(), before + 2);
    EXPECT_TRUE(events[before].start);
    EXPECT_FALSE(events[before + 1].start);
    // The effect passes its this pointer as a plain address. It equals the address of the
    // interface because FxTileableEffect is the first base of the test effect.
    EXPECT_EQ(events[before].sender, &instance->effect());

    // From a thread of its own the loose change is refused and the bracketed one kept.
    ASSERT_TRUE(instance->press(kBumpFromThread));
    // The effect tried 3 without a bracket and 2 with one, and wrote both outcomes into Label.
    // Gain at 2 confirms that only the second took hold.
    EXPECT_EQ(std::get<std::string>(instance->parameters().parameter(kLabel)->value), "unbracketed 0, bracketed 1");
    EXPECT_EQ(std::get<double>(instance->parameters().parameter(kGain)->value), 2.0);
    EXPECT_FALSE(instance->press(kGain)) << "not a button";
}

TEST(HostParameters, CreationOnlyWhileTheHostAsks)
{
    HostParameters parameters([] { return true; });
    // Creation is closed in a new store, so even a sound request fails until the host opens it.
    EXPECT_FALSE(parameters.addToggleButtonWithName("Late", 1, true, 0));
    parameters.setCreationOpen(true);
    // Marks one id to be turned down while creation is open, which lets a test play a host that
    // refuses a parameter.
    parameters.refuseCreation(2);
    EXPECT_TRUE(parameters.addToggleButtonWithName("One", 1, true, 0));
    EXPECT_FALSE(parameters.addToggleButtonWithName("Again", 1, true, 0)) << "an id is created once";
    EXPECT_FALSE(parameters.addToggleButtonWithName("Refused", 2, true, 0));
    // The default is 0, the minimum 1 and the maximum -1, so the range runs backwards.
    EXPECT_FALSE(parameters.addFloatSliderWithName("Backwards", 3, 0, 1, -1, 0, 0, 0, 0));
    EXPECT_FALSE(parameters.addPopupMenuWithName("Empty", 4, 0, {}, 0)) << "the default must be an entry";
    // Only "One" was kept; the refused requests left no half-made entries.
    EXPECT_EQ(parameters.parameters().size(), 1u);
}

TEST(HostParameters, EffectWithoutCreationInterfaceReportsItsError)
{
    HostOptions options;
    // Without the creation interface the effect gets a null pointer from apiFor and reports an
    // error of its own, which the host must pass on with its text, domain and code.
    options.creation = false;
    try {
        makeInstance(options);
        FAIL() << "no error";
    } catch (const HostError& error) {
        EXPECT_STREQ(error.what(),
                     "The effect refused its parameters: Unable to obtain an FxPlug API Object "
                     "(FxPlugErrorDomain 14)");
    }
}
