// The CPU device: buffers in host memory and kernels from the C++ build of the kernel source,
// dispatched over oneTBB, one task per band of rows.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <type_traits>

#include <tbb/blocked_range.h>
#include <tbb/task_arena.h>

#include "platform/gpu/CommandRecording.hpp"
#include "platform/gpu/Gpu.hpp"
#include "platform/gpu/cpu/BlockPool.hpp"
#include "platform/gpu/cpu/ByteChunks.hpp"
#include "platform/gpu/cpu/KernelSet.hpp"
#include "platform/threads/ParallelFor.hpp"

constinit thread_local clk::rt::WorkItem clk::rt::workItem
    __attribute__((tls_model("initial-exec"))) = {{0, 0, 0}, {1, 1, 1}, 1};

namespace platform::gpu {
namespace {

class CpuBuffer final : public Buffer {
public:
    // 64-byte alignment keeps float4 rows and SIMD loads aligned; new buffers start zeroed unless
    // their first contents do not matter.
    CpuBuffer(size_t length, StorageMode storage, bool zeroed = true)
        : m_bytes(cpu::BlockPool::shared().take(length, zeroed)), m_length(length), m_storage(storage)
    {
    }
    ~CpuBuffer() override { cpu::BlockPool::shared().give(m_bytes, m_length); }
    // The memory is owned by hand: a copy would free it twice.
    CpuBuffer(const CpuBuffer&) = delete;
    CpuBuffer& operator=(const CpuBuffer&) = delete;
    bool ok() const { return m_bytes != nullptr; }

    size_t length() const override { return m_length; }
    StorageMode storage() const override { return m_storage; }
    void* contents() override { return m_storage == StorageMode::shared ? m_bytes : nullptr; }
    unsigned char* bytes() { return m_bytes; }

    bool write(size_t offset, const void* bytes, size_t length) override
    {
        if (offset > m_length || length > m_length - offset)
            return false;
        cpu::inByteChunks(length, [&](size_t begin, size_t end) {
            std::memcpy(m_bytes + offset + begin, static_cast<const unsigned char*>(bytes) + begin, end - begin);
        });
        return true;
    }
    bool read(size_t offset, void* bytes, size_t length) const override
    {
        if (offset > m_length || length > m_length - offset)
            return false;
        cpu::inByteChunks(length, [&](size_t begin, size_t end) {
            std::memcpy(static_cast<unsigned char*>(bytes) + begin, m_bytes + offset + begin, end - begin);
        });
        return true;
    }

private:
    unsigned char* m_bytes = nullptr;
    size_t m_length;
    StorageMode m_storage;
};

static_assert(!std::is_copy_constructible_v<CpuBuffer> && !std::is_copy_assignable_v<CpuBuffer>);

class CpuFunction final : public Function {
public:
    explicit CpuFunction(const cpu::KernelEntry& entry) : m_entry(entry), m_name(entry.name) { }
    const std::string& name() const override { return m_name; }
    const cpu::KernelEntry& entry() const { return m_entry; }

private:
    const cpu::KernelEntry& m_entry;
    std::string m_name;
};

class CpuLibrary final : public Library {
public:
    explicit CpuLibrary(const cpu::KernelSet& set) : m_set(set) { }
    std::shared_ptr<Function> makeFunction(std::string_view name) const override
    {
        for (size_t i = 0; i < m_set.count; ++i)
            if (name == m_set.entries[i].name)
                return std::make_shared<CpuFunction>(m_set.entries[i]);
        return nullptr;
    }
    std::vector<std::string> functionNames() const override
    {
        std::vector<std::string> names;
        for (size_t i = 0; i < m_set.count; ++i)
            names.emplace_back(m_set.entries[i].name);
        return names;
    }

private:
    const cpu::KernelSet& m_set;
};

class CpuPipeline final : public ComputePipelineState {
public:
    explicit CpuPipeline(const CpuFunction& function) : m_entry(function.entry()), m_name(function.name()) { }
    const std::string& functionName() const override { return m_name; }
    size_t maxTotalThreadsPerThreadgroup() const override { return 1024; }
    size_t threadExecutionWidth() const override { return 1; }
    const cpu::KernelEntry& entry() const { return m_entry; }

private:
    const cpu::KernelEntry& m_entry;
    std::string m_name;
};

// Grids of fewer rows than this are cut into spans of work items instead, so that they still
// spread over the pool.
constexpr size_t kRowsForRowTasks = 64;
constexpr size_t kItemsPerTask = 4096;

// The fewest rows of a task. Left to split at will, the pool cuts a frame into bands of one or two
// rows, which balances best; but a neighbourhood pass reads its radius of rows above and below each
// band again (a noise reduction along columns read 40 rows for every one it wrote, a blur of
// radius 48 read 129 rows for 33), so its bands are half a thread's share: at a quarter the
// rereading cost more than the coarser balance does.
size_t rowsPerTask(const cpu::KernelEntry& entry, size_t rows)
{
    if (!entry.wideBands)
        return 1;
    const size_t threads = size_t(std::max(1, tbb::this_task_arena::max_concurrency()));
    return std::max<size_t>(1, rows / (2 * threads));
}

class CpuEncoder final : public RecordingEncoder<CpuPipeline, RecordingCommandBuffer> {
public:
    explicit CpuEncoder(std::shared_ptr<RecordingCommandBuffer> buffer) : RecordingEncoder(std::move(buffer), "CPU") { }

