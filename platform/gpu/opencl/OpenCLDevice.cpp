// Runs compute kernels through OpenCL: source text is built into a program, a kernel from it
// becomes a pipeline, and an encoder records dispatches that a command buffer later replays
// through runDispatch. Kernels go to an in-order queue made by the device, while host reads,
// writes, maps and the first zero fill go to one transfer queue in the shared Context. The two
// queues are not ordered against each other, so a buffer is unmapped and its fill awaited before a
// kernel gets it, and host code must wait for the command buffer before it reads results.
#define CL_TARGET_OPENCL_VERSION 120
#include "platform/gpu/opencl/OpenCLDevice.hpp"

#include <mutex>
#include <vector>

#include <CL/cl.h>

#include "platform/gpu/CommandRecording.hpp"
#include "platform/gpu/cpu/KernelEntry.hpp"

namespace platform::gpu {

// Settles for a non-GPU OpenCL device when no GPU can be opened; opencl::gpuDevice gives nullptr
// in that case.
std::shared_ptr<Device> openclDevice() { return opencl::anyDevice(); }

namespace opencl {
namespace {

// The text reads like "clFinish failed (OpenCL error -5)", so what has to end in the name of the
// call; some callers put the argument number or kernel name before it.
std::string clError(const char* what, cl_int code)
{
    return std::string(what) + " failed (OpenCL error " + std::to_string(code) + ")";
}

// The handles are filled in one by one by makeDevice, which may give up halfway, so each may still
// be null when the destructor runs.
struct Context {
    cl_device_id device = nullptr;
    cl_context context = nullptr;
    cl_command_queue transfers = nullptr; // for buffer reads, writes and maps
    // In bytes, although OpenCL reports it in bits; makeDevice overwrites this default.
    // Regions::bind divides by it, so it must not be 0.
    cl_uint baseAlignBytes = 128;
    std::string name;
    // Serialises use of the transfers queue. Where a buffer's own m_mutex is needed too, that one
    // is taken first; the opposite order could deadlock. Blocking reads and writes hold it until
    // the data has moved, so they hold up the transfers of other buffers.
    std::mutex transferMutex;

    Context() = default;
    // A copy would release the same OpenCL handles a second time.
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    // Buffers, pipelines and queues hold the context, so this runs after the last of them.
    ~Context()
    {
        if (transfers)
            clReleaseCommandQueue(transfers);
        if (context)
            clReleaseContext(context);
    }
};

// Owns one cl_mem and tracks two pieces of state about it: whether the host has it mapped and
// whether its first fill may still be running. Both are mutable, since even a const read or a
// dispatch has to settle them first.
class ClBuffer final : public Buffer {
public:
    ClBuffer(std::shared_ptr<Context> context, cl_mem mem, size_t length, StorageMode storage)
        : m_context(std::move(context)), m_mem(mem), m_length(length), m_storage(storage)
    {
    }
    ~ClBuffer() override
    {
        // The mapping must end while the memory object is still held, so this comes before the
        // release below.
        unmap();
        if (m_zeroing)
            clReleaseEvent(m_zeroing);
        clReleaseMemObject(m_mem);
    }
    ClBuffer(const ClBuffer&) = delete;
    ClBuffer& operator=(const ClBuffer&) = delete;

    // New buffers start zeroed on both backends. The fill runs while the caller goes on: transfers
    // come after it on their queue, kernels wait for it (readyForKernel). False when it cannot start.
    bool startZeroing()
    {
        // OpenCL copies the pattern during the enqueue, so a local is enough. A one-byte pattern
        // fits any length, since the filled size must be a multiple of the pattern size.
        const cl_uchar zero = 0;
        const std::lock_guard lock(m_mutex);
        const std::lock_guard transfer(m_context->transferMutex);
        if (clEnqueueFillBuffer(m_context->transfers, m_mem, &zero, 1, 0, m_length, 0, nullptr, &m_zeroing) !=
            CL_SUCCESS) {
            // Keeps the destructor and readyForKernel from using an event that was not made.
            m_zeroing = nullptr;
            return false;
        }
        // Hands the fill to the device now rather than leaving it in the queue until a later call
        // flushes it.
        clFlush(m_context->transfers);
        return true;
    }

