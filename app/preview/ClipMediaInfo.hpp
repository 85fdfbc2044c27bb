#pragma once
// The facts of a clip's media file as titled text rows, for the clip information popover.

#include <cstdint>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "core/link/ClipRecord.hpp"
#include "platform/media/FormatDescription.hpp"

namespace ClipMediaInfo {

struct Row {
    std::string title;
    std::string value;

    bool operator==(const Row&) const = default;
};
using Rows = std::vector<Row>;

struct Depth {
    std::optional<int> bits;
    std::optional<std::string> chroma;
    std::optional<std::string> profile;

    bool operator==(const Depth&) const = default;
};

// The rows of a clip, read on another thread; never fails (read errors become a row).
std::future<Rows> rows(ClipRecord clip);
// The same, read on the calling thread.
Rows readRows(const ClipRecord& clip);

std::string codecName(std::uint32_t code);
Depth depth(const platform::media::FormatDescription& format);
std::optional<std::string> colorName(const platform::media::FormatExtensions& extensions);
std::string timecode(double seconds, double fps);

} // namespace ClipMediaInfo