    void dispatchThreads(Size3 grid, Size3) override
    {
        if (!readyToDispatch())
            return;
        const std::string problem = checkBindings(m_pipeline->entry(), m_bindings, "CPU", [](const Buffer* buffer) {
            return dynamic_cast<const CpuBuffer*>(buffer) != nullptr;
        });
        if (!problem.empty()) {
            m_buffer->fail(m_pipeline->functionName() + ": " + problem);
            return;
        }
        // The command owns a copy of the bindings: later bindings of this encoder, or its end, do not
        // change what this dispatch sees.
        m_buffer->record([pipeline = m_pipeline, bindings = m_bindings, grid]() -> std::string {
            const size_t rows = grid.height * grid.depth;
            if (grid.width == 0 || rows == 0)
                return {};
            const std::vector<cpu::Arg> args = arguments(pipeline->entry(), bindings);
            const cpu::KernelEntry& entry = pipeline->entry();
            if (rows >= kRowsForRowTasks) {
                platform::threads::parallelFor(
                    tbb::blocked_range<size_t>(0, rows, rowsPerTask(entry, rows)),
                    [&](const tbb::blocked_range<size_t>& r) { entry.run(args.data(), grid, r.begin(), r.end()); });
            } else {
                platform::threads::parallelFor(tbb::blocked_range<size_t>(0, grid.width * rows, kItemsPerTask),
                                  [&](const tbb::blocked_range<size_t>& r) {
                                      entry.runItems(args.data(), grid, r.begin(), r.end());
                                  });
            }
            return {};
        });
    }

private:
    // The argument slots of checked bindings.
    static std::vector<cpu::Arg> arguments(const cpu::KernelEntry& entry, const BindingTable& table)
    {
        std::vector<cpu::Arg> args(entry.paramCount);
        for (size_t i = 0; i < entry.paramCount; ++i) {
            const auto& b = table.bindings[i];
            if (entry.params[i].isPointer) {
                auto* buffer = static_cast<CpuBuffer*>(b.buffer.get());
                args[i] = cpu::Arg{buffer->bytes() + b.offset, buffer->length() - b.offset, true};
            } else {
                args[i] = cpu::Arg{b.bytes.data(), b.bytes.size(), false};
            }
        }
        return args;
    }
};

class CpuCommandBuffer final : public RecordingCommandBuffer, public std::enable_shared_from_this<CpuCommandBuffer> {
public:
    std::shared_ptr<ComputeCommandEncoder> makeComputeCommandEncoder() override
    {
        if (encoderOpen() || status() != Status::notEnqueued)
            return nullptr;
        setEncoderOpen(true);
        return std::make_shared<CpuEncoder>(shared_from_this());
    }
};

class CpuQueue final : public CommandQueue {
public:
    std::shared_ptr<CommandBuffer> makeCommandBuffer() override { return std::make_shared<CpuCommandBuffer>(); }
};

class CpuDevice final : public Device {
public:
    Backend backend() const override { return Backend::cpu; }
    std::string name() const override { return "CPU"; }
    std::shared_ptr<CommandQueue> makeCommandQueue() override { return std::make_shared<CpuQueue>(); }
    std::shared_ptr<Buffer> makeBuffer(size_t length, StorageMode storage) override
    {
        return made(length, storage, true);
    }
    // A frame-sized intermediate texture is zeroed only to be overwritten by its first pass.
    std::shared_ptr<Buffer> makeUnclearedBuffer(size_t length, StorageMode storage) override
    {
        return made(length, storage, false);
    }
    std::shared_ptr<Library> makeLibrary(const KernelSource& source, std::string& error) override
    {
        if (!source.cpuKernels) {
            error = source.name + ": no CPU build of this kernel source";
            return nullptr;
        }
        return std::make_shared<CpuLibrary>(*source.cpuKernels);
    }
    std::shared_ptr<ComputePipelineState> makeComputePipelineState(const Function& function,
                                                                   std::string& error) override
    {
        const auto* cpuFunction = dynamic_cast<const CpuFunction*>(&function);
        if (!cpuFunction) {
            error = function.name() + ": the function does not belong to the CPU device";
            return nullptr;
        }
        return std::make_shared<CpuPipeline>(*cpuFunction);
    }

private:
    static std::shared_ptr<Buffer> made(size_t length, StorageMode storage, bool zeroed)
    {
        if (length == 0)
            return nullptr;
        auto buffer = std::make_shared<CpuBuffer>(length, storage, zeroed);
        return buffer->ok() ? buffer : nullptr;
    }
};

} // namespace

std::shared_ptr<Device> cpuDevice()
{
    static const std::shared_ptr<Device> device = std::make_shared<CpuDevice>();
    return device;
}

} // namespace platform::gpu
