// The device cache on both backends: items per device and output format, the pool of five queues
// borrowed and given back, lookups of unknown devices and a kernel source that does not compile.

#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/engine/GPUProgramKernels.hpp"
#include "platform/fxplug/FxImageTile.hpp"
#include "plugin/MetalDeviceCache.hpp"
#include "plugin/ServiceLog.hpp"
#include "tests/support/GpuBackends.hpp"

namespace {

using namespace platform::fxplug;

class MetalDeviceCacheTest : public testing_support::BackendTest {
protected:
    // One test installs a sink that refers to a vector on its stack. Without this reset, later log
    // lines would be written to that dead vector.
    void TearDown() override { ServiceLog::setSink({}); }

    // A machine with two GPUs of this backend, ids 7 and 9.
    MetalDeviceCache::Environment twoDevices(std::function<platform::gpu::KernelSource()> source = {})
    {
        // Both ids stand for the same device object, so the cache has to tell its items apart by
        // id and not by the device pointer.
        std::vector<CacheDevice> devices{{7, device()}, {9, device()}};
        // The list is captured by value because the cache can call the function after this one has
        // returned. An empty source falls back to the program's real kernels.
        return {[devices] { return devices; }, source ? std::move(source) : &GPUProgram::kernelSource};
    }
};

// Needs no device, so it is a plain test that runs once and not per backend. A format code outside
// the three known ones falls back to half float.
TEST(MetalDeviceCachePixelFormat, MapsSurfaceFormatsToPipelineFormats)
{
    EXPECT_EQ(MetalDeviceCache::pixelFormatForImageTile(kFxPixelFormat_BGRA8), kMetalPixelFormat_BGRA8Unorm);
    EXPECT_EQ(MetalDeviceCache::pixelFormatForImageTile(kFxPixelFormat_RGBAf), kMetalPixelFormat_RGBA32Float);
    EXPECT_EQ(MetalDeviceCache::pixelFormatForImageTile(kFxPixelFormat_RGBAh), kMetalPixelFormat_RGBA16Float);
    EXPECT_EQ(MetalDeviceCache::pixelFormatForImageTile(fourCharCode("xxxx")), kMetalPixelFormat_RGBA16Float);
}

// Follows the item count: two at the start, still two after asking for half float, three after
// BGRA8 for device 9, and three again on the repeat. The starting items are therefore the half
// float ones, and a new format adds an item for the requested device alone.
TEST_P(MetalDeviceCacheTest, StartsWithOneItemPerDeviceAndAddsOneForANewFormat)
{
    MetalDeviceCache cache(twoDevices());
    EXPECT_EQ(cache.itemCount(), 2u);
    const auto half = cache.pipelineStateWithRegistryID(9, kMetalPixelFormat_RGBA16Float);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->functionName(), MetalDeviceCacheItem::kRenderFunction);
    EXPECT_EQ(cache.itemCount(), 2u);

    EXPECT_NE(cache.pipelineStateWithRegistryID(9, kMetalPixelFormat_BGRA8Unorm), nullptr);
    EXPECT_EQ(cache.itemCount(), 3u);
    EXPECT_NE(cache.pipelineStateWithRegistryID(9, kMetalPixelFormat_BGRA8Unorm), nullptr);
    EXPECT_EQ(cache.itemCount(), 3u);
}

// Id 3 is asked for with a format the cache holds and with one it does not. Neither may leave an
// item behind, so the count stays at two.
TEST_P(MetalDeviceCacheTest, UnknownDevicesGetNothing)
{
    MetalDeviceCache cache(twoDevices());
    EXPECT_EQ(cache.deviceWithRegistryID(3), nullptr);
    EXPECT_EQ(cache.pipelineStateWithRegistryID(3, kMetalPixelFormat_RGBA16Float), nullptr);
    EXPECT_EQ(cache.commandQueueWithRegistryID(3, kMetalPixelFormat_RGBA32Float), nullptr);
    EXPECT_EQ(cache.itemCount(), 2u);
    EXPECT_EQ(cache.deviceWithRegistryID(7), device());
}

TEST_P(MetalDeviceCacheTest, DeviceIsFoundThroughAnItemOfAnotherFormat)
{
    std::vector<CacheDevice> devices{{7, device()}};
    // The lambda below captures this flag and the list by reference, so changing the flag later
    // changes what the cache sees on its next look at the machine.
    bool started = false;
    // The device joins the machine's list after the cache is made, as one that was added later.
    MetalDeviceCache cache({[&] { return started ? devices : std::vector<CacheDevice>{}; }, &GPUProgram::kernelSource});
    started = true;
    // A device lookup searches the existing items and does not read the machine's list again, so
    // the new device is still unknown here.
    EXPECT_EQ(cache.deviceWithRegistryID(7), nullptr);
    // Asking for a queue does read the list and makes an item for RGBA32Float. The device lookup
    // that follows finds the device through that item.
    ASSERT_NE(cache.commandQueueWithRegistryID(7, kMetalPixelFormat_RGBA32Float), nullptr);
    EXPECT_EQ(cache.deviceWithRegistryID(7), device());
}

