/*
 * Builds everything a render needs on one device in one go, or nothing at all: make creates the
 * queues, then both pipelines, and gives up at the first piece that fails. After that the item
 * changes only in its in-use flags. Borrowing marks the first free queue, and returning clears the
 * mark by comparing addresses. Both take the item's lock, so two renders cannot be given the same
 * queue at once.
 */
#include "plugin/MetalDeviceCacheItem.hpp"

#include <string>
#include <tuple>
#include <utility>

#include "plugin/ServiceLog.hpp"

namespace {

// The log's form of an error that may be absent.
std::string orNull(const std::string& error) { return error.empty() ? "(null)" : error; }

using Pipeline = std::shared_ptr<platform::gpu::ComputePipelineState>;

// Logs its own failure: a missing function is reported as "no kernel" with its name, a failed
// build with the device's error text.
Pipeline makePipeline(platform::gpu::Device& device, const platform::gpu::Library& library, const char* name)
{
    std::string error;
    const std::shared_ptr<platform::gpu::Function> function = library.makeFunction(name);
    Pipeline pipeline = function ? device.makeComputePipelineState(*function, error) : nullptr;
    if (!pipeline)
        ServiceLog::write("Error generating brightness pipeline state: " +
                          (function ? orNull(error) : std::string("no kernel ") + name));
    return pipeline;
}

// The render pipeline and the frame reduction's; neither without the other.
std::pair<Pipeline, Pipeline> makePipelines(platform::gpu::Device& device, const platform::gpu::KernelSource& source)
{
    std::string error;
    // Empty source skips the compile, so error stays empty and the log line below ends in
    // "(null)". A library that compiled but lacks the render kernel takes the same exit.
    const std::shared_ptr<platform::gpu::Library> library =
        source.text.empty() ? nullptr : device.makeLibrary(source, error);
    if (!library || !library->makeFunction(MetalDeviceCacheItem::kRenderFunction)) {
        ServiceLog::write("Quorin Pro shader unavailable: " + orNull(error));
        return {};
    }
    Pipeline render = makePipeline(device, *library, MetalDeviceCacheItem::kRenderFunction);
    // The scale pipeline is attempted only after the render one succeeded, so one broken kernel
    // source does not log two pipeline errors.
    Pipeline scale = render ? makePipeline(device, *library, MetalDeviceCacheItem::kScaleFunction) : nullptr;
    if (!scale)
        return {};
    return {std::move(render), std::move(scale)};
}

} // namespace

std::unique_ptr<MetalDeviceCacheItem> MetalDeviceCacheItem::make(const CacheDevice& device,
                                                                 MetalPixelFormat pixelFormat,
                                                                 const platform::gpu::KernelSource& source)
{
    if (!device.device)
        return nullptr;
    // The constructor is private, which rules out std::make_unique here.
    std::unique_ptr<MetalDeviceCacheItem> item(new MetalDeviceCacheItem);
    item->m_device = device;
    for (QueueEntry& entry : item->m_commandQueueCache) {
        entry.commandQueue = device.device->makeCommandQueue();
        if (!entry.commandQueue)
            return nullptr;
    }
    item->m_pixelFormat = pixelFormat;
    std::tie(item->m_pipelineState, item->m_scalePipelineState) = makePipelines(*device.device, source);
    // Testing one pipeline is enough, because makePipelines returns both or neither.
    if (!item->m_pipelineState)
        return nullptr;
    return item;
}

std::shared_ptr<platform::gpu::CommandQueue> MetalDeviceCacheItem::getNextFreeCommandQueue()
{
    const std::lock_guard guard(m_commandQueueCacheLock);
    for (QueueEntry& entry : m_commandQueueCache)
        if (!entry.inUse) {
            entry.inUse = true;
            return entry.commandQueue;
        }
    return nullptr;
}

// A queue that is not in this pool, or a null pointer, matches no entry and changes nothing, since
// make leaves no entry without a queue.
void MetalDeviceCacheItem::returnCommandQueue(const platform::gpu::CommandQueue* queue)
{
    const std::lock_guard guard(m_commandQueueCacheLock);
    for (QueueEntry& entry : m_commandQueueCache)
        if (entry.commandQueue.get() == queue)
            entry.inUse = false;
}

// Needs no lock: it reads only the queue pointers, not the flags that change.
bool MetalDeviceCacheItem::containsCommandQueue(const platform::gpu::CommandQueue* queue) const
{
    for (const QueueEntry& entry : m_commandQueueCache)
        if (entry.commandQueue.get() == queue)
            return true;
    return false;
}
