/*
 * Checks the byte block that MirandelMakeState builds from a settings struct: 240 bytes of
 * uniforms followed by a sampled curve. The tests start from the default settings, change a few
 * fields, build the state and read single words back at fixed offsets, so a field that moves is
 * noticed even where writer and reader share one struct. Expected matrices are worked out in
 * double and compared after narrowing to float. The later tests cover settings without a curve or
 * matrix, the curve cache, also when threads share it, and the states built from a mode number
 * alone.
 */
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include "core/model/CameraProfiles.hpp"
#include "plugin/MirandelCatalog.hpp"
#include "plugin/MirandelMatrices.hpp"
#include "plugin/MirandelProfiles.hpp"
#include "plugin/MirandelState.hpp"

using namespace MirandelCatalog;

namespace {

// Copies the bytes out, so the offset needs no alignment for T. Nothing checks the range: offset
// plus sizeof(T) must lie inside the state.
template<class T> T at(const MirandelState& state, size_t offset)
{
    T value;
    std::memcpy(&value, state.data() + offset, sizeof value);
    return value;
}

// The matrix stored at offset, as doubles, from its three columns of four floats.
Mat3 matrixAt(const MirandelState& state, size_t offset)
{
    Mat3 m;
    for (size_t c = 0; c < 3; ++c) {
        for (size_t r = 0; r < 3; ++r)
            m(r, c) = at<float>(state, offset + 16 * c + 4 * r);
        // A column takes 16 bytes, of which the last four are padding. They must be zero and not
        // left over, because whole states are compared byte for byte further down.
        EXPECT_EQ(at<float>(state, offset + 16 * c + 12), 0.0f) << "unused float of column " << c;
    }
    return m;
}

// Equality is exact on purpose. A stored float survives the trip through double unchanged, and the
// expected value is rounded to float once, so the state must also be computed in double and
// rounded only at the end.
void expectFloatMatrix(const Mat3& stored, const Mat3& expected, const char* what)
{
    for (size_t r = 0; r < 3; ++r)
        for (size_t c = 0; c < 3; ++c)
            EXPECT_EQ(float(stored(r, c)), float(expected(r, c))) << what << " row " << r << " column " << c;
}

MirandelState make(const MirandelSettings& settings)
{
    const auto state = MirandelMakeState(settings);
    EXPECT_TRUE(state);
    return state.value_or(MirandelState{});
}

const Mat3 kWorking = MatrixFromPrimaries(DaVinciPrimaries);
const Mat3 kRec709 = MatrixFromPrimaries(Rec709Primaries);

} // namespace

// Every field at its offset, read from the bytes rather than through the struct.
TEST(MirandelState, ByteLayout)
{
    MirandelSettings s = MirandelDefaultSettings();
    // Nearly every field gets a value of its own, so two fields written in each other's place
    // cannot pass. Codes 23 and 17 are looked up again below as the curve and the matrix expected
    // in the state.
    s.transfer = 23;
    s.gamut = 17;
    s.hostInput = 0;
    s.outputGamma = 2;
    s.soften = 1;
    s.exposure = 1.25f;
    s.temperature = 0.5f;
    s.tint = -0.25f;
    s.contrast = 1.5f;
    s.saturation = 0.75f;
    s.wheels = {0.1f, -0.2f, 0.3f, -0.4f, 0.5f, -0.6f, 0.7f, -0.8f};
    s.wheelExposure = {1.0f, -1.0f, 2.0f, -2.0f};
    const MirandelState state = make(s);
    // 240 bytes of uniforms and 4097 samples of 4 bytes: 240 + 16388 = 16628.
    ASSERT_EQ(state.size(), 16628u);

    Mat3 sgamut;
    ASSERT_TRUE(GamutMatrix(17, sgamut));
    expectFloatMatrix(matrixAt(state, 0), kWorking.inverse() * sgamut, "inputToWorking");
    expectFloatMatrix(matrixAt(state, 48), kRec709.inverse() * kWorking, "workingToRec709");
    // Row 1 of the working matrix gives luminance. It goes into the balance here and is stored
    // again at 144 as the luma weights.
    expectFloatMatrix(matrixAt(state, 96), BalanceMatrix(kWorking, kWorking.row(1), 0.5, -0.25), "balance");
    EXPECT_EQ(at<float>(state, 144), float(kWorking(1, 0)));
    EXPECT_EQ(at<float>(state, 148), float(kWorking(1, 1)));
    EXPECT_EQ(at<float>(state, 152), float(kWorking(1, 2)));
    EXPECT_EQ(at<float>(state, 156), 0.0f);
    EXPECT_EQ(at<float>(state, 160), 1.25f);
    EXPECT_EQ(at<uint32_t>(state, 164), 0u);
    EXPECT_EQ(at<uint32_t>(state, 168), 1u);
    EXPECT_EQ(at<uint32_t>(state, 172), 2u);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(at<float>(state, 176 + 4 * i), s.wheels[i]) << "wheel coordinate " << i;
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(at<float>(state, 208 + 4 * i), s.wheelExposure[i]) << "wheel exposure " << i;
    EXPECT_EQ(at<float>(state, 224), 1.5f);
    EXPECT_EQ(at<float>(state, 228), 0.75f);
    EXPECT_EQ(at<uint32_t>(state, 232), 1u);
    EXPECT_EQ(at<uint32_t>(state, 236), 0u);

    std::array<float, kCurveSamples> slog3{};
    ASSERT_TRUE(FillCurve(23, slog3));
    EXPECT_EQ(std::memcmp(state.data() + 240, slog3.data(), kCurveBytes), 0);
    EXPECT_EQ(at<float>(state, 240), slog3[0]);
    EXPECT_EQ(at<float>(state, 16624), slog3[4096]);

    const auto block = MirandelReadUniforms(state);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->contrast, 1.5f);
    // One byte less than the uniform block is refused, not read in part.
    EXPECT_FALSE(MirandelReadUniforms(std::span(state).first(239)));
}

