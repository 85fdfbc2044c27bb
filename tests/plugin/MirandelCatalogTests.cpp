/*
 * Pins the catalogue's fixed positions and the rules that turn stored popup values into catalogue
 * indices. The name lists are compared with the core enumerations entry by entry, because the
 * other checks, and the numbers used for transfers and gamuts, rest on that order. Popup values
 * are one higher than catalogue indices, since 0 stands for the host's own picture. Resolving an
 * input combines both: it shifts the values down and falls back on the suggested gamut, then on
 * the host's.
 */
#include <gtest/gtest.h>

#include "core/model/Gamut.hpp"
#include "core/model/Transfer.hpp"
#include "plugin/MirandelCatalog.hpp"

using namespace MirandelCatalog;

namespace {

size_t transferIndex(std::string_view name) { return IndexOf(MirandelTransferNames(), name); }
size_t gamutIndex(std::string_view name) { return IndexOf(MirandelGamutNames(), name); }

} // namespace

// Indices pass unchanged between the filter and the grade model, so the lists must follow the
// shared enumerations position by position.
TEST(MirandelCatalog, ListsFollowTheSharedEnumerations)
{
    const auto transfers = transfer::allCases();
    ASSERT_EQ(MirandelTransferNames().size(), transfers.size());
    // The size assertion comes first, so indexing the name list here cannot run past its end.
    for (size_t i = 0; i < transfers.size(); ++i)
        EXPECT_EQ(MirandelTransferNames()[i], transfer::name(transfers[i])) << "transfer " << i;

    const auto gamuts = gamut::allCases();
    ASSERT_EQ(MirandelGamutNames().size(), gamuts.size());
    for (size_t i = 0; i < gamuts.size(); ++i)
        EXPECT_EQ(MirandelGamutNames()[i], gamut::name(gamuts[i])) << "gamut " << i;
}

TEST(MirandelCatalog, SuggestedGamutsAreTheCoreNativeGamuts)
{
    const auto transfers = transfer::allCases();
    for (size_t i = 0; i < transfers.size(); ++i) {
        const auto native = transfer::nativeGamut(transfers[i]);
        // A transfer without a native gamut has to give kNotFound, not index 0, which would be a
        // real gamut.
        EXPECT_EQ(MirandelSuggestedGamut(i), native ? size_t(*native) : kNotFound) << MirandelTransferNames()[i];
    }
    // Indices past the list give kNotFound instead of throwing, unlike the wheel names below.
    EXPECT_EQ(MirandelSuggestedGamut(31), kNotFound);
    EXPECT_EQ(MirandelSuggestedGamut(size_t(-1)), kNotFound);
    // kNotFound is the largest signed value, so it differs from size_t(-1), which the line above
    // passes as an ordinary bad index.
    EXPECT_EQ(kNotFound, size_t(std::numeric_limits<std::ptrdiff_t>::max()));
}

TEST(MirandelCatalog, FixedNamesAndHostIndices)
{
    EXPECT_EQ(MirandelHostTransfer(), 19u);
    EXPECT_EQ(MirandelHostGamut(), 16u);
    EXPECT_EQ(MirandelWheelName(0), "Shadows");
    EXPECT_EQ(MirandelWheelName(1), "Midtones");
    EXPECT_EQ(MirandelWheelName(2), "Highlights");
    EXPECT_EQ(MirandelWheelName(3), "Offset");
    EXPECT_THROW(MirandelWheelName(4), std::out_of_range);
    EXPECT_EQ(kOutputGammaEntries.size(), 3u);
    EXPECT_EQ(kOutputGammaEntries[0], "Gamma 2.4 (Rec.709 / BT.1886)");
    EXPECT_EQ(transferIndex("Sony S-Log3"), 23u);
    EXPECT_EQ(gamutIndex("Sony S-Gamut3.Cine"), 17u);
}

TEST(MirandelCatalog, UnknownEntryIsAProgrammingError)
{
    try {
        IndexOf(MirandelGamutNames(), "Mirandel Wide Gamut");
        FAIL() << "no error";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "Unknown catalog entry Mirandel Wide Gamut");
    }
}

TEST(MirandelCatalog, ResolveInput)
{
    struct Case {
        int32_t gamma, colorSpace;
        ResolvedInput expected;
    };
    // Each row is gamma and colour space as stored, then transfer, gamut and whether both were
    // left to the host. For {3, 5} both values drop by one, giving 2 and 4; for {24, 0} the
    // transfer is 23 and its suggestion, 17, fills in the gamut.
    const Case cases[] = {
        {0, 0, {19, 16, true}},   // the host's picture
        {24, 0, {23, 17, false}}, // S-Log3 with its camera's gamut
        {15, 0, {14, 16, false}}, // GP Log 2 has no suggestion: the host gamut
        {0, 9, {19, 8, false}},   // host transfer with an explicit gamut
        {-3, -1, {19, 16, true}}, // values below the first entry count as it
        {26, 0, {25, 16, false}}, // Linear: no suggestion either
        {3, 5, {2, 4, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MirandelResolveInput(c.gamma, c.colorSpace), c.expected) << c.gamma << ", " << c.colorSpace;
}