    // A kernel is about to use the buffer: the mapped bytes go back to the device and the first fill
    // is done. Empty on success.
    std::string readyForKernel() const
    {
        // Has to come before the lock: unmap takes the same m_mutex, which is not recursive.
        unmap();
        const std::lock_guard lock(m_mutex);
        if (!m_zeroing)
            return {};
        // An error from the wait itself is kept as the result. After a successful wait the event's
        // own status replaces it: 0 is CL_COMPLETE, and a negative value is the error the fill
        // ended with.
        cl_int status = clWaitForEvents(1, &m_zeroing);
        if (status == CL_SUCCESS)
            clGetEventInfo(m_zeroing, CL_EVENT_COMMAND_EXECUTION_STATUS, sizeof status, &status, nullptr);
        // The fill is waited for once; later dispatches find no event and return at the check
        // above.
        clReleaseEvent(m_zeroing);
        m_zeroing = nullptr;
        return status >= 0 ? std::string() : clError("clEnqueueFillBuffer", status);
    }

    size_t length() const override { return m_length; }
    StorageMode storage() const override { return m_storage; }
    cl_mem mem() const { return m_mem; }

    // Maps the whole buffer on the first call and returns the same pointer until something unmaps
    // it. A read, a write or a dispatch that uses the buffer ends the mapping, so callers must ask
    // again afterwards instead of keeping the pointer. A failed map gives nullptr and is tried
    // again on the next call.
    void* contents() override
    {
        if (m_storage != StorageMode::shared)
            return nullptr;
        const std::lock_guard lock(m_mutex);
        if (!m_mapped) {
            const std::lock_guard transfer(m_context->transferMutex);
            cl_int status = CL_SUCCESS;
            // The blocking map also waits for earlier commands on this in-order queue, so the
            // first fill is visible through the pointer.
            m_mapped = clEnqueueMapBuffer(m_context->transfers, m_mem, CL_TRUE, CL_MAP_READ | CL_MAP_WRITE, 0, m_length,
                                          0, nullptr, nullptr, &status);
            if (status != CL_SUCCESS)
                m_mapped = nullptr;
        }
        return m_mapped;
    }

    // A kernel or a transfer is about to use the buffer: give the mapped bytes back to the device.
    // (Transfers need not wait for the first fill: they come after it on the same queue.)
    void unmap() const
    {
        const std::lock_guard lock(m_mutex);
        if (!m_mapped)
            return;
        const std::lock_guard transfer(m_context->transferMutex);
        clEnqueueUnmapMemObject(m_context->transfers, m_mem, m_mapped, 0, nullptr, nullptr);
        // Kernels run on another queue, which does not see the order of this one, so the unmap has
        // to be complete before returning.
        clFinish(m_context->transfers);
        m_mapped = nullptr;
    }

