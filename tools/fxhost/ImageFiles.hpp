#pragma once
// Reading pictures into frames and writing frames out: 16-bit PNG through Qt, EXR (half floats,
// ZIP compression) through FFmpeg's encoder.

#include <filesystem>

#include "tools/fxhost/Frame.hpp"

namespace fxhost {

// Any picture Qt reads; throws HostError naming the file.
Frame readImage(const std::filesystem::path& file);
// By the extension: ".png" (16 bits per channel, clamped to 0...1) or ".exr"; throws HostError.
void writeImage(const Frame& frame, const std::filesystem::path& file);
void writePNG16(const Frame& frame, const std::filesystem::path& file);
void writeEXR(const Frame& frame, const std::filesystem::path& file);

} // namespace fxhost
