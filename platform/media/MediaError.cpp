/*
 * Builds the user's sentence for a media error once, at construction, from the code and the path;
 * what() then returns that text, while code and path are kept beside it for callers.
 */
#include "platform/media/MediaError.hpp"

namespace platform::media {
namespace {

std::string describe(MediaError::Code code, const std::filesystem::path& path)
{
    const std::string name = "\u201C" + path.filename().string() + "\u201D";
    switch (code) {
    case MediaError::Code::noSuchFile:
        return "The file " + name + " couldn\u2019t be opened because there is no such file.";
    case MediaError::Code::notReadable:
        return "The file " + name + " couldn\u2019t be opened because you don\u2019t have permission to view it.";
    case MediaError::Code::notLocalFile:
        // The whole path is quoted here, since filename() would drop the scheme that explains the
        // refusal.
        return "\u201C" + path.string() + "\u201D couldn\u2019t be opened because only local files can be read.";
    case MediaError::Code::unsupportedFormat:
        return "The file " + name + " couldn\u2019t be opened because it isn\u2019t in the correct format.";
    case MediaError::Code::noVideoTrack: return "The file " + name + " has no video track.";
    case MediaError::Code::noAudioTrack: return "The file " + name + " has no audio track.";
    case MediaError::Code::decodeFailed: return "The file " + name + " couldn\u2019t be decoded; it may be damaged.";
    }
    // Reached only by a value outside the enumerators, as each of them returns above.
    return "The file " + name + " couldn\u2019t be read.";
}

} // namespace

MediaError::MediaError(Code code, const std::filesystem::path& path)
    : std::runtime_error(describe(code, path)), m_code(code), m_path(path)
{
}

} // namespace platform::media