    bool write(size_t offset, const void* bytes, size_t length) override
    {
        // Written as a subtraction because offset + length could wrap around. With a 100-byte
        // buffer and offset 90, a length of 20 exceeds the 10 bytes left and is refused; offset
        // 100 with length 0 passes this check.
        if (offset > m_length || length > m_length - offset)
            return false;
        // unmap takes transferMutex itself, so it must finish before this function locks it.
        unmap();
        const std::lock_guard transfer(m_context->transferMutex);
        // CL_TRUE makes the write blocking, so the caller may reuse bytes as soon as this returns.
        return clEnqueueWriteBuffer(m_context->transfers, m_mem, CL_TRUE, offset, length, bytes, 0, nullptr, nullptr) ==
            CL_SUCCESS;
    }
    bool read(size_t offset, void* bytes, size_t length) const override
    {
        if (offset > m_length || length > m_length - offset)
            return false;
        // Whatever the host wrote through contents() must reach the device first, or the read
        // could return older bytes.
        unmap();
        const std::lock_guard transfer(m_context->transferMutex);
        // Waits for the transfer queue, not for kernels: a result is there to read only once the
        // command buffer that produces it has finished.
        return clEnqueueReadBuffer(m_context->transfers, m_mem, CL_TRUE, offset, length, bytes, 0, nullptr, nullptr) ==
            CL_SUCCESS;
    }

private:
    std::shared_ptr<Context> m_context;
    cl_mem m_mem;
    size_t m_length;
    StorageMode m_storage;
    // Guards m_mapped and m_zeroing.
    mutable std::mutex m_mutex;
    mutable void* m_mapped = nullptr;
    // Null once the fill has been waited for, or when it could not be started.
    mutable cl_event m_zeroing = nullptr;
};

// Takes over the caller's reference to the program. The library, its functions and their pipelines
// share this object, so the program stays until the last of them goes.
class ClProgram {
public:
    ClProgram(std::shared_ptr<Context> context, cl_program program) : m_context(std::move(context)), m_program(program)
    {
    }
    ~ClProgram() { clReleaseProgram(m_program); }
    cl_program program() const { return m_program; }
    const std::shared_ptr<Context>& context() const { return m_context; }

private:
    std::shared_ptr<Context> m_context;
    cl_program m_program;
};

// The parameters of a kernel as its C++ build records them: the OpenCL runtime does not tell them
// without extra build options, and clSetKernelArg takes any 8 bytes for a buffer handle.
const cpu::KernelEntry* cpuEntry(const cpu::KernelSet* set, std::string_view name)
{
    // A null set ends the loop at once, so kernels without a recorded C++ build simply get no
    // entry.
    for (size_t i = 0; set && i < set->count; ++i)
        if (name == set->entries[i].name)
            return &set->entries[i];
    return nullptr;
}

class ClFunction final : public Function {
public:
    ClFunction(std::shared_ptr<ClProgram> program, std::string name, const cpu::KernelEntry* entry)
        : m_program(std::move(program)), m_name(std::move(name)), m_entry(entry)
    {
    }
    const std::string& name() const override { return m_name; }
    const std::shared_ptr<ClProgram>& program() const { return m_program; }
    const cpu::KernelEntry* entry() const { return m_entry; }

private:
    std::shared_ptr<ClProgram> m_program;
    std::string m_name;
    // Borrowed, so the kernel set must outlive the function and the pipelines made from it. Null
    // when no parameters were recorded; dispatches then skip checkBindings.
    const cpu::KernelEntry* m_entry;
};

class ClLibrary final : public Library {
public:
    ClLibrary(std::shared_ptr<ClProgram> program, std::vector<std::string> names, const cpu::KernelSet* cpuKernels)
        : m_program(std::move(program)), m_names(std::move(names)), m_cpuKernels(cpuKernels)
    {
    }
    std::shared_ptr<Function> makeFunction(std::string_view name) const override
    {
        // Only names the built program reported are accepted, so an unknown name gives nullptr
        // here rather than an error later at pipeline creation.
        for (const std::string& known : m_names)
            if (known == name)
                return std::make_shared<ClFunction>(m_program, known, cpuEntry(m_cpuKernels, known));
        return nullptr;
    }
    std::vector<std::string> functionNames() const override { return m_names; }

private:
    std::shared_ptr<ClProgram> m_program;
    std::vector<std::string> m_names;
    const cpu::KernelSet* m_cpuKernels;
};

// Kernel objects hold argument state, so a dispatch takes one of its pipeline's to itself and gives
// it back once enqueued (the runtime captures the arguments at the enqueue): dispatches from several
// threads never share one, and a kernel is made only when every one is in use.
class ClPipeline final : public ComputePipelineState {
public:
    // Takes the kernel the pipeline was made from as its first.
    ClPipeline(const ClFunction& function, cl_kernel kernel, size_t maxThreads, size_t width)
        : m_program(function.program()), m_name(function.name()), m_entry(function.entry()), m_maxThreads(maxThreads),
          m_width(width), m_idle{kernel}
    {
        // runDispatch sets exactly this many arguments, taken in index order from the front of the
        // binding table.
        clGetKernelInfo(kernel, CL_KERNEL_NUM_ARGS, sizeof m_parameterCount, &m_parameterCount, nullptr);
    }
    ~ClPipeline() override
    {
        // Releases just the kernels that are back in the list, which is why runDispatch returns
        // its kernel on failure too.
        for (cl_kernel kernel : m_idle)
            clReleaseKernel(kernel);
    }
    ClPipeline(const ClPipeline&) = delete;
    ClPipeline& operator=(const ClPipeline&) = delete;

    const std::string& functionName() const override { return m_name; }
    size_t maxTotalThreadsPerThreadgroup() const override { return m_maxThreads; }
    size_t threadExecutionWidth() const override { return m_width; }
    const cpu::KernelEntry* entry() const { return m_entry; }
    cl_uint parameterCount() const { return m_parameterCount; }

    // nullptr and the error set when the runtime cannot make one.
    cl_kernel takeKernel(std::string& error) const
    {
        {
            // The lock ends with this block, so a slow clCreateKernel below does not hold up
            // threads that could take an idle kernel.
            const std::lock_guard lock(m_mutex);
            if (!m_idle.empty()) {
                cl_kernel kernel = m_idle.back();
                m_idle.pop_back();
                return kernel;
            }
        }
        cl_int status = CL_SUCCESS;
        cl_kernel kernel = clCreateKernel(m_program->program(), m_name.c_str(), &status);
        if (status != CL_SUCCESS) {
            error = clError("clCreateKernel", status);
            return nullptr;
        }
        return kernel;
    }
    void giveBack(cl_kernel kernel) const
    {
        const std::lock_guard lock(m_mutex);
        // The list is not trimmed: it grows to the largest number of kernels that were in use at
        // once.
        m_idle.push_back(kernel);
    }

private:
    std::shared_ptr<ClProgram> m_program;
    std::string m_name;
    const cpu::KernelEntry* m_entry;
    size_t m_maxThreads;
    size_t m_width;
    cl_uint m_parameterCount = 0;
    mutable std::mutex m_mutex;
    mutable std::vector<cl_kernel> m_idle;
};

// Device buffers for the regions bound at offsets below the device's alignment, kept by a command
// buffer for all its dispatches: its queue runs in order, so the copy into one for a dispatch comes
// after the previous dispatch's kernel and copy back.
class Scratch {
public:
    Scratch() = default;
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    ~Scratch() { clear(); }