TEST(MirandelState, DefaultsAreTheHostInputMode)
{
    const MirandelState state = make(MirandelDefaultSettings());
    EXPECT_EQ(at<uint32_t>(state, 164), uint32_t(kMirandelModeHostInput));
    // Host input overrides two settings: soften becomes 0 and the output gamma 1. The same
    // defaults with hostInput off give 1 and 0 at the end of this test.
    EXPECT_EQ(at<uint32_t>(state, 168), 0u) << "soften is off on the host's picture";
    EXPECT_EQ(at<uint32_t>(state, 172), 1u) << "Gamma 2.2 out";
    EXPECT_EQ(at<uint32_t>(state, 232), 0u);
    expectFloatMatrix(matrixAt(state, 0), kWorking.inverse() * kRec709, "inputToWorking");
    expectFloatMatrix(matrixAt(state, 96), Mat3::identity(), "balance");
    std::array<float, kCurveSamples> gamma22{};
    ASSERT_TRUE(FillCurve(19, gamma22));
    EXPECT_EQ(std::memcmp(state.data() + 240, gamma22.data(), kCurveBytes), 0);
    EXPECT_EQ(at<float>(state, 240), 0.0f);
    EXPECT_EQ(at<float>(state, 16624), 1.0f);

    MirandelSettings parameters = MirandelDefaultSettings();
    parameters.hostInput = 0;
    const MirandelState own = make(parameters);
    EXPECT_EQ(at<uint32_t>(own, 164), uint32_t(kMirandelModeParameters));
    EXPECT_EQ(at<uint32_t>(own, 168), 1u);
    EXPECT_EQ(at<uint32_t>(own, 172), 0u);
}

TEST(MirandelState, OutputGammaIsClampedAboveTwo)
{
    MirandelSettings s = MirandelDefaultSettings();
    s.hostInput = 0;
    // The largest value shows that the comparison is unsigned: read as signed it would be -1 and
    // pass below the limit of 2.
    for (const uint32_t value : {0u, 1u, 2u, 3u, 7u, 0xffffffffu}) {
        s.outputGamma = value;
        EXPECT_EQ(at<uint32_t>(make(s), 172), std::min(value, 2u)) << value;
    }
}

TEST(MirandelState, AdjustedCountsCorrectionsOnly)
{
    using Edit = void (*)(MirandelSettings&);
    struct Case {
        const char* what;
        Edit edit;
        uint32_t adjusted;
    };
    // The flag covers the wheels, contrast, saturation and the two balance controls, however small
    // the change. Exposure and soften leave it at 0. A saturation of 0 counts, since the test is
    // against the neutral value and not against zero.
    const Case cases[] = {
        {"nothing", [](MirandelSettings&) {}, 0},
        {"exposure", [](MirandelSettings& s) { s.exposure = 2.0f; }, 0},
        {"soften off", [](MirandelSettings& s) { s.soften = 0; }, 0},
        {"temperature", [](MirandelSettings& s) { s.temperature = 0.001f; }, 1},
        {"tint", [](MirandelSettings& s) { s.tint = -0.001f; }, 1},
        {"contrast", [](MirandelSettings& s) { s.contrast = 1.01f; }, 1},
        {"saturation", [](MirandelSettings& s) { s.saturation = 0.0f; }, 1},
        {"wheel y", [](MirandelSettings& s) { s.wheels[7] = 0.01f; }, 1},
        {"wheel exposure", [](MirandelSettings& s) { s.wheelExposure[2] = -0.5f; }, 1},
    };
    for (const Case& c : cases) {
        MirandelSettings s = MirandelDefaultSettings();
        s.hostInput = 0;
        c.edit(s);
        const MirandelState state = make(s);
        EXPECT_EQ(at<uint32_t>(state, 232), c.adjusted) << c.what;
    }
    // The balance matrix does not depend on the host input mode, which is still on here, and has
    // no threshold.
    MirandelSettings small = MirandelDefaultSettings();
    small.temperature = 0.001f;
    EXPECT_NE(matrixAt(make(small), 96), Mat3::identity()) << "any temperature balances";
}

