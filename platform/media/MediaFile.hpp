#pragma once
// Reading a media file's facts. Paths are opened only as local files: URLs of any scheme are
// refused, as are image-sequence patterns and playlists that name other files.

#include <filesystem>

#include "platform/media/MediaInfo.hpp"

namespace platform::media {

// Throws MediaError when the file is missing, unreadable or not a media file.
MediaInfo readInfo(const std::filesystem::path& path);

} // namespace platform::media
