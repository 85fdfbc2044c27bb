/*
 * Builds textures on top of plain buffers and chooses the device a caller works with. A texture
 * owns no pixel memory of its own: makeTexture validates the descriptor and allocates a storage
 * buffer, and replace and getBytes copy between the row length of that buffer and the caller's.
 * Failures come back as false or nullptr, not as exceptions. The choice of device honours the
 * environment first, then prefers an OpenCL GPU, and ends at the CPU.
 */
#include "platform/gpu/Gpu.hpp"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/gpu/opencl/OpenCLDevice.hpp"

namespace platform::gpu {

size_t bytesPerPixel(PixelFormat format)
{
    // Without a default case, compilers that check switches over enums can point out a format that
    // has no size here.
    switch (format) {
    case PixelFormat::rgba32Float: return 16;
    case PixelFormat::rgba16Float: return 8;
    case PixelFormat::rgba8Unorm:
    case PixelFormat::bgra8Unorm:
    case PixelFormat::r32Float:
    case PixelFormat::r32Uint: return 4;
    case PixelFormat::r16Float: return 2;
    case PixelFormat::r8Unorm: return 1;
    }
    return 4;
}

TextureDescriptor TextureDescriptor::texture2D(PixelFormat format, size_t width, size_t height, StorageMode storage)
{
    TextureDescriptor d;
    d.format = format;
    d.width = width;
    d.height = height;
    d.storage = storage;
    return d;
}

bool Texture::replace(const void* bytes, size_t bytesPerRow)
{
    const size_t row = m_descriptor.bytesPerRow();
    // The slices of a 3D texture follow one another, so height 4 and depth 3 make 12 rows.
    const size_t rows = m_descriptor.height * m_descriptor.depth;
    if (bytesPerRow < row)
        return false;
    if (bytesPerRow == row)
        return m_storage->write(0, bytes, row * rows);
    // With rows of 400 bytes and a caller's stride of 512, row 2 is taken from byte 1024 and
    // stored at byte 800. A failed write ends the copy but leaves the earlier rows replaced.
    for (size_t y = 0; y < rows; ++y)
        if (!m_storage->write(y * row, static_cast<const char*>(bytes) + y * bytesPerRow, row))
            return false;
    return true;
}

bool Texture::getBytes(void* bytes, size_t bytesPerRow) const
{
    const size_t row = m_descriptor.bytesPerRow();
    const size_t rows = m_descriptor.height * m_descriptor.depth;
    if (bytesPerRow < row)
        return false;
    if (bytesPerRow == row)
        return m_storage->read(0, bytes, row * rows);
    // The stride applies to the caller's memory only, and the bytes between the end of a row and
    // the next stride are left untouched.
    for (size_t y = 0; y < rows; ++y)
        if (!m_storage->read(y * row, static_cast<char*>(bytes) + y * bytesPerRow, row))
            return false;
    return true;
}

std::shared_ptr<Buffer> Device::makeBuffer(const void* bytes, size_t length, StorageMode storage)
{
    std::shared_ptr<Buffer> buffer = makeBuffer(length, storage);
    // A buffer whose first fill failed is dropped, so callers never get one without its contents.
    if (buffer && !buffer->write(0, bytes, length))
        return nullptr;
    return buffer;
}

std::shared_ptr<Texture> Device::makeTexture(const TextureDescriptor& descriptor)
{
    if (descriptor.width == 0 || descriptor.height == 0 || descriptor.depth == 0)
        return nullptr;
    if (descriptor.type == TextureDescriptor::Type::texture2D && descriptor.depth != 1)
        return nullptr;
    // byteLength() must not wrap around.
    const size_t limit = std::numeric_limits<size_t>::max();
    // Dividing the limit avoids the very multiplication that could overflow. The divisors cannot
    // be zero, because the test for empty dimensions came first.
    if (descriptor.width > limit / bytesPerPixel(descriptor.format) / descriptor.height / descriptor.depth)
        return nullptr;
    std::shared_ptr<Buffer> storage = descriptor.zeroed
        ? makeBuffer(descriptor.byteLength(), descriptor.storage)
        : makeUnclearedBuffer(descriptor.byteLength(), descriptor.storage);
    if (!storage)
        return nullptr;
    return std::make_shared<Texture>(descriptor, std::move(storage));
}

// The final 0 keeps a value the user has already set. Since setenv may race with getenv in other
// threads, call this before any are started.
void prepareEnvironment() { ::setenv("HWLOC_PLUGINS_PATH", "/dev/null", 0); }

std::shared_ptr<Device> device(Backend backend) { return backend == Backend::cpu ? cpuDevice() : openclDevice(); }

std::shared_ptr<Device> systemDefaultDevice()
{
    if (const char* choice = std::getenv("QUORIN_GPU")) {
        if (std::strcmp(choice, "cpu") == 0)
            return cpuDevice();
        // When no OpenCL device is found, or the variable holds some other text, the choice goes
        // on as if it were unset.
        if (std::strcmp(choice, "opencl") == 0)
            if (auto cl = openclDevice())
                return cl;
    }
    if (auto gpu = opencl::gpuDevice())
        return gpu;
    return cpuDevice();
}

} // namespace platform::gpu
