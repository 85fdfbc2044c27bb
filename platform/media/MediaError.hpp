#pragma once
// The one error type of the media layer: what went wrong, on which file, in words for the user.

#include <filesystem>
#include <stdexcept>
#include <string>

namespace platform::media {

class MediaError : public std::runtime_error {
public:
    enum class Code {
        noSuchFile,        // nothing at the path
        notReadable,       // there, but we may not read it
        notLocalFile,      // a URL or another non-file source
        unsupportedFormat, // not a media file we understand, or damaged beyond opening
        noVideoTrack,
        noAudioTrack,
        decodeFailed, // opened, but no picture or sound could be decoded
    };

    MediaError(Code code, const std::filesystem::path& path);

    Code code() const { return m_code; }
    const std::filesystem::path& path() const { return m_path; }

private:
    Code m_code;
    std::filesystem::path m_path;
};

} // namespace platform::media