    // The index-th buffer of a dispatch, at least size bytes; nullptr and the error set on failure.
    cl_mem take(cl_context context, size_t index, size_t size, std::string& error)
    {
        // Slots belong to positions within a dispatch, not to bindings: the first misaligned
        // region of each dispatch uses slot 0, the second slot 1.
        if (index >= m_buffers.size())
            m_buffers.resize(index + 1);
        Entry& entry = m_buffers[index];
        // A larger buffer is reused as it is. After a request for 1000 bytes, one for 600 gets the
        // same buffer, while one for 4000 replaces it.
        if (entry.mem && entry.size >= size)
            return entry.mem;
        if (entry.mem)
            clReleaseMemObject(entry.mem); // the runtime keeps it until the commands using it have run
        // Emptied before the new buffer is made, so a failed creation does not leave a released
        // handle for clear to release again.
        entry = {};
        cl_int status = CL_SUCCESS;
        cl_mem mem = clCreateBuffer(context, CL_MEM_READ_WRITE, size, nullptr, &status);
        if (status != CL_SUCCESS) {
            error = clError("clCreateBuffer", status);
            return nullptr;
        }
        entry = {mem, size};
        return mem;
    }
    void clear()
    {
        for (const Entry& entry : m_buffers)
            if (entry.mem)
                clReleaseMemObject(entry.mem);
        // Both finish and the destructor call this; emptying the list keeps the second call from
        // releasing the handles twice.
        m_buffers.clear();
    }

private:
    struct Entry {
        cl_mem mem = nullptr;
        size_t size = 0;
    };
    std::vector<Entry> m_buffers;
};

class ClCommandBuffer final : public RecordingCommandBuffer, public std::enable_shared_from_this<ClCommandBuffer> {
public:
    // The buffer keeps its queue alive: a caller may let the queue go before the buffer has run.
    ClCommandBuffer(std::shared_ptr<Context> context, cl_command_queue queue)
        : m_context(std::move(context)), m_queue(queue)
    {
        // Paired with the release in the destructor; the ClQueue holds a reference of its own.
        clRetainCommandQueue(m_queue);
    }
    ~ClCommandBuffer() override { clReleaseCommandQueue(m_queue); }
    std::shared_ptr<ComputeCommandEncoder> makeComputeCommandEncoder() override;
    cl_command_queue queue() const { return m_queue; }
    const std::shared_ptr<Context>& context() const { return m_context; }
    // Only the commands use it, one after the other, on the thread that commits.
    Scratch& scratch() { return m_scratch; }

protected:
    std::string finish() override
    {
        // Waits for everything on the queue, including commands of other command buffers made from
        // the same ClQueue.
        const cl_int status = clFinish(m_queue);
        // Done whether or not the wait succeeded, so the scratch memory does not outlast the run.
        m_scratch.clear();
        return status == CL_SUCCESS ? std::string() : clError("clFinish", status);
    }

private:
    std::shared_ptr<Context> m_context;
    cl_command_queue m_queue;
    Scratch m_scratch;
};

// The memory a buffer bound at an offset gives the kernel: a sub-buffer where the offset meets the
// device's base-address alignment, else a copy of the region on the device (copied back after the
// kernel unless the kernel only reads it), since the engine binds at multiples of 256 bytes and
// some GPUs align sub-buffers to 512. The copies go to the command buffer's scratch buffers.
class Regions {
public:
    Regions() = default;
    Regions(const Regions&) = delete;
    Regions& operator=(const Regions&) = delete;
    ~Regions()
    {
        for (cl_mem mem : m_made)
            clReleaseMemObject(mem);
    }