TEST_P(MetalDeviceCacheTest, SixthConcurrentRenderGetsNoQueueUntilOneIsReturned)
{
    MetalDeviceCache cache(twoDevices());
    std::vector<std::future<std::shared_ptr<platform::gpu::CommandQueue>>> borrows;
    // The async policy forces real threads. A deferred call would run inside get(), one after
    // another, and would not test borrowing at the same time.
    for (int i = 0; i < 5; ++i)
        borrows.push_back(std::async(
            std::launch::async, [&] { return cache.commandQueueWithRegistryID(7, kMetalPixelFormat_RGBA16Float); }));
    std::vector<std::shared_ptr<platform::gpu::CommandQueue>> queues;
    for (auto& borrow : borrows)
        queues.push_back(borrow.get());
    for (size_t i = 0; i < queues.size(); ++i) {
        ASSERT_NE(queues[i], nullptr);
        // Compares each queue with those before it, ten pairs for five queues.
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(queues[i], queues[j]) << "one queue lent twice";
    }
    EXPECT_EQ(cache.commandQueueWithRegistryID(7, kMetalPixelFormat_RGBA16Float), nullptr);
    // The other device's pool is its own.
    EXPECT_NE(cache.commandQueueWithRegistryID(9, kMetalPixelFormat_RGBA16Float), nullptr);

    cache.returnCommandQueueToCache(queues[2].get());
    // The second return of the same queue must not free another place: the next borrow gets this
    // queue back and the one after it gets nothing.
    cache.returnCommandQueueToCache(queues[2].get());
    EXPECT_EQ(cache.commandQueueWithRegistryID(7, kMetalPixelFormat_RGBA16Float), queues[2]);
    EXPECT_EQ(cache.commandQueueWithRegistryID(7, kMetalPixelFormat_RGBA16Float), nullptr);
}

TEST_P(MetalDeviceCacheTest, ReturningAQueueOfNoItemChangesNothing)
{
    MetalDeviceCache cache(twoDevices());
    // Made directly by the device, so it belongs to no pool even though its device is in the
    // cache.
    const std::shared_ptr<platform::gpu::CommandQueue> stranger = device()->makeCommandQueue();
    // The returned pointers are dropped at once, yet the pool counts as empty afterwards. A queue
    // is free again when it is handed back, not when the borrower's pointer goes away.
    for (int i = 0; i < 5; ++i)
        ASSERT_NE(cache.commandQueueWithRegistryID(7, kMetalPixelFormat_RGBA16Float), nullptr);
    cache.returnCommandQueueToCache(stranger.get());
    cache.returnCommandQueueToCache(nullptr);
    EXPECT_EQ(cache.commandQueueWithRegistryID(7, kMetalPixelFormat_RGBA16Float), nullptr);
}

TEST_P(MetalDeviceCacheTest, KernelsThatCannotBeHadLeaveNoItemAndSayWhy)
{
    std::vector<std::string> lines;
    ServiceLog::setSink([&](const std::string& line) { lines.push_back(line); });
    // This source gives no usable kernels, so no item can be built for either device.
    MetalDeviceCache cache(twoDevices([] { return platform::gpu::KernelSource{"QuorinPro.cl", "", nullptr}; }));
    EXPECT_EQ(cache.itemCount(), 0u);
    EXPECT_EQ(cache.commandQueueWithRegistryID(7, kMetalPixelFormat_RGBA16Float), nullptr);
    EXPECT_EQ(cache.pipelineStateWithRegistryID(7, kMetalPixelFormat_BGRA8Unorm), nullptr);
    // Stops the test here if nothing was logged, since front() on an empty vector is undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Quorin Pro shader unavailable: (null)");
}

TEST(MetalDeviceCacheShared, HoldsTheCpuDeviceOfTheMachine)
{
    MetalDeviceCache& cache = MetalDeviceCache::deviceCache();
    EXPECT_EQ(&cache, &MetalDeviceCache::deviceCache());
    EXPECT_EQ(cache.deviceWithRegistryID(kFxDevice_CPU), platform::gpu::cpuDevice());
    // One item per device is the starting state. A request for a further format on this shared
    // cache would raise the count for the rest of the process, which is why the tests above build
    // caches of their own.
    EXPECT_EQ(cache.itemCount(), MetalDeviceCache::systemDevices().size());
}

// Runs the TEST_P cases once per backend; the plain tests in this file are not repeated.
INSTANTIATE_TEST_SUITE_P(Backends, MetalDeviceCacheTest, testing_support::allBackends(), testing_support::backendName);

} // namespace
