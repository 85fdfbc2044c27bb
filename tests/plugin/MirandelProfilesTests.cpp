/*
 * Checks that the camera profiles load from the shipped resource or from another path, and what
 * remains when they do not. The real bytes are read once and reused, whole or cut in half, to
 * write test files into a temporary directory. A failed load gives a null pointer and an error
 * text. That null is then passed on to the curve and matrix functions, which must still serve
 * whatever needs no profiles.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "platform/paths/Files.hpp"
#include "platform/paths/Paths.hpp"
#include "plugin/MirandelCurves.hpp"
#include "plugin/MirandelMatrices.hpp"
#include "plugin/MirandelProfiles.hpp"
#include "tests/support/TempDir.hpp"

using namespace MirandelCatalog;

namespace {

// Binary mode keeps the bytes as given, and the stream closes on return, so the loader sees a
// complete file.
void writeFile(const std::filesystem::path& file, std::string_view bytes)
{
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

std::string realResource()
{
    std::string bytes;
    std::error_code error;
    // The reader is given a limit of 64 MiB.
    EXPECT_TRUE(platform::files::readWhole(platform::paths::resource("CameraProfiles.plist"), bytes, error, 64u << 20)) << error.message();
    return bytes;
}

} // namespace

TEST(MirandelProfiles, TheResourceLoads)
{
    ASSERT_NE(Profiles(), nullptr) << ProfilesError();
    EXPECT_TRUE(ProfilesError().empty());
    EXPECT_EQ(Profiles()->curves.at("DJI D-Log M").size(), kCurveSamples);
}

// A broken resource gives a clear error naming the file, and the closed-form curves and built-in
// gamuts keep working without it.
TEST(MirandelProfiles, MissingShortOrMalformedResource)
{
    testing_support::TempDir dir;
    const std::string real = realResource();
    struct Case {
        const char* file;
        std::string bytes;
        const char* reason;
    };
    // The reasons separate three stages: the file cannot be read, it is not a property list, or it
    // is one with the wrong content.
    const Case cases[] = {
        {"missing.plist", "", "No such file"},
        {"empty.plist", " ", "not a property list"},
        {"short.plist", real.substr(0, real.size() / 2), "not a property list"},
        {"garbage.plist", "<plist><dict><key>curves</key><array>", "not a property list"},
        {"wrong.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>", "not a dictionary"},
        {"nocurves.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>", "\"curves\" is missing"},
    };
    for (const Case& c : cases) {
        const auto file = dir / c.file;
        // This one is never written, so that opening it fails.
        if (std::string_view(c.file) != "missing.plist")
            writeFile(file, c.bytes);
        const LoadedProfiles loaded = LoadProfiles(file);
        EXPECT_EQ(loaded.get(), nullptr) << c.file;
        // The path must appear in the message along with the reason, as one without the other
        // would not tell a user what to repair.
        EXPECT_NE(loaded.error.find(file.string()), std::string::npos) << loaded.error;
        EXPECT_NE(loaded.error.find(c.reason), std::string::npos) << loaded.error;

        std::array<float, kCurveSamples> curve{};
        // Curve 19 is a closed form and gamut 16 is built in, while curve 3 and gamut 3 need the
        // profiles and must fail.
        EXPECT_TRUE(FillCurve(19, curve, loaded.get()));
        EXPECT_FALSE(FillCurve(3, curve, loaded.get()));
        Mat3 matrix;
        EXPECT_TRUE(GamutMatrix(16, matrix, loaded.get()));
        EXPECT_FALSE(GamutMatrix(3, matrix, loaded.get()));
    }
}

TEST(MirandelProfiles, TheRealBytesLoadFromAnyPlace)
{
    testing_support::TempDir dir;
    writeFile(dir / "copy.plist", realResource());
    const LoadedProfiles loaded = LoadProfiles(dir / "copy.plist");
    ASSERT_NE(loaded.get(), nullptr) << loaded.error;
    // Compares the contents behind the two pointers, not the pointers.
    EXPECT_EQ(*loaded.get(), *Profiles());
}
