// The committed CameraProfiles.plist is what the generator makes from the repository's own data.

#include <cmath>

#include <gtest/gtest.h>

#include "core/model/CameraProfiles.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/support/TempDir.hpp"

TEST(CameraProfilesTool, TheCommittedResourceIsTheGeneratorsOutputOfTheShippedData)
{
    const testing_support::TempDir dir;
    const std::filesystem::path generated = dir / "CameraProfiles.plist";
    const auto run = testing_support::runChild(CAMERA_PROFILES_TOOL, {CAMERA_PROFILES_DATA, generated.string()});
    ASSERT_TRUE(run.exited && run.exitCode == 0);
    const CameraProfiles made = CameraProfiles::read(generated);
    const CameraProfiles committed = CameraProfiles::read(CAMERA_PROFILES_RESOURCE);
    // The data's numbers pass through unchanged; the curves sampled from formulas may differ in a
    // last bit where another maths library rounds differently.
    EXPECT_EQ(made.matrices, committed.matrices);
    ASSERT_EQ(made.curves.size(), committed.curves.size());
    for (const auto& [name, samples] : made.curves) {
        ASSERT_TRUE(committed.curves.contains(name)) << name << "; regenerate with tools/camera-profiles";
        const std::vector<double>& have = committed.curves.at(name);
        ASSERT_EQ(samples.size(), have.size()) << name;
        for (size_t j = 0; j < samples.size(); ++j)
            ASSERT_NEAR(samples[j], have[j], 1e-13 * std::max(1.0, std::fabs(have[j]))) << name << " sample " << j;
    }
    EXPECT_EQ(made.curves.at("DJI D-Log M"), committed.curves.at("DJI D-Log M")) << "a table of the data";
}
