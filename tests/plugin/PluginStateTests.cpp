// The per-frame state of the three effects: the parameters' state, a grade's state, the timeline's
// clip, the tail, the description cache and the errors.

#include <gtest/gtest.h>

#include "plugin/LUTInfo.hpp"
#include "plugin/MirandelState.hpp"
#include "plugin/MirandelStateTail.hpp"
#include "tests/plugin/ServiceTestSupport.hpp"
#include "tests/support/EventLoopWait.hpp"

namespace {

using namespace service_tests;
using namespace MirandelCatalog;
using platform::fxplug::FxError;
using platform::fxplug::FxPluginState;
using platform::fxplug::FxTime;

struct StateResult {
    bool ok = false;
    FxPluginState state;
    FxError error;
};

// Asks the effect for its state as the host would, and returns the error beside it so that a test
// can look at a refusal. The call scope is held for the whole of the pluginState call.
StateResult stateOf(fxhost::EffectInstance& effect, double seconds = 0.0)
{
    const fxhost::HostCallScope call;
    StateResult result;
    result.ok = effect.effect().pluginState(result.state, FxTime::fromSeconds(seconds),
                                            platform::fxplug::FxQuality::high, &result.error);
    return result;
}

// value() throws when the state is shorter than the uniforms, which fails the test instead of
// reading a mode that is not there.
uint32_t modeOf(const FxPluginState& state) { return MirandelReadUniforms(state).value().mode; }

} // namespace

TEST(PluginState, TheFilterGetsTheStateOfItsControlsWithoutATail)
{
    const auto filter = makeEffect("MirandelPlugIn");
    set(*filter, 1, 1.5);
    set(*filter, 10, fxhost::Point{0.75, 0.25});
    const StateResult result = stateOf(*filter);
    ASSERT_TRUE(result.ok) << result.error.localizedDescription;
    EXPECT_EQ(result.state.size(), kStateBytes);
    EXPECT_FALSE(StateExtras(result.state));

    MirandelSettings expected = MirandelDefaultSettings();
    expected.exposure = 1.5f;
    expected.contrast = 1.0f;
    expected.saturation = 1.0f;
    // The point control runs from 0 to 1 with its centre at 0.5, the wheel from -1 to 1: 0.75
    // becomes 2 * 0.75 - 1 = 0.5, and 0.25 becomes -0.5.
    expected.wheels[0] = 0.5f;
    expected.wheels[1] = -0.5f;
    EXPECT_EQ(result.state, MirandelMakeState(expected).value());
}

TEST(PluginState, AClipWithALinkButNoGradeCarriesTheTail)
{
    const auto clip = makeEffect("MirandelEditorPlugIn");
    EXPECT_EQ(stateOf(*clip).state.size(), kStateBytes); // neither grade nor link

    const std::string id = newInstance();
    set(*clip, 41, id);
    const StateResult result = stateOf(*clip, 2.0);
    ASSERT_TRUE(result.ok);
    const auto extras = StateExtras(result.state);
    ASSERT_TRUE(extras);
    EXPECT_EQ(extras->grade, "");
    EXPECT_EQ(extras->instance, id);
    EXPECT_DOUBLE_EQ(extras->time, 2.0); // the host's in point is 0
    // The tail is appended and changes nothing before it: the first kStateBytes are those of a
    // clip without a link.
    EXPECT_EQ(std::vector(result.state.begin(), result.state.begin() + kStateBytes),
              stateOf(*makeEffect("MirandelEditorPlugIn")).state);
}

TEST(PluginState, AGradeGivesTheStateOfItsDescription)
{
    const auto clip = makeEffect("MirandelEditorPlugIn");
    const std::string grade = text(programGrade());
    set(*clip, 40, grade);
    const StateResult program = stateOf(*clip);
    ASSERT_TRUE(program.ok) << program.error.localizedDescription;
    // A grade with a flow compiles to a program, while the neutral grade below has no flows and is
    // rendered from a sampled cube. The mode word in the state tells the two apart.
    EXPECT_EQ(modeOf(program.state), kMirandelModeGPUProgram);
    EXPECT_EQ(StateExtras(program.state)->grade, grade);
    const auto description = LUTInfo(grade);
    ASSERT_TRUE(description);
    EXPECT_FALSE(description->tableData.empty());
    // The table data is a row of whole curves, each of kCurveBytes, so a remainder would mean a
    // curve cut short.
    EXPECT_EQ(description->tableData.size() % kCurveBytes, 0u);

    set(*clip, 40, text(neutralGrade()));
    const StateResult cube = stateOf(*clip);
    ASSERT_TRUE(cube.ok);
    EXPECT_EQ(modeOf(cube.state), kMirandelModeLUTSamples);

    // The first text is broken JSON, the second is well formed but its wheels are an empty list.
    // Both must end in the same error, and neither may fall back to rendering without a grade.
    for (const char* bad : {"{", "{\"wheels\": []}"}) {
        set(*clip, 40, std::string(bad));
        const StateResult refused = stateOf(*clip);
        EXPECT_FALSE(refused.ok);
        EXPECT_EQ(refused.error.code, 100022);
        EXPECT_EQ(refused.error.localizedDescription, "Quorin Pro: could not read the grade");
    }
}