TEST(MirandelState, SameSettingsSameBytes)
{
    MirandelSettings s = MirandelDefaultSettings();
    s.transfer = 4;
    s.gamut = 4;
    s.hostInput = 0;
    s.temperature = -0.3f;
    EXPECT_EQ(make(s), make(s));
}

TEST(MirandelState, MissingCurveOrMatrixGivesNothing)
{
    MirandelSettings s = MirandelDefaultSettings();
    s.transfer = 31;
    EXPECT_FALSE(MirandelMakeState(s));
    // The transfer goes back to one that has a curve, so that the gamut alone causes the second
    // failure.
    s.transfer = 19;
    s.gamut = 22;
    EXPECT_FALSE(MirandelMakeState(s));

    MirandelCurveCache cache;
    s.gamut = 3; // a profile matrix
    EXPECT_FALSE(MirandelMakeState(s, cache, nullptr));
    s.gamut = 16;
    s.transfer = 3; // a profile curve
    EXPECT_FALSE(MirandelMakeState(s, cache, nullptr));
    // The first call filled curve 19 and kept it although the matrix was then missing; the second
    // could not fill curve 3 without profiles. That leaves one entry.
    EXPECT_EQ(cache.size(), 1u) << "only the curve that could be filled is kept";
}

TEST(MirandelState, CurveCacheKeepsWhatItFilled)
{
    MirandelCurveCache cache;
    EXPECT_FALSE(cache.curve(3, nullptr));
    EXPECT_EQ(cache.size(), 0u) << "a failure is not cached";
    const auto arri = cache.curve(3, Profiles());
    ASSERT_TRUE(arri);
    EXPECT_EQ(cache.size(), 1u);
    // Once kept, the curve no longer needs the profiles.
    EXPECT_EQ(cache.curve(3, nullptr), arri);
    EXPECT_EQ(cache.size(), 1u);
    ASSERT_TRUE(cache.curve(19, nullptr));
    EXPECT_EQ(cache.size(), 2u);
}

TEST(MirandelState, ConcurrentBuildsAgree)
{
    MirandelCurveCache cache;
    MirandelSettings s = MirandelDefaultSettings();
    s.transfer = 28;
    s.gamut = 20;
    s.hostInput = 0;
    // The vector has its full size before the threads start, so each thread writes an element of
    // its own and no reference moves.
    std::vector<std::optional<MirandelState>> states(8);
    std::vector<std::thread> threads;
    for (auto& state : states)
        threads.emplace_back([&] { state = MirandelMakeState(s, cache, Profiles()); });
    for (auto& thread : threads)
        thread.join();
    for (const auto& state : states)
        EXPECT_EQ(state, states.front());
    // Needed beside the comparison: eight empty results would also be equal to each other.
    EXPECT_TRUE(states.front());
    // The threads may all miss the empty cache at once, yet the same curve must end up as a single
    // entry.
    EXPECT_EQ(cache.size(), 1u);
}

TEST(MirandelState, LUTStates)
{
    MirandelSettings parameters = MirandelDefaultSettings();
    parameters.hostInput = 0;
    MirandelState expected = make(parameters);
    for (const int64_t mode : {2, 4}) {
        const auto state = MirandelMakeLUTState(mode);
        ASSERT_TRUE(state) << mode;
        EXPECT_EQ(at<uint32_t>(*state, 164), uint32_t(mode));
        const uint32_t word = uint32_t(mode);
        std::memcpy(expected.data() + 164, &word, 4);
        EXPECT_EQ(*state, expected) << "only the mode word differs from the parameter state";
    }
    // The last value has 4 in its low 32 bits, so a mode narrowed before the check would wrongly
    // be taken for 4.
    for (const int64_t mode : {int64_t(-1), int64_t(0), int64_t(1), int64_t(3), int64_t(5), int64_t(1) << 33 | 4})
        EXPECT_FALSE(MirandelMakeLUTState(mode)) << mode;
}