    // nullptr and the error set when the device cannot give the region.
    cl_mem bind(ClCommandBuffer& buffer, cl_mem whole, size_t offset, size_t size, bool readOnly, std::string& error)
    {
        // No new reference is taken, so the buffer is not listed in m_made and the destructor
        // leaves it alone.
        if (offset == 0)
            return whole;
        cl_int status = CL_SUCCESS;
        // An offset of 256 passes with an alignment of 128 bytes, since 256 % 128 is 0. With an
        // alignment of 512 the remainder is 256, and the region goes through a scratch copy
        // instead.
        if (offset % buffer.context()->baseAlignBytes == 0) {
            const cl_buffer_region region{offset, size};
            return keep(clCreateSubBuffer(whole, CL_MEM_READ_WRITE, CL_BUFFER_CREATE_TYPE_REGION, &region, &status),
                        status, "clCreateSubBuffer", error);
        }
        cl_mem copy = buffer.scratch().take(buffer.context()->context, m_scratchUsed, size, error);
        if (!copy)
            return nullptr;
        // Moves on to the next slot, so a second copied region of the same dispatch does not
        // overwrite this one.
        ++m_scratchUsed;
        // Does not block: it sits in the same in-order queue ahead of the kernel, which therefore
        // sees the copied bytes.
        status = clEnqueueCopyBuffer(buffer.queue(), whole, copy, offset, 0, size, 0, nullptr, nullptr);
        if (status != CL_SUCCESS) {
            error = clError("clEnqueueCopyBuffer", status);
            return nullptr;
        }
        // What the kernel writes lands in the copy, so the region is noted here for copyBack.
        if (!readOnly)
            m_copyBacks.push_back({copy, whole, offset, size});
        return copy;
    }

    // Enqueues the copies back after the kernel; empty on success.
    std::string copyBack(ClCommandBuffer& buffer) const
    {
        for (const CopyBack& c : m_copyBacks) {
            const cl_int status =
                clEnqueueCopyBuffer(buffer.queue(), c.copy, c.whole, 0, c.offset, c.size, 0, nullptr, nullptr);
            if (status != CL_SUCCESS)
                return clError("clEnqueueCopyBuffer", status);
        }
        return {};
    }

private:
    struct CopyBack {
        cl_mem copy;
        cl_mem whole;
        size_t offset;
        size_t size;
    };

    cl_mem keep(cl_mem mem, cl_int status, const char* what, std::string& error)
    {
        if (status != CL_SUCCESS) {
            error = clError(what, status);
            return nullptr;
        }
        m_made.push_back(mem);
        return mem;
    }

    std::vector<cl_mem> m_made;
    std::vector<CopyBack> m_copyBacks;
    size_t m_scratchUsed = 0;
};

// The queue runs in order, so a dispatch does not wait for its kernel: the command buffer waits once
// for all of them (finish), and the runtime keeps the region buffers released here alive until the
// commands that use them have run.
std::string runDispatch(ClCommandBuffer& buffer, const ClPipeline& pipeline, const BindingTable& bindings, Size3 grid)
{
    // Done before a kernel is taken, so this early return has nothing to give back. Without an
    // entry, the checks in the loop below and clSetKernelArg are what remains.
    if (pipeline.entry()) {
        std::string problem = checkBindings(*pipeline.entry(), bindings, "OpenCL", [](const Buffer* b) {
            return dynamic_cast<const ClBuffer*>(b) != nullptr;
        });
        if (!problem.empty())
            return pipeline.functionName() + ": " + problem;
    }
    std::string error;
    // From here on every path has to reach giveBack, so the loop stores an error and stops instead
    // of returning.
    cl_kernel kernel = pipeline.takeKernel(error);
    if (!kernel)
        return error;
    // An encoder keeps its bindings across dispatches; a kernel takes only its own parameters, and
    // every one of them is set again here, so nothing of the kernel's last dispatch stays.
    const cl_uint parameterCount = pipeline.parameterCount();
    cl_int status = CL_SUCCESS;
    Regions regions;
    for (size_t i = 0; i < parameterCount && error.empty(); ++i) {
        if (i >= bindings.bindings.size()) {
            error = "argument " + std::to_string(i) + " is not set";
            break;
        }
        const auto& b = bindings.bindings[i];
        const auto index = cl_uint(i);
        if (b.kind == BindingTable::Binding::Kind::none) {
            error = "argument " + std::to_string(i) + " is not set";
        } else if (b.kind == BindingTable::Binding::Kind::bytes) {
            // OpenCL copies the value during the call and compares its size with the parameter's,
            // so a mismatched size comes back as an error.
            status = clSetKernelArg(kernel, index, b.bytes.size(), b.bytes.data());
            if (status != CL_SUCCESS)
                error = clError(("argument " + std::to_string(i) + ": clSetKernelArg").c_str(), status);
        } else {
            const auto* clBuffer = dynamic_cast<const ClBuffer*>(b.buffer.get());
            if (!clBuffer) {
                error = "argument " + std::to_string(i) + " needs a buffer of the OpenCL device";
                break;
            }
            // Done when the dispatch runs, not when it is recorded, because the host may have
            // mapped the buffer again in between.
            if (error = clBuffer->readyForKernel(); !error.empty())
                break;
            // A buffer of 1024 bytes bound at 1024 would leave a region of 0 bytes, and a larger
            // offset would make the subtraction below wrap around.
            if (b.offset >= clBuffer->length()) {
                error = "argument " + std::to_string(i) + " is bound at or past the end of its buffer";
                break;
            }
            // Without recorded parameters the kernel is assumed to write, so a copied region is
            // copied back.
            const bool readOnly = pipeline.entry() && pipeline.entry()->params[i].pointeeConst;
            cl_mem mem =
                regions.bind(buffer, clBuffer->mem(), b.offset, clBuffer->length() - b.offset, readOnly, error);
            if (!mem)
                break;
            status = clSetKernelArg(kernel, index, sizeof(cl_mem), &mem);
            if (status != CL_SUCCESS)
                error = clError(("argument " + std::to_string(i) + ": clSetKernelArg").c_str(), status);
        }
    }
    // An empty grid counts as success: its arguments are still checked and set, but no kernel is
    // enqueued.
    if (error.empty() && grid.width > 0 && grid.height > 0 && grid.depth > 0) {
        const size_t global[3] = {grid.width, grid.height, grid.depth};
        // Trailing dimensions of 1 are dropped: 64x32x1 runs as 2 dimensions and 64x1x1 as 1. A
        // grid of 64x1x4 keeps all 3, as its depth is above 1.
        const cl_uint dims = grid.depth > 1 ? 3 : (grid.height > 1 ? 2 : 1);
        // The null local size leaves the work-group size to the runtime.
        status = clEnqueueNDRangeKernel(buffer.queue(), kernel, dims, nullptr, global, nullptr, 0, nullptr, nullptr);
        if (status != CL_SUCCESS)
            error = clError(("kernel " + pipeline.functionName() + ": clEnqueueNDRangeKernel").c_str(), status);
        else
            error = regions.copyBack(buffer);
    }
    pipeline.giveBack(kernel);
    return error;
}

class ClEncoder final : public RecordingEncoder<ClPipeline, ClCommandBuffer> {
public:
    explicit ClEncoder(std::shared_ptr<ClCommandBuffer> buffer) : RecordingEncoder(std::move(buffer), "OpenCL") { }