TEST(PluginState, WithoutTheRetrievalInterfaceTheStateFails)
{
    fxhost::HostOptions options;
    options.retrieval = false;
    // The effect can still be made without the interface; the failure comes only when the state is
    // asked for.
    const auto filter = makeEffect("MirandelPlugIn", options);
    const StateResult result = stateOf(*filter);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error.code, 100020);
    // The text is compared in full, including the run of 53 spaces.
    EXPECT_EQ(result.error.localizedDescription,
              "Unable to retrieve FxParameterRetrievalAPI_v6 in" + std::string(53, ' ') + "[-pluginStateAtTime:]");
}

TEST(PluginState, TheDescriptionCacheKeepsTheLastEightInserted)
{
    std::vector<std::string> grades;
    // The exposures run from 0.31 to 0.39, which gives nine different texts and so nine cache
    // keys.
    for (int i = 0; i < 9; ++i)
        grades.push_back(text(programGrade(0.01 * (i + 1) + 0.3)));
    // Held here, so a recomputed description cannot reuse the address of an evicted one.
    std::vector<std::shared_ptr<const MirandelBridge::LUTDescription>> first;
    for (int i = 0; i < 8; ++i)
        first.push_back(LUTInfo(grades[i]));
    // The cache is shared by the whole process, so tests that ran earlier may have left entries.
    // Eight new grades fill it to the limit either way and push those out.
    EXPECT_EQ(LUTInfoCache::size(), LUTInfoCache::kLimit);
    EXPECT_EQ(LUTInfo(grades[0]), first[0]); // a hit, which does not move it
    LUTInfo(grades[8]);
    EXPECT_EQ(LUTInfoCache::size(), LUTInfoCache::kLimit);
    // The ninth evicted the first, though it was used a moment ago; the second is still cached.
    EXPECT_EQ(LUTInfo(grades[1]), first[1]);
    // This has to come after the look at grades[1]: describing grades[0] anew inserts it again and
    // evicts the oldest entry, which is then grades[1].
    EXPECT_NE(LUTInfo(grades[0]), first[0]);
    // An empty text and one that cannot be parsed give no description.
    EXPECT_FALSE(LUTInfo(""));
    EXPECT_FALSE(LUTInfo("nonsense"));
}

TEST(PluginState, TheTimelineEffectGradesWithTheClipUnderTheFrame)
{
    fxhost::HostOptions options;
    options.inPointSeconds = 100;
    const auto timeline = makeEffect("MirandelTimelinePlugIn", options);
    const Grade graded = programGrade(0.75);
    FinalCutLink::LinkedTimeline linked;
    // The clips cover 0 to 10 s and 10 to 20 s, counted from the in point at 100 s. Only the first
    // has a grade.
    linked.clips = {clipAt(0, 10, graded), clipAt(10, 10, Grade())};
    set(*timeline, 42, FinalCutLink::encode(linked).value());

    const StateResult inside = stateOf(*timeline, 3.0); // timeline 103 s: clip 1 at 103 - 100
    ASSERT_TRUE(inside.ok) << inside.error.localizedDescription;
    EXPECT_EQ(modeOf(inside.state), kMirandelModeGPUProgram);
    // The tail carries the grade found for this frame as text, equal to the clip's own encoding,
    // while its time stays on the timeline and not on the clip.
    EXPECT_EQ(StateExtras(inside.state)->grade, text(graded));
    EXPECT_DOUBLE_EQ(StateExtras(inside.state)->time, 103.0);

    // An ungraded clip: the state of the defaults, with the time.
    const StateResult ungraded = stateOf(*timeline, 12.0);
    // 12 s into the effect is 112 s on the timeline, and 112 - 100 = 12 falls in the second clip.
    ASSERT_TRUE(ungraded.ok);
    EXPECT_EQ(StateExtras(ungraded.state), std::nullopt); // no grade, no link
    EXPECT_EQ(ungraded.state.size(), kStateBytes);

    // Without the host's timing the render time is the timeline time and the in point 0.
    options.timing = false;
    const auto untimed = makeEffect("MirandelTimelinePlugIn", options);
    set(*untimed, 42, FinalCutLink::encode(linked).value());
    set(*untimed, 41, newInstance());
    const StateResult plain = stateOf(*untimed, 3.0);
    // With an in point of 0, 3 s lies in the first clip directly. Were the 100 s of the options
    // still used, the time in the tail would be 103.
    ASSERT_TRUE(plain.ok);
    EXPECT_EQ(StateExtras(plain.state)->grade, text(graded));
    EXPECT_DOUBLE_EQ(StateExtras(plain.state)->time, 3.0);
}

