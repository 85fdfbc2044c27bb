// The pipelines of the spatial passes: made once per device, also under concurrent first calls,
// and a failed attempt is not remembered.

#include <atomic>
#include <fstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/engine/SpatialPassesPipelines.hpp"
#include "tests/core/engine/SpatialKernelHarness.hpp"
#include "tests/support/LogCapture.hpp"

namespace {

using namespace platform::gpu;

// A device of its own identity over a real one, counting library compiles and able to fail them.
class CountingDevice : public Device {
public:
    // Each wrapper is a new object even over the same inner device, so pipelines kept for one
    // wrapper cannot be returned for another.
    explicit CountingDevice(std::shared_ptr<Device> inner) : m_inner(std::move(inner)) { }
    Backend backend() const override { return m_inner->backend(); }
    std::string name() const override { return m_inner->name(); }
    std::shared_ptr<CommandQueue> makeCommandQueue() override { return m_inner->makeCommandQueue(); }
    std::shared_ptr<Buffer> makeBuffer(size_t length, StorageMode storage) override
    {
        return m_inner->makeBuffer(length, storage);
    }
    std::shared_ptr<Library> makeLibrary(const KernelSource& source, std::string& error) override
    {
        // Counted before the refusal, so a failed attempt shows up in the count too.
        ++compiles;
        // The exchange reads and clears the flag in one step, so one request to fail refuses
        // exactly one compile, even with several threads calling.
        if (failNext.exchange(false)) {
            error = "refused by the test";
            return nullptr;
        }
        return m_inner->makeLibrary(source, error);
    }
    std::shared_ptr<ComputePipelineState> makeComputePipelineState(const Function& function,
                                                                   std::string& error) override
    {
        return m_inner->makeComputePipelineState(function, error);
    }

    // Atomic because the concurrency test may reach makeLibrary from several threads.
    std::atomic<int> compiles{0};
    std::atomic<bool> failNext{false};

private:
    std::shared_ptr<Device> m_inner;
};

// A library that lacks one kernel.
class LibraryWithout : public Library {
public:
    LibraryWithout(std::shared_ptr<Library> inner, std::string missing)
        : m_inner(std::move(inner)), m_missing(std::move(missing))
    {
    }
    std::shared_ptr<Function> makeFunction(std::string_view name) const override
    {
        return name == m_missing ? nullptr : m_inner->makeFunction(name);
    }
    // Still lists the missing kernel; the gap only shows when makeFunction is asked for it.
    std::vector<std::string> functionNames() const override { return m_inner->functionNames(); }

private:
    std::shared_ptr<Library> m_inner;
    std::string m_missing;
};

class SpatialPipelines : public testing_support::BackendTest {
protected:
    std::shared_ptr<CountingDevice> freshDevice() { return std::make_shared<CountingDevice>(device()); }
};

TEST_P(SpatialPipelines, ConcurrentFirstCallsCompileOnceAndShareThePipelines)
{
    const auto device = freshDevice();
    // Sized before the threads start, so each thread writes its own element and the vector never
    // reallocates under them.
    std::vector<std::shared_ptr<const SpatialPasses::Pipelines>> got(6);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < got.size(); ++i)
        threads.emplace_back([&, i] { got[i] = SpatialPasses::pipelines(device); });
    // The results may only be read once all threads have finished writing them.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(device->compiles, 1);
    ASSERT_TRUE(got[0]);
    for (const auto& p : got)
        EXPECT_EQ(p, got[0]);
    // The pipelines name the wrapper they were requested for, not the inner device that did the
    // compiling.
    EXPECT_EQ(got[0]->device, device);
    EXPECT_EQ(got[0]->keyMix->functionName(), "mirandelKeyMix");
    // A later call returns the same object, and the count below stays at 1.
    EXPECT_EQ(SpatialPasses::pipelines(device), got[0]);
    EXPECT_EQ(device->compiles, 1);
}

TEST_P(SpatialPipelines, AFailedCompileIsNotRememberedAndIsLoggedOnce)
{
    const auto device = freshDevice();
    device->failNext = true;
    // Must exist before the first call to catch its message.
    const testing_support::LogCapture log;
    EXPECT_FALSE(SpatialPasses::pipelines(device));
    // The refusal was used up by the first call, so this one compiles anew, which makes two
    // compiles but only one logged error.
    EXPECT_TRUE(SpatialPasses::pipelines(device));
    EXPECT_EQ(device->compiles, 2);
    EXPECT_EQ(log.lines(),
              (std::vector<testing_support::LogCapture::Line>{
                  {platform::system::LogLevel::error, "QuorinPro.cl did not compile (refused by the test)"}}));
}

TEST_P(SpatialPipelines, ALibraryWithoutOneKernelGivesNothing)
{
    const auto device = freshDevice();
    std::string error;
    const auto library = device->makeLibrary(spatial_test::bundledSource(), error);
    ASSERT_TRUE(library) << error;
    // Each name goes through the overload that takes a library, so nothing is read from the
    // resources. One absent kernel is enough to get no pipelines at all.
    for (const char* name : {"mirandelSegment", "mirandelMatte", "mirandelKeyMix"})
        EXPECT_FALSE(SpatialPasses::pipelines(device, std::make_shared<LibraryWithout>(library, name))) << name;
    // The same device now succeeds with the full library, so the three failures before it left
    // nothing behind.
    const auto made = SpatialPasses::pipelines(device, library);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->segment->functionName(), "mirandelSegment");
    EXPECT_EQ(made->denoiseGuide->functionName(), "mirandelDenoiseGuide");
}

TEST_P(SpatialPipelines, AMissingOrUnreadableResourceGivesNothingWithoutACompile)
{
    for (const bool present : {false, true}) {
        testing_support::TempDir folder;
        if (present) {
            // The inner scope closes the file, and so flushes it, before the pipelines are
            // requested.
            std::ofstream file(folder / "QuorinPro.cl", std::ios::binary);
            // The bytes 0xFF and 0xFE cannot occur in valid UTF-8, so the source is rejected as
            // text.
            file << "__kernel void mirandelBlur(\xff\xfe)";
        }
        const testing_support::ScopedEnv resources("QUORIN_RESOURCES", folder.path().string());
        // A new device per turn, since pipelines already held for a device would hide the
        // unreadable resource.
        const auto device = freshDevice();
        EXPECT_FALSE(SpatialPasses::pipelines(device)) << (present ? "not UTF-8" : "missing");
        EXPECT_EQ(device->compiles, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, SpatialPipelines, testing_support::allBackends(), testing_support::backendName);

} // namespace