    // Only records: the pipeline, the bindings and the grid are captured by value, so what is set
    // on the encoder afterwards does not change this dispatch.
    void dispatchThreads(Size3 grid, Size3) override
    {
        if (!readyToDispatch())
            return;
        // The command buffer stores this function, so a shared pointer to the buffer inside it
        // would form a cycle and neither would be freed.
        std::weak_ptr<ClCommandBuffer> weak = m_buffer;
        m_buffer->record([weak, pipeline = m_pipeline, bindings = m_bindings, grid]() -> std::string {
            const auto buffer = weak.lock();
            return buffer ? runDispatch(*buffer, *pipeline, bindings, grid)
                          : std::string("The command buffer is gone.");
        });
    }
};

std::shared_ptr<ComputeCommandEncoder> ClCommandBuffer::makeComputeCommandEncoder()
{
    // One encoder at a time, and none once the buffer has left notEnqueued; the caller gets
    // nullptr.
    if (encoderOpen() || status() != Status::notEnqueued)
        return nullptr;
    setEncoderOpen(true);
    // Needs the buffer to be owned by a shared_ptr, which ClQueue::makeCommandBuffer sees to.
    return std::make_shared<ClEncoder>(shared_from_this());
}

class ClQueue final : public CommandQueue {
public:
    ClQueue(std::shared_ptr<Context> context, cl_command_queue queue)
        : m_context(std::move(context)), m_queue(queue) { }
    ~ClQueue() override { clReleaseCommandQueue(m_queue); }
    std::shared_ptr<CommandBuffer> makeCommandBuffer() override
    {
        return std::make_shared<ClCommandBuffer>(m_context, m_queue);
    }

private:
    std::shared_ptr<Context> m_context;
    cl_command_queue m_queue;
};

std::string deviceString(cl_device_id device, cl_device_info what)
{
    // Asks for the size first, then for the text. The size counts the terminator, which is
    // stripped below; if the first query fails it stays 0 and the result is empty.
    size_t size = 0;
    clGetDeviceInfo(device, what, 0, nullptr, &size);
    std::string text(size, '\0');
    clGetDeviceInfo(device, what, size, text.data(), nullptr);
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    return text;
}

class ClDevice final : public Device {
public:
    explicit ClDevice(std::shared_ptr<Context> context) : m_context(std::move(context)) { }

