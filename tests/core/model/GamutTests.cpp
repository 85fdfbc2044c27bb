/*
 * Pins the colour matrices to known figures and checks the JSON names of gamuts, working spaces
 * and highlight mappings. The matrix tests go from fixed numbers to properties such as keeping
 * white and undoing a conversion, then to where each matrix comes from and how primaries build
 * one. The JSON tests send names through encode and decode, including old names that are still
 * read but no longer written. The last test compares the kind and text of each decoding failure.
 */
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/model/CameraProfiles.hpp"
#include "core/model/ColorEngineGamuts.hpp"
#include "core/model/Gamut.hpp"

namespace {

using Rows = std::array<std::array<double, 3>, 3>;

// The tolerance is absolute and applies to each entry by itself; a mismatch is reported with its
// row and column, and the remaining entries are still compared.
void expectRows(const Mat3& m, const Rows& expected, double tolerance, const std::string& what)
{
    for (size_t r = 0; r < 3; ++r)
        for (size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(m(r, c), expected[r][c], tolerance) << what << " [" << r << "][" << c << "]";
}

// Half a unit in the sixth decimal, the largest error that rounding to six places can leave in an
// expected figure.
constexpr double kSixPlaces = 5e-7;

TEST(GamutMatrices, BuiltInMatricesToSixPlaces)
{
    expectRows(ColorEngine::rec709,
               {{{0.412391, 0.357584, 0.180481}, {0.212639, 0.715169, 0.072192}, {0.019331, 0.119195, 0.950532}}},
               kSixPlaces, "Rec.709");
    expectRows(ColorEngine::rec709ToSony,
               {{{0.645679, 0.259115, 0.095206}, {0.08753, 0.7597, 0.15277}, {0.036957, 0.129281, 0.833762}}},
               kSixPlaces, "Rec.709 to S-Gamut3.Cine");
    // For these two matrices the first row is enough to tell them apart and to catch a transposed
    // matrix.
    const std::vector<std::pair<const char*, std::pair<Mat3, Vec3>>> firstRows = {
        {"DaVinci Wide Gamut", {ColorEngine::davinci, {0.700622, 0.148775, 0.101059}}},
        {"S-Gamut3.Cine", {ColorEngine::sony, {0.599084, 0.248926, 0.102446}}},
    };
    for (const auto& [name, pair] : firstRows)
        for (size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(pair.first(0, c), pair.second[c], kSixPlaces) << name;
    // The middle row gives Y, so its sum is the luminance of RGB white: 0.212639 + 0.715169 +
    // 0.072192 = 1.
    EXPECT_NEAR(ColorEngine::rec709(1, 0) + ColorEngine::rec709(1, 1) + ColorEngine::rec709(1, 2), 1.0, 1e-15);
}

TEST(GamutMatrices, ConversionsKeepWhiteAndUndoEachOther)
{
    // Both spaces share their white, so (1, 1, 1) must come out as (1, 1, 1) and each row sums to
    // 1, as in 0.645679 + 0.259115 + 0.095206.
    for (size_t r = 0; r < 3; ++r)
        EXPECT_NEAR(dot(ColorEngine::rec709ToSony.row(r), Vec3::splat(1)), 1.0, 1e-14) << r;
    // The right-hand matrix acts first: Rec.709 goes to Sony and back.
    expectRows(ColorEngine::sonyTo709 * ColorEngine::rec709ToSony, Mat3::identity().m, 1e-14, "round trip");
}

// Every matrix, built in or from the camera profiles, maps RGB white to D65 and inverts cleanly.
TEST(GamutMatrices, EveryGamutMapsWhiteToD65)
{
    for (const Gamut g : gamut::allCases()) {
        const auto m = gamut::matrix(g);
        // Has to stop the test here, since the optional is dereferenced below.
        ASSERT_TRUE(m.has_value()) << gamut::name(g);
        // Multiplying by (1, 1, 1) sums each row; for Rec.709 the first gives 0.412391 + 0.357584
        // + 0.180481 = 0.950456, the X of the white.
        const Vec3 white = *m * Vec3::splat(1.0);
        // The provisional D-Log M gamut is the loosest, at about 6e-9.
        for (size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(white[c], ColorEngine::kD65WhiteXYZ[c], 1e-8) << gamut::name(g) << " channel " << c;
        expectRows(*m * m->inverse(), Mat3::identity().m, 1e-12, std::string(gamut::name(g)) + " inverse");
        // The throwing and the optional lookup must agree bit for bit, hence no tolerance.
        EXPECT_EQ(gamut::requireMatrix(g), *m);
    }
}

TEST(GamutMatrices, BuiltInAndProfileSources)
{
    // Two gamut cases share one matrix, so a test on the matrix cannot tell which of them a grade
    // holds.
    EXPECT_EQ(gamut::matrix(Gamut::mirandelWide), gamut::matrix(Gamut::davinci));
    EXPECT_EQ(gamut::matrix(Gamut::sgamut3cine), ColorEngine::sony);
    EXPECT_EQ(gamut::matrix(Gamut::appleWide), ColorEngine::appleWide);
    EXPECT_EQ(gamut::matrix(Gamut::rec2020), ColorEngine::rec2020);
    // "S-Gamut" is a profile gamut, not ColorEngine::sony.
    EXPECT_NE(gamut::matrix(Gamut::sony), ColorEngine::sony);

    // Profile numbers fill the matrix column by column.
    const auto& profiles = CameraProfiles::shared();
    ASSERT_TRUE(profiles.has_value()) << CameraProfiles::loadError();
    const std::vector<double>& numbers = profiles->matrices.at("ACEScg");
    const Mat3 acescg = *gamut::matrix(Gamut::ap1);
    // k runs down the columns: k = 5 is row 5 % 3 = 2, column 5 / 3 = 1.
    for (size_t k = 0; k < 9; ++k)
        EXPECT_EQ(acescg(k % 3, k / 3), numbers[k]) << k;
}

TEST(GamutMatrices, MatrixFromChromaticities)
{
    using ColorEngine::Chromaticity;
    // The fourth point must have no influence: the first three are the Rec.709 primaries, and the
    // result has to equal that matrix exactly.
    const std::vector<Chromaticity> withExtra = {{0.64, 0.33}, {0.3, 0.6}, {0.15, 0.06}, {0.9, 0.9}};
    EXPECT_EQ(ColorEngine::matrix(withExtra), ColorEngine::rec709);
    // Fewer than three primaries cannot define a matrix, so this throws instead of reading past
    // the end.
    const std::vector<Chromaticity> two = {{0.64, 0.33}, {0.3, 0.6}};
    EXPECT_THROW(ColorEngine::matrix(two), std::invalid_argument);
    // Each column is its primary's XYZ: its chromaticity is the primary's.
    const Vec3 red = ColorEngine::rec2020.column(0);
    EXPECT_NEAR(red.x / (red.x + red.y + red.z), 0.708, 1e-15);
    EXPECT_NEAR(red.y / (red.x + red.y + red.z), 0.292, 1e-15);
    // With Y set to 1, the white's X is x / y.
    EXPECT_NEAR(ColorEngine::kD65WhiteXYZ.x, ColorEngine::d65.x / ColorEngine::d65.y, 1e-15);
}

TEST(GamutJson, NamesAndLegacyNames)
{
    for (const Gamut g : gamut::allCases())
        EXPECT_EQ(json::decode<Gamut>(json::encode(g)), g) << gamut::name(g);
    // The old name is an alias of JSON decoding alone. It is written back under the current name,
    // so loading and saving updates a document, while fromName does not know it.
    const Gamut legacy = json::decode<Gamut>(json::Value("Mirandel Wide Gamut"));
    EXPECT_EQ(legacy, Gamut::mirandelWide);
    EXPECT_EQ(json::encode(legacy), json::Value("Quorin Wide Gamut"));
    EXPECT_EQ(gamut::fromName("Mirandel Wide Gamut"), std::nullopt);

    // Three spellings read as the same space; encoding picks the Quorin one.
    const std::vector<std::pair<const char*, WorkingSpace>> spaces = {
        {"Rec.709 linear", WorkingSpace::rec709},
        {"Quorin Wide Gamut / Intermediate", WorkingSpace::davinci},
        {"DaVinci Wide Gamut / Intermediate", WorkingSpace::davinci},
        {"Mirandel Wide Gamut / Intermediate", WorkingSpace::davinci},
    };
    for (const auto& [name, space] : spaces)
        EXPECT_EQ(json::decode<WorkingSpace>(json::Value(name)), space) << name;
    EXPECT_EQ(json::encode(WorkingSpace::davinci), json::Value("Quorin Wide Gamut / Intermediate"));

    for (const auto highlight : {HighlightMapping::clip, HighlightMapping::soft})
        EXPECT_EQ(json::decode<HighlightMapping>(json::encode(highlight)), highlight);
    // The stored text is the Portuguese label, accents included, so changing that label would
    // change the file format.
    EXPECT_EQ(json::encode(HighlightMapping::soft), json::Value("Compressão suave"));
}

TEST(GamutJson, UnknownNamesFail)
{
    // Turns an exception into a comparable pair. A decode that succeeds yields keyNotFound, which
    // can never match the dataCorrupted expected below, so a missing exception fails the test as
    // well.
    const auto failure = [](auto decodeOne) {
        try {
            decodeOne();
        } catch (const json::DecodingError& error) {
            return std::make_pair(error.kind(), std::string(error.what()));
        }
        return std::make_pair(json::DecodingError::Kind::keyNotFound, std::string("read without error"));
    };
    // Matching is exact, including case: "Rec.709 Linear" fails although "Rec.709 linear" is
    // valid. A gamut name is no working space name either. Highlight mappings report the general
    // corruption text instead of naming the value.
    const std::vector<std::pair<std::pair<json::DecodingError::Kind, std::string>, std::string>> cases = {
        {failure([] { json::decode<Gamut>(json::Value("Rec.709")); }), "Unknown gamut: Rec.709"},
        {failure([] { json::decode<Gamut>(json::Value("aces2065-1")); }), "Unknown gamut: aces2065-1"},
        {failure([] { json::decode<WorkingSpace>(json::Value("Rec.709 Linear")); }),
         "Unknown working space: Rec.709 Linear"},
        {failure([] { json::decode<WorkingSpace>(json::Value("DaVinci Wide Gamut")); }),
         "Unknown working space: DaVinci Wide Gamut"},
        {failure([] { json::decode<HighlightMapping>(json::Value("Soft Compression")); }), json::kCorruptedText},
    };
    for (const auto& [got, expected] : cases) {
        EXPECT_EQ(got.first, json::DecodingError::Kind::dataCorrupted) << expected;
        EXPECT_EQ(got.second, expected);
    }
}

} // namespace
