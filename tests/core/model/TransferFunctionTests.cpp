/*
 * Checks the transfer catalog the way callers use it: two curves are evaluated from sampled
 * tables, the rest from formulas, and both kinds answer through the same decode and encode calls.
 * The tests move from the catalog's shape to table accuracy, round trips and agreement between
 * formulas and the stored resource. The last two start from a missing or malformed resource, where
 * formula curves must keep working and table curves must throw with a reason. They run their
 * checks in a child process, which reports back through its exit code.
 */
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <string>

#include <gtest/gtest.h>

#include "core/model/CameraProfiles.hpp"
#include "core/model/Gamut.hpp"
#include "core/model/TransferFormulas.hpp"
#include "core/model/TransferFunction.hpp"
#include "tests/support/TempDir.hpp"

namespace {

TEST(TransferFunction, CatalogHoldsEveryTransferWithTablesOnlyForTheDJICurves)
{
    const auto& all = TransferFunction::catalog().all();
    ASSERT_EQ(all.size(), transfer::allCases().size());
    for (const Transfer t : transfer::allCases()) {
        const TransferFunction& function = transfer::function(t);
        EXPECT_EQ(function.transfer, t);
        // Addresses are compared, not values: the lookup must hand out the catalog's own entry,
        // not a copy.
        EXPECT_EQ(&function, &TransferFunction::catalog()[t]);
        EXPECT_EQ(function.sampled.has_value(), !transfer::isAnalytic(t)) << transfer::name(t);
    }
    EXPECT_EQ(transfer::function(Transfer::dlogM).sampled->samples.size(), 4097u);
}

TEST(TransferFunction, DLog2UsesItsTableUpToCode1AndTheFormulaAbove)
{
    const TransferFunction& dlog2 = transfer::function(Transfer::dlog2);
    EXPECT_DOUBLE_EQ(dlog2.decode(0.0), -0.021128829113842125);
    EXPECT_DOUBLE_EQ(dlog2.decode(1.0), 475.0); // 1.0 is not above 1.0
    // The exponent is 16.315461 * 1.2 - 7.414767 = 12.1638, so the result is about 4588. At code
    // 1.0 the same formula would give about 477.94, not the table's 475.
    EXPECT_DOUBLE_EQ(dlog2.decode(1.2), std::exp2(16.315461 * 1.2 - 7.414767) - 0.00375);
    // 500 lies above 477.94, the formula's value at code 1, so the encoder inverts the formula
    // here and returns about 1.004.
    EXPECT_DOUBLE_EQ(dlog2.encode(500.0), ColorEngine::dlog2TopInverse(500.0));
    // The published table ends at 475, so the largest value the table still encodes lands above 1.
    EXPECT_NEAR(dlog2.encode(477.93899793663775), 1.000549, 1e-6);
    // Below code 0 the table continues the published linear toe.
    EXPECT_NEAR(dlog2.sampled->lowSlope, 1.0 / 2.960935245492250, 1e-9);
    // The published curve puts 0 at code 64/1023 and 18 % grey at 312/1023.
    EXPECT_NEAR(dlog2.decode(64.0 / 1023.0), 0.0, 1e-6);
    EXPECT_NEAR(dlog2.decode(312.0 / 1023.0), 0.18, 1e-4);
}

TEST(TransferFunction, SampledCurvesRoundTrip)
{
    for (const Transfer t : {Transfer::dlog2, Transfer::dlogM}) {
        const TransferFunction& function = transfer::function(t);
        // Codes from -0.1 to 1.0 take in the linear continuation below the table as well as the
        // table itself. The tolerance of 1e-12 leaves room for rounding only, so encode has to
        // undo exactly the interpolation that decode applies.
        for (int j = -100; j <= 1000; ++j) {
            const double code = j / 1000.0;
            EXPECT_NEAR(function.encode(function.decode(code)), code, 1e-12) << transfer::name(t) << " at " << code;
        }
    }
}

TEST(TransferFunction, VectorsAreEvaluatedChannelByChannel)
{
    const TransferFunction& slog3 = transfer::function(Transfer::slog3);
    // 0.1 sits on S-Log3's linear part and the other two on its log part, so a branch chosen once
    // for the whole vector would show up as a mismatch.
    const RGB code{0.1, 0.41, 0.9};
    const RGB linear = slog3.decode(code);
    for (size_t c = 0; c < 3; ++c)
        EXPECT_EQ(linear[c], slog3.decode(code[c]));
    const RGB back = slog3.encode(linear);
    for (size_t c = 0; c < 3; ++c)
        EXPECT_EQ(back[c], slog3.encode(linear[c]));
}

TEST(TransferFunction, FormulaCurvesFollowTheFormulas)
{
    for (const Transfer t : transfer::allCases()) {
        if (!transfer::isAnalytic(t))
            continue;
        // -0.1 and 1.3 lie outside the nominal range: going through the catalog must not add a
        // clamp that the bare formula lacks. Equality is exact because both routes should run the
        // same arithmetic.
        for (const double v : {-0.1, 0.0, 0.3, 0.7, 1.0, 1.3}) {
            EXPECT_EQ(ColorEngine::decode(v, t), ColorEngine::decodeAnalytic(v, t)) << transfer::name(t);
            EXPECT_EQ(ColorEngine::encode(v, t), ColorEngine::encodeAnalytic(v, t)) << transfer::name(t);
        }
    }
}

// The resource carries formula curves for other readers; they must be our own formulas at j/4096,
// so a changed formula needs the resource regenerated (tools/camera-profiles).
TEST(TransferFunction, ResourceCurvesOfFormulaTransfersAreTheFormulasSampled)
{
    // Counts the tables really compared. Transfers without a table are skipped, so without this
    // count an empty resource would pass unnoticed.
    size_t checked = 0;
    for (const Transfer t : transfer::allCases()) {
        const std::vector<double>& table = transfer::table(t);
        if (!transfer::isAnalytic(t) || table.empty())
            continue;
        ++checked;
        ASSERT_EQ(table.size(), 4097u) << transfer::name(t);
        for (size_t j = 0; j < table.size(); ++j) {
            // Dividing by 4096, a power of two, is exact, so the sample position adds no rounding
            // error of its own. The tolerance below is absolute up to 1 and relative above it.
            const double expected = ColorEngine::decodeAnalytic(double(j) / 4096.0, t);
            // A maths library other than the generator's may round an ulp differently.
            ASSERT_NEAR(table[j], expected, 1e-15 * std::max(1.0, std::fabs(expected)))
                << transfer::name(t) << " sample " << j;
        }
    }
    EXPECT_GT(checked, 0u);
    EXPECT_EQ(transfer::table(Transfer::apple2), transfer::table(Transfer::apple));
    EXPECT_EQ(transfer::table(Transfer::fuji2c), transfer::table(Transfer::fuji2));
    EXPECT_FALSE(transfer::table(Transfer::apple).empty());
    EXPECT_TRUE(transfer::table(Transfer::srgb).empty());
}

// Without usable camera profiles the formula curves and built-in gamuts keep working, and the
// sampled curves and profile gamuts report why they cannot be evaluated. Each case runs in a
// fresh process: the profiles are loaded once per process.
int evaluateWithResourceFolder(const std::filesystem::path& folder, const std::string& expectedReason)
{
    // Has to come before the first lookup, since a later change of folder would not reload the
    // profiles.
    testing_support::ScopedEnv resources("QUORIN_RESOURCES", folder.string());
    int failures = 0;
    // Failures are counted and printed instead of using EXPECT macros, because a failed
    // expectation inside a death test's child does not reach the parent.
    const auto check = [&](bool ok, const char* what) {
        if (!ok) {
            std::cerr << "failed: " << what << "\n";
            ++failures;
        }
    };
    check(ColorEngine::decode(0.5, Transfer::srgb) == ColorEngine::decodeAnalytic(0.5, Transfer::srgb), "sRGB decodes");
    // S-Log3 puts 0.18 at 420/1023, about 0.4106, just over the bound.
    check(transfer::function(Transfer::slog3).encode(0.18) > 0.41, "S-Log3 encodes");
    check(gamut::matrix(Gamut::rec709).has_value(), "built-in gamut");
    check(!gamut::matrix(Gamut::ap0).has_value(), "no profile gamut");
    // Looking up a table or a function does not throw when the resource is unusable; the result is
    // merely empty. The exception comes later, when a curve is evaluated.
    check(transfer::table(Transfer::dlog2).empty(), "no table");
    check(!transfer::function(Transfer::dlogM).sampled, "no sampled curve");
    check(!CameraProfiles::loadError().empty(), "load error");
    // Passes only if the call throws CameraProfilesError with the fixed opening and the given
    // reason. Returning normally counts as a failure, and another exception type would escape to
    // the death test.
    const auto reports = [&](auto&& evaluate, const char* what) {
        try {
            evaluate();
            check(false, what);
        } catch (const CameraProfilesError& error) {
            const std::string text = error.what();
            check(text.rfind("The camera profiles resource could not be read: ", 0) == 0, what);
            check(text.find(expectedReason) != std::string::npos, what);
        }
    };
    reports([] { ColorEngine::decode(0.5, Transfer::dlogM); }, "D-Log M decode reports");
    reports([] { transfer::function(Transfer::dlog2).encode(0.18); }, "D-Log 2 encode reports");
    reports([] { gamut::requireMatrix(Gamut::dji2); }, "D-Gamut 2 matrix reports");
    // Above code 1.0 D-Log 2 is a formula and needs no table.
    check(ColorEngine::decode(1.2, Transfer::dlog2) == ColorEngine::dlog2Top(1.2), "D-Log 2 top");
    return failures == 0 ? 0 : 1;
}

TEST(TransferFunctionDeathTest, MissingResourceLeavesFormulasWorking)
{
    // The threadsafe style starts the test binary again instead of only forking, so the child does
    // not inherit profiles that an earlier test has loaded. It runs this body from the top and
    // makes its own folder.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const testing_support::TempDir empty;
    EXPECT_EXIT(std::exit(evaluateWithResourceFolder(empty.path(), "No such file or directory")),
                testing::ExitedWithCode(0), "");
}

TEST(TransferFunctionDeathTest, MalformedResourceLeavesFormulasWorking)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const testing_support::TempDir folder;
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // anything reads it. It breaks off inside an open key element.
    std::ofstream(folder / "CameraProfiles.plist") << "<?xml version=\"1.0\"?><plist><dict><key>curves";
    EXPECT_EXIT(std::exit(evaluateWithResourceFolder(folder.path(), "not a property list")), testing::ExitedWithCode(0),
                "");
}

} // namespace
