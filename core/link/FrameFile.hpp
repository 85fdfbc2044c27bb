#pragma once
// The frame file "frame.mrf" of an instance folder: the ungraded frame the plug-in hands to the
// application. Little-endian, no padding: magic "MRF1" (no time) or "MRF2" (time), width and height
// as unsigned 32-bit values, for "MRF2" the timeline time as a 64-bit float, then width x height
// RGBA pixels of four half floats each, rows from the top.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <Imath/half.h>

#include "core/model/Uuid.hpp"

namespace FinalCutLink {

inline constexpr std::uint32_t frameMagic = 0x3146524D;      // "MRF1"
inline constexpr std::uint32_t timedFrameMagic = 0x3246524D; // "MRF2"
inline constexpr std::size_t kFrameHeaderBytes = 12;
inline constexpr std::size_t kTimedFrameHeaderBytes = 20;
inline constexpr std::size_t kFrameBytesPerPixel = 8;
// Larger frames are refused before anything is allocated or read; the plug-in sends at most 1280
// pixels on the longer side, so this leaves a wide margin and bounds a read at 512 MiB.
inline constexpr std::uint32_t kMaxFrameSide = 8192;

// Linear light in extended linear sRGB (values may lie outside 0...1), colour premultiplied by
// alpha; `pixels` holds red, green, blue, alpha for each pixel, row after row from the top.
struct FrameImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<Imath::half> pixels;

    std::size_t bytesPerRow() const { return std::size_t(width) * kFrameBytesPerPixel; }
};

struct TimedFrame {
    FrameImage image;
    std::optional<double> time; // "MRF2" files only
};

// Writes the frame atomically. Throws DomainError (file_error domain): kWriteInvalidFileName
// for an invalid instance id or when `pixels` is not width x height x 8 bytes (nothing is created
// then), else the error of making the folder or of the write.
void writeFrame(std::span<const std::uint8_t> pixels, std::int64_t width, std::int64_t height,
                std::string_view instance, std::optional<double> time);

// Throws DomainError (file_error domain): kReadInvalidFileName for an invalid instance id,
// the read error when the file cannot be read, the corrupt-file error for anything that is not a
// whole frame file of at most kMaxFrameSide pixels on each side (file_error::readCorruptFile).
TimedFrame readTimedFrame(std::string_view instance);
FrameImage readFrame(std::string_view instance);

} // namespace FinalCutLink