    Backend backend() const override { return Backend::opencl; }
    std::string name() const override { return m_context->name; }

    std::shared_ptr<CommandQueue> makeCommandQueue() override
    {
        cl_int status = CL_SUCCESS;
        // Properties of 0 give an in-order queue. Reusing scratch buffers and the sequence of
        // copy, kernel and copy back depend on that, so out-of-order execution must not be
        // switched on here.
        cl_command_queue queue = clCreateCommandQueue(m_context->context, m_context->device, 0, &status);
        return status == CL_SUCCESS ? std::make_shared<ClQueue>(m_context, queue) : nullptr;
    }

    std::shared_ptr<Buffer> makeBuffer(size_t length, StorageMode storage) override
    {
        // OpenCL does not allow buffers of size 0.
        if (length == 0)
            return nullptr;
        cl_int status = CL_SUCCESS;
        // Asks for host-accessible memory for shared buffers, the ones contents() maps.
        const cl_mem_flags flags = CL_MEM_READ_WRITE | (storage == StorageMode::shared ? CL_MEM_ALLOC_HOST_PTR : 0);
        cl_mem mem = clCreateBuffer(m_context->context, flags, length, nullptr, &status);
        if (status != CL_SUCCESS)
            return nullptr;
        // The object owns mem from here, so it is released with it if the fill cannot start.
        auto buffer = std::make_shared<ClBuffer>(m_context, mem, length, storage);
        return buffer->startZeroing() ? buffer : nullptr;
    }

    std::shared_ptr<Library> makeLibrary(const KernelSource& source, std::string& error) override
    {
        const std::string text = std::string(prelude()) + "#line 1 \"" + source.name + "\"\n" + source.text;
        const char* strings[] = {text.c_str()};
        cl_int status = CL_SUCCESS;
        cl_program program = clCreateProgramWithSource(m_context->context, 1, strings, nullptr, &status);
        if (status != CL_SUCCESS) {
            error = clError("clCreateProgramWithSource", status);
            return nullptr;
        }
        // With no callback the build is synchronous, so the log and kernel names can be queried
        // right after it.
        status = clBuildProgram(program, 1, &m_context->device, "-cl-std=CL1.2", nullptr, nullptr);
        if (status != CL_SUCCESS) {
            size_t size = 0;
            clGetProgramBuildInfo(program, m_context->device, CL_PROGRAM_BUILD_LOG, 0, nullptr, &size);
            std::string log(size, '\0');
            clGetProgramBuildInfo(program, m_context->device, CL_PROGRAM_BUILD_LOG, size, log.data(), nullptr);
            while (!log.empty() && (log.back() == '\0' || log.back() == '\n'))
                log.pop_back();
            error = log.empty() ? clError("clBuildProgram", status) : log;
            // No ClProgram owns the program yet, so it is released by hand.
            clReleaseProgram(program);
            return nullptr;
        }
        size_t size = 0;
        clGetProgramInfo(program, CL_PROGRAM_KERNEL_NAMES, 0, nullptr, &size);
        std::string names(size, '\0');
        clGetProgramInfo(program, CL_PROGRAM_KERNEL_NAMES, size, names.data(), nullptr);
        std::vector<std::string> list;
        std::string current;
        // The names come as one string separated by semicolons: "add;scale" and its terminator
        // give "add" and "scale". Empty pieces are dropped.
        for (const char c : names) {
            if (c == ';' || c == '\0') {
                if (!current.empty())
                    list.push_back(current);
                current.clear();
            } else {
                current += c;
            }
        }
        if (!current.empty())
            list.push_back(current);
        return std::make_shared<ClLibrary>(std::make_shared<ClProgram>(m_context, program), std::move(list),
                                           source.cpuKernels);
    }