TEST(PluginState, RendersRefuseAStateShorterThanTheBlock)
{
    const auto filter = makeEffect("MirandelPlugIn");
    const FxPluginState state = stateOf(*filter).state;
    // One byte short is the smallest shortfall, so a check that only wants the uniforms to be
    // present would let it through.
    const std::vector<std::byte> shortState(state.begin(), state.end() - 1);
    struct Tile final : platform::fxplug::FxImageTile {
        std::array<std::byte, 128> bytes{};
        // Four pixels of four half floats take 32 bytes a row, and four rows fill the 128 bytes.
        // The surface points into the object itself, so bytes is declared first and a Tile must
        // not be copied.
        platform::fxplug::FxSurface surface{platform::fxplug::kFxPixelFormat_RGBAh, 4, 4, 32, bytes.data()};
        platform::fxplug::FxRect imagePixelBounds() const override { return {0, 0, 4, 4}; }
        platform::fxplug::FxRect tilePixelBounds() const override { return {0, 0, 4, 4}; }
        uint64_t deviceRegistryID() const override { return platform::fxplug::kFxDevice_CPU; }
        const platform::fxplug::FxSurface* ioSurface() const override { return &surface; }
    } source, destination;
    const platform::fxplug::FxImageTile* sources[] = {&source};
    FxError error;
    const fxhost::HostCallScope call;
    EXPECT_FALSE(filter->effect().renderDestinationImage(destination, sources, shortState, FxTime::zero(), &error));
    EXPECT_EQ(error.code, 5);
    EXPECT_EQ(error.localizedDescription, "Invalid plugin state received from host");
}

TEST(PluginState, SourceTilesGrowByTheSpatialMarginWithinTheImage)
{
    const auto clip = makeEffect("MirandelEditorPlugIn");
    const std::string grade = text(spatialGrade());
    set(*clip, 40, grade);
    const StateResult result = stateOf(*clip);
    ASSERT_TRUE(result.ok);
    // The margin depends on the width of the picture, so it is asked for with the same 1000 that
    // the image below reports.
    const int margin = MirandelBridge::spatialMargin(grade, 1000);
    ASSERT_GT(margin, 0);
    struct Image final : platform::fxplug::FxImageTile {
        platform::fxplug::FxRect imagePixelBounds() const override { return {0, 0, 1000, 500}; }
        platform::fxplug::FxRect tilePixelBounds() const override { return {0, 0, 1000, 500}; }
        uint64_t deviceRegistryID() const override { return platform::fxplug::kFxDevice_CPU; }
        // There is no surface, so the source rectangle has to come from the bounds and the state
        // alone.
        const platform::fxplug::FxSurface* ioSurface() const override { return nullptr; }
    } image;
    const platform::fxplug::FxImageTile* sources[] = {&image};
    platform::fxplug::FxRect source;
    FxError error;
    const fxhost::HostCallScope call;
    ASSERT_TRUE(clip->effect().sourceTileRect(source, 0, sources, {100, 100, 200, 200}, image, result.state,
                                              FxTime::zero(), &error));
    // The tile is far enough from the edges to grow on all four sides; this holds while the margin
    // is at most 100.
    EXPECT_EQ(source, (platform::fxplug::FxRect{100 - margin, 100 - margin, 200 + margin, 200 + margin}));
    ASSERT_TRUE(clip->effect().sourceTileRect(source, 0, sources, {0, 0, 100, 100}, image, result.state, FxTime::zero(),
                                              &error));
    // At the picture's corner the growth stops at 0 and only the two inner sides move, so the host
    // is not asked for pixels outside the image.
    EXPECT_EQ(source, (platform::fxplug::FxRect{0, 0, 100 + margin, 100 + margin}));
    // A parameter state asks for the destination tile itself.
    const auto filter = makeEffect("MirandelPlugIn");
    ASSERT_TRUE(filter->effect().sourceTileRect(source, 0, sources, {100, 100, 200, 200}, image, stateOf(*filter).state,
                                                FxTime::zero(), &error));
    EXPECT_EQ(source, (platform::fxplug::FxRect{100, 100, 200, 200}));
}

