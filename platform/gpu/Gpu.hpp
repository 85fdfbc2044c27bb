#pragma once
// A compute layer shaped like the GPU interface the application is written against: devices,
// command queues, command buffers, compute encoders, buffers bound at byte offsets, textures, and
// pipelines made from functions of a library compiled from kernel source text.
//
// Two backends: OpenCL (any OpenCL 1.2 device) and the CPU device, which runs the same kernel source
// compiled into the program as C++ (see shim.hpp) over a thread pool.
//
// Binding: the index given to setBuffer/setBytes/setTexture is the kernel parameter's position.
// A texture is bound as its storage buffer (rows tightly packed, no padding); kernels learn its
// size from the dispatch or from a bytes argument. setBytes binds a by-value argument (a scalar or
// a struct of int, float and float4). A buffer's offset must lie inside it and be a multiple of
// the alignment of the kernel's element type; any such offset works on both backends. Bindings are
// checked against the kernel's parameters (count, buffer or value, value size; on OpenCL as far as
// the runtime tells, fully when the source comes with its CPU build); a mismatch fails
// the command buffer with a message. An encoder keeps its bindings across dispatches: each kernel
// takes the ones at its own parameter positions and ignores those beyond.
//
// Threading: devices (cpuDevice(), openclDevice(), and what they make: queues, buffers, libraries,
// pipelines) may be used from any thread at once; a pipeline serves concurrent dispatches. A command
// buffer and its encoder belong to the thread that fills and commits them. Buffer::read and write are
// safe from any thread but not while a committed command buffer that uses the buffer is running
// (nothing orders them). commit() does the work before it returns, on both backends: the CPU device
// runs the dispatches on the calling thread, which takes part in the oneTBB parallel loops of each;
// the OpenCL device enqueues them on the queue's cl_command_queue and waits for it (clFinish). The
// status is then completed or error and the completion handlers have run, on the committing thread.
// So waitUntilCompleted() returns at once on both; it exists for callers written against queues
// that run later, and code should still call it before reading results.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::gpu {

namespace cpu {
struct KernelSet;
}

enum class Backend { cpu, opencl };

enum class PixelFormat { rgba32Float, rgba16Float, rgba8Unorm, bgra8Unorm, r32Float, r16Float, r8Unorm, r32Uint };
size_t bytesPerPixel(PixelFormat format);

enum class StorageMode { shared, privateStorage };

struct Size3 {
    size_t width = 1;
    size_t height = 1;
    size_t depth = 1;
};

class Buffer {
public:
    virtual ~Buffer() = default;
    virtual size_t length() const = 0;
    virtual StorageMode storage() const = 0;
    // CPU-visible bytes of a shared buffer (nullptr for private storage). Valid until the buffer is
    // next used by a command buffer; call it again after that command buffer has completed.
    virtual void* contents() = 0;
    // Copies bytes in or out at a byte offset (any storage mode). False when out of range or the
    // device failed.
    virtual bool write(size_t offset, const void* bytes, size_t length) = 0;
    virtual bool read(size_t offset, void* bytes, size_t length) const = 0;
};

struct TextureDescriptor {
    enum class Type { texture2D, texture3D };
    Type type = Type::texture2D;
    PixelFormat format = PixelFormat::rgba32Float;
    size_t width = 1;
    size_t height = 1;
    size_t depth = 1;
    StorageMode storage = StorageMode::privateStorage;
    // False for a texture whose every texel is written before it is read: a device may leave its
    // first contents as they come instead of clearing them.
    bool zeroed = true;

    static TextureDescriptor texture2D(PixelFormat format, size_t width, size_t height,
                                       StorageMode storage = StorageMode::privateStorage);
    size_t bytesPerRow() const { return width * bytesPerPixel(format); }
    size_t byteLength() const { return bytesPerRow() * height * depth; }
};

class Texture {
public:
    Texture(TextureDescriptor descriptor, std::shared_ptr<Buffer> storage)
        : m_descriptor(descriptor), m_storage(std::move(storage))
    {
    }
    const TextureDescriptor& descriptor() const { return m_descriptor; }
    size_t width() const { return m_descriptor.width; }
    size_t height() const { return m_descriptor.height; }
    size_t depth() const { return m_descriptor.depth; }
    PixelFormat format() const { return m_descriptor.format; }
    const std::shared_ptr<Buffer>& storage() const { return m_storage; }

    // Replaces or reads the whole texture; rows of bytesPerRow bytes in the caller's memory.
    bool replace(const void* bytes, size_t bytesPerRow);
    bool getBytes(void* bytes, size_t bytesPerRow) const;

private:
    TextureDescriptor m_descriptor;
    std::shared_ptr<Buffer> m_storage;
};

