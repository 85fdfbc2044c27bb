#include "core/link/FrameFile.hpp"

#include <bit>
#include <cerrno>
#include <filesystem>
#include <limits>
#include <new>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/link/LinkErrors.hpp"
#include "core/link/LinkFolder.hpp"
#include "platform/paths/Files.hpp"

namespace FinalCutLink {
namespace {

static_assert(sizeof(Imath::half) == 2, "pixels are taken as they are stored");

void appendLittleEndian(std::vector<std::uint8_t>& bytes, std::uint64_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes.push_back(std::uint8_t(value >> (8 * i)));
}

std::uint64_t readLittleEndian(const std::uint8_t* bytes, int count)
{
    std::uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

std::error_code lastError() { return std::error_code(errno, std::generic_category()); }

// A frame file open for reading, read piece by piece so that the header is checked first.
class FrameInput {
public:
    explicit FrameInput(const std::filesystem::path& path) : m_path(path)
    {
        std::error_code error;
        m_fd = platform::files::openRegular(path, error);
        // A folder, FIFO or device at the name is no frame file.
        if (error == std::errc::is_a_directory || error == platform::files::FileError::notRegularFile)
            throw file_error::corrupt(path);
        if (m_fd < 0)
            throw file_error::reading(path, error);
        struct stat facts { };
        if (::fstat(m_fd, &facts) != 0) {
            error = lastError();
            ::close(m_fd);
            throw file_error::reading(path, error);
        }
        m_size = std::uint64_t(facts.st_size);
    }
    ~FrameInput() { ::close(m_fd); }
    FrameInput(const FrameInput&) = delete;
    FrameInput& operator=(const FrameInput&) = delete;

    std::uint64_t size() const { return m_size; }

    // False when the file ends first.
    bool readExactly(void* data, std::size_t count)
    {
        auto* out = static_cast<char*>(data);
        while (count > 0) {
            const ssize_t got = ::read(m_fd, out, count);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                throw file_error::reading(m_path, lastError());
            if (got == 0)
                return false;
            out += got;
            count -= std::size_t(got);
        }
        return true;
    }

private:
    std::filesystem::path m_path;
    int m_fd = -1;
    std::uint64_t m_size = 0;
};

// The pixel count of width x height, when both lie in 0 ... 2^32 - 1 and the byte count fits.
std::optional<std::size_t> pixelBytes(std::int64_t width, std::int64_t height)
{
    constexpr std::int64_t side = std::numeric_limits<std::uint32_t>::max();
    if (width < 0 || height < 0 || width > side || height > side)
        return std::nullopt;
    const auto w = std::uint64_t(width);
    const auto h = std::uint64_t(height);
    if (w != 0 && h > std::numeric_limits<std::size_t>::max() / kFrameBytesPerPixel / w)
        return std::nullopt;
    return std::size_t(w * h * kFrameBytesPerPixel);
}

} // namespace

void writeFrame(std::span<const std::uint8_t> pixels, std::int64_t width, std::int64_t height,
                std::string_view instance, std::optional<double> time)
{
    const auto id = instanceId(instance);
    if (!id)
        throw invalidNameForWriting();
    const auto expected = pixelBytes(width, height);
    if (!expected || *expected != pixels.size())
        throw invalidNameForWriting();

    std::error_code error;
    if (!createDirectory(*id, error))
        throw file_error::writing(directory(*id), error);

    std::vector<std::uint8_t> bytes;
    bytes.reserve((time ? kTimedFrameHeaderBytes : kFrameHeaderBytes) + pixels.size());
    appendLittleEndian(bytes, time ? timedFrameMagic : frameMagic, 4);
    appendLittleEndian(bytes, std::uint64_t(width), 4);
    appendLittleEndian(bytes, std::uint64_t(height), 4);
    if (time)
        appendLittleEndian(bytes, std::bit_cast<std::uint64_t>(*time), 8);
    bytes.insert(bytes.end(), pixels.begin(), pixels.end());
    const std::filesystem::path file = frameURL(*id);
    if (!platform::files::writeAtomically(
            file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error))
        throw file_error::writing(file, error);
}

TimedFrame readTimedFrame(std::string_view instance)
{
    const auto id = instanceId(instance);
    if (!id)
        throw invalidNameForReading();
    const std::filesystem::path path = frameURL(*id);
    const auto corrupt = [&path] { return file_error::corrupt(path); };
    // No real instance folder (none, or a link in its place): as if there were no frame.
    if (!isRealDirectory(*id))
        throw file_error::reading(path, std::make_error_code(std::errc::no_such_file_or_directory));
    FrameInput file(path);
    const std::uint64_t size = file.size();

    // The header decides how much may be read; the size is checked before anything is allocated.
    std::uint8_t header[kTimedFrameHeaderBytes] = {};
    if (size < kFrameHeaderBytes || !file.readExactly(header, kFrameHeaderBytes))
        throw corrupt();
    const auto magic = std::uint32_t(readLittleEndian(header, 4));
    const auto width = std::uint32_t(readLittleEndian(header + 4, 4));
    const auto height = std::uint32_t(readLittleEndian(header + 8, 4));
    std::size_t headerBytes = 0;
    if (magic == frameMagic)
        headerBytes = kFrameHeaderBytes;
    else if (magic == timedFrameMagic)
        headerBytes = kTimedFrameHeaderBytes;
    else
        throw corrupt();
    if (width == 0 || height == 0 || width > kMaxFrameSide || height > kMaxFrameSide)
        throw corrupt();
    const std::uint64_t pixelCount = std::uint64_t(width) * height;
    if (size != headerBytes + pixelCount * kFrameBytesPerPixel)
        throw corrupt();

    TimedFrame frame;
    if (headerBytes == kTimedFrameHeaderBytes) {
        if (!file.readExactly(header + kFrameHeaderBytes, 8))
            throw corrupt();
        frame.time = std::bit_cast<double>(readLittleEndian(header + kFrameHeaderBytes, 8));
    }
    frame.image.width = width;
    frame.image.height = height;
    try {
        frame.image.pixels.resize(std::size_t(pixelCount) * 4);
    } catch (const std::bad_alloc&) {
        throw corrupt(); // the image cannot be made
    }
    if (!file.readExactly(frame.image.pixels.data(), std::size_t(pixelCount) * kFrameBytesPerPixel))
        throw corrupt();
    if constexpr (std::endian::native == std::endian::big) {
        for (Imath::half& value : frame.image.pixels) {
            const auto bits = value.bits();
            value.setBits(std::uint16_t((bits >> 8) | (bits << 8)));
        }
    }
    return frame;
}

FrameImage readFrame(std::string_view instance) { return readTimedFrame(instance).image; }

} // namespace FinalCutLink