namespace {

// A document of an older version: its output popup holds -1 (and its input gamma 3, so that the
// output encoding is used).
class OldDocument final : public platform::fxplug::FxParameterRetrievalAPI_v6 {
public:
    // Keeps a reference, so the parameters must outlive this object. All calls but the two
    // integers replaced in getIntValue go straight through to them.
    explicit OldDocument(const fxhost::HostParameters& parameters) : m_parameters(parameters) { }
    bool getFloatValue(double& v, uint32_t id, const FxTime& t) const override
    {
        return m_parameters.getFloatValue(v, id, t);
    }
    bool getBoolValue(bool& v, uint32_t id, const FxTime& t) const override
    {
        return m_parameters.getBoolValue(v, id, t);
    }
    bool getIntValue(int32_t& v, uint32_t id, const FxTime& t) const override
    {
        if (id != 20 && id != 22)
            return m_parameters.getIntValue(v, id, t);
        // Id 22 is the output popup and id 20 the input gamma. Both answer the same at any time
        // and without asking the host, so whatever the effect created for them is hidden.
        v = id == 22 ? -1 : 3;
        return true;
    }
    bool getXValue(double& x, double& y, uint32_t id, const FxTime& t) const override
    {
        return m_parameters.getXValue(x, y, id, t);
    }
    bool getStringParameterValue(std::string& v, uint32_t id) const override
    {
        return m_parameters.getStringParameterValue(v, id);
    }
    bool getCustomParameterValue(std::string& v, uint32_t id, const FxTime& t) const override
    {
        return m_parameters.getCustomParameterValue(v, id, t);
    }
    bool getParameterFlags(uint32_t& flags, uint32_t id) const override
    {
        return m_parameters.getParameterFlags(flags, id);
    }

private:
    const fxhost::HostParameters& m_parameters;
};

} // namespace

TEST(PluginState, AClipsHiddenDefaultsGiveTheFiltersStateAndANegativeOutputIsZero)
{
    // The clip effect has more controls than the filter, but at their defaults they must not alter
    // a single byte of the state.
    EXPECT_EQ(stateOf(*makeEffect("MirandelEditorPlugIn")).state, stateOf(*makeEffect("MirandelPlugIn")).state);

    fxhost::HostParameters parameters([] { return true; });
    fxhost::HostAPIManager manager;
    manager.offer<platform::fxplug::FxParameterCreationAPI_v5>(&parameters);
    const OldDocument old(parameters);
    // Creation goes to the real parameters and retrieval to the old document, which is why this
    // effect is put together by hand and not with makeEffect. The cast is needed because offer
    // takes a pointer to non-const; the retrieval methods themselves are const.
    manager.offer<platform::fxplug::FxParameterRetrievalAPI_v6>(const_cast<OldDocument*>(&old));
    const fxhost::HostCallScope call;
    const auto filter = effectClass("MirandelPlugIn").create(&manager);
    // Creation is open only around the call that adds the parameters.
    parameters.setCreationOpen(true);
    ASSERT_TRUE(filter->addParametersWithError(nullptr));
    parameters.setCreationOpen(false);
    FxPluginState state;
    ASSERT_TRUE(filter->pluginState(state, FxTime::zero(), platform::fxplug::FxQuality::high, nullptr));
    // The comparison document has the same input gamma and an untouched output popup.
    const auto current = makeEffect("MirandelPlugIn");
    set(*current, 20, int32_t(3));
    const FxPluginState expected = stateOf(*current).state;
    // Compared on its own first, to name the field when it differs. A -1 taken as unsigned would
    // be 0xffffffff, which the upper limit turns into 2.
    EXPECT_EQ(MirandelReadUniforms(state)->outputGamma, MirandelReadUniforms(expected)->outputGamma);
    EXPECT_EQ(state, expected);
}