    std::shared_ptr<ComputePipelineState> makeComputePipelineState(const Function& function,
                                                                   std::string& error) override
    {
        const auto* clFunction = dynamic_cast<const ClFunction*>(&function);
        if (!clFunction) {
            error = function.name() + ": the function does not belong to the OpenCL device";
            return nullptr;
        }
        cl_int status = CL_SUCCESS;
        // Making a kernel here reports a bad function at pipeline creation, and the pipeline keeps
        // it for its first dispatch.
        cl_kernel kernel = clCreateKernel(clFunction->program()->program(), function.name().c_str(), &status);
        if (status != CL_SUCCESS) {
            error = clError(("kernel " + function.name() + ": clCreateKernel").c_str(), status);
            return nullptr;
        }
        // Both stay 1 if the runtime does not answer the queries.
        size_t maxThreads = 1;
        size_t width = 1;
        clGetKernelWorkGroupInfo(kernel, m_context->device, CL_KERNEL_WORK_GROUP_SIZE, sizeof maxThreads, &maxThreads,
                                 nullptr);
        clGetKernelWorkGroupInfo(kernel, m_context->device, CL_KERNEL_PREFERRED_WORK_GROUP_SIZE_MULTIPLE, sizeof width,
                                 &width, nullptr);
        return std::make_shared<ClPipeline>(*clFunction, kernel, maxThreads, width);
    }

private:
    std::shared_ptr<Context> m_context;
};

std::shared_ptr<Device> makeDevice(cl_device_id id)
{
    // Made first so that its destructor releases whatever was created when a later step fails.
    auto context = std::make_shared<Context>();
    cl_int status = CL_SUCCESS;
    context->device = id;
    context->context = clCreateContext(nullptr, 1, &id, nullptr, nullptr, &status);
    if (status != CL_SUCCESS)
        return nullptr;
    context->transfers = clCreateCommandQueue(context->context, id, 0, &status);
    if (status != CL_SUCCESS)
        return nullptr;
    cl_uint alignBits = 1024;
    clGetDeviceInfo(id, CL_DEVICE_MEM_BASE_ADDR_ALIGN, sizeof alignBits, &alignBits, nullptr);
    // OpenCL gives the alignment in bits: 4096 becomes 512 bytes. Less than 8 bits is taken as 1
    // byte, which avoids a remainder by 0 in Regions::bind.
    context->baseAlignBytes = alignBits >= 8 ? alignBits / 8 : 1;
    context->name = deviceString(id, CL_DEVICE_NAME);
    return std::make_shared<ClDevice>(std::move(context));
}

// When a GPU was opened, both point to the same device and share its context.
struct Devices {
    std::shared_ptr<Device> gpu;
    std::shared_ptr<Device> any;
};

const Devices& devices()
{
    // A local static, so the search runs once, on first use, even when several threads ask
    // together. Devices that appear later are not noticed.
    static const Devices found = [] {
        Devices result;
        cl_uint platformCount = 0;
        if (clGetPlatformIDs(0, nullptr, &platformCount) != CL_SUCCESS || platformCount == 0)
            return result;
        std::vector<cl_platform_id> platforms(platformCount);
        clGetPlatformIDs(platformCount, platforms.data(), nullptr);
        cl_device_id firstGpu = nullptr;
        cl_device_id first = nullptr;
        for (cl_platform_id platform : platforms) {
            cl_uint count = 0;
            // A platform without devices reports an error rather than a count of 0; it is skipped
            // so that the others are still searched.
            if (clGetDeviceIDs(platform, CL_DEVICE_TYPE_ALL, 0, nullptr, &count) != CL_SUCCESS || count == 0)
                continue;
            std::vector<cl_device_id> ids(count);
            clGetDeviceIDs(platform, CL_DEVICE_TYPE_ALL, count, ids.data(), nullptr);
            for (cl_device_id id : ids) {
                cl_device_type type = 0;
                clGetDeviceInfo(id, CL_DEVICE_TYPE, sizeof type, &type, nullptr);
                if (!first)
                    first = id;
                // The type is a set of bits, so it is tested with a mask rather than compared.
                if (!firstGpu && (type & CL_DEVICE_TYPE_GPU))
                    firstGpu = id;
            }
        }
        if (firstGpu)
            result.gpu = makeDevice(firstGpu);
        // If the GPU was found but could not be opened, the first device listed is tried, whatever
        // its type.
        result.any = result.gpu ? result.gpu : (first ? makeDevice(first) : nullptr);
        return result;
    }();
    return found;
}

} // namespace

// shim.hpp defines the same names for the C++ build, so a name added here needs its counterpart
// there. kernel_assert drops its condition on the device, so a kernel must not rely on side
// effects inside it.
const char* prelude()
{
    return "#define make_float2(x, y) ((float2)((x), (y)))\n"
           "#define make_float3(x, y, z) ((float3)((x), (y), (z)))\n"
           "#define make_float4(x, y, z, w) ((float4)((x), (y), (z), (w)))\n"
           "#define splat2(s) ((float2)(s))\n"
           "#define splat3(s) ((float3)(s))\n"
           "#define splat4(s) ((float4)(s))\n"
           "#define kernel_assert(c) ((void)0)\n"
           "#define atomic_add_u32(p, v) atomic_add((p), (v))\n"
           "#define atomic_inc_u32(p) atomic_inc((p))\n";
}

std::shared_ptr<Device> gpuDevice() { return devices().gpu; }
std::shared_ptr<Device> anyDevice() { return devices().any; }

} // namespace opencl
} // namespace platform::gpu
