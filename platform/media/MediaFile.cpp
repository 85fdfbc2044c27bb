/*
 * Opens the path as an FFmpeg input and turns the resulting context into a MediaInfo.
 */
#include "platform/media/MediaFile.hpp"

#include "platform/media/Ffmpeg.hpp"

namespace platform::media {

MediaInfo readInfo(const std::filesystem::path& path)
{
    const ffmpeg::FormatPtr context = ffmpeg::openInput(path);
    return ffmpeg::describe(*context);
}

} // namespace platform::media