class Function {
public:
    virtual ~Function() = default;
    virtual const std::string& name() const = 0;
};

class Library {
public:
    virtual ~Library() = default;
    // nullptr when the library has no kernel of that name.
    virtual std::shared_ptr<Function> makeFunction(std::string_view name) const = 0;
    virtual std::vector<std::string> functionNames() const = 0;
};

class ComputePipelineState {
public:
    virtual ~ComputePipelineState() = default;
    virtual const std::string& functionName() const = 0;
    virtual size_t maxTotalThreadsPerThreadgroup() const = 0;
    virtual size_t threadExecutionWidth() const = 0;
};

class ComputeCommandEncoder {
public:
    virtual ~ComputeCommandEncoder() = default;
    virtual void setComputePipelineState(std::shared_ptr<ComputePipelineState> pipeline) = 0;
    virtual void setBuffer(std::shared_ptr<Buffer> buffer, size_t offset, unsigned index) = 0;
    virtual void setBytes(const void* bytes, size_t length, unsigned index) = 0;
    virtual void setTexture(std::shared_ptr<Texture> texture, unsigned index) = 0;
    // Runs grid.width x grid.height x grid.depth work items; the group size is a hint.
    virtual void dispatchThreads(Size3 grid, Size3 threadsPerThreadgroup) = 0;
    virtual void endEncoding() = 0;

    template<class T> void setValue(const T& value, unsigned index) { setBytes(&value, sizeof value, index); }
};

class CommandBuffer {
public:
    enum class Status { notEnqueued, committed, completed, error };

    virtual ~CommandBuffer() = default;
    // nullptr when an encoder is still open or the buffer was committed.
    virtual std::shared_ptr<ComputeCommandEncoder> makeComputeCommandEncoder() = 0;
    virtual void addCompletedHandler(std::function<void(CommandBuffer&)> handler) = 0;
    virtual void commit() = 0;
    virtual void waitUntilCompleted() = 0;
    virtual Status status() const = 0;
    // What went wrong when status() is error.
    virtual std::string error() const = 0;
};

class CommandQueue {
public:
    virtual ~CommandQueue() = default;
    virtual std::shared_ptr<CommandBuffer> makeCommandBuffer() = 0;
};

// Kernel source for makeLibrary: the OpenCL device compiles text; the CPU device runs the C++ build
// of the same file (cpuKernels).
struct KernelSource {
    std::string name; // the file name build messages refer to, such as "QuorinPro.cl"
    std::string text;
    const cpu::KernelSet* cpuKernels = nullptr;
};

class Device {
public:
    virtual ~Device() = default;
    virtual Backend backend() const = 0;
    virtual std::string name() const = 0;
    virtual std::shared_ptr<CommandQueue> makeCommandQueue() = 0;
    // nullptr when the device cannot make it (including a length of 0).
    virtual std::shared_ptr<Buffer> makeBuffer(size_t length, StorageMode storage = StorageMode::shared) = 0;
    std::shared_ptr<Buffer> makeBuffer(const void* bytes, size_t length, StorageMode storage = StorageMode::shared);
    // A buffer whose first contents do not matter; a device that clears new buffers may skip it.
    virtual std::shared_ptr<Buffer> makeUnclearedBuffer(size_t length, StorageMode storage)
    {
        return makeBuffer(length, storage);
    }
    std::shared_ptr<Texture> makeTexture(const TextureDescriptor& descriptor);
    // nullptr and the compiler's messages in error on failure.
    virtual std::shared_ptr<Library> makeLibrary(const KernelSource& source, std::string& error) = 0;
    virtual std::shared_ptr<ComputePipelineState> makeComputePipelineState(const Function& function,
                                                                           std::string& error) = 0;
};

// The CPU device (always there).
std::shared_ptr<Device> cpuDevice();
// An OpenCL device, a GPU when there is one; nullptr when the machine has none.
std::shared_ptr<Device> openclDevice();
// The device the application uses: $QUORIN_GPU ("cpu" or "opencl") when set, else an OpenCL GPU when
// there is one, else the CPU device.
std::shared_ptr<Device> systemDefaultDevice();
std::shared_ptr<Device> device(Backend backend);

// For the start of a program, before it has threads. The OpenCL runtime (PoCL) sets
// HWLOC_PLUGINS_PATH at its first device enumeration, which runs on whatever thread renders first;
// adding a variable reallocates the environment under threads that read it. Set beforehand, the
// runtime's setenv replaces the value in place.
void prepareEnvironment();

} // namespace platform::gpu
