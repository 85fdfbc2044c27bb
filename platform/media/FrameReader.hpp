#pragma once
// Single pictures of a file's first video track: the frame shown at a given time, decoded from
// the key frame before it, and small thumbnails. One reader serves one thread at a time; make one
// reader per thread (any number may be open at once).

#include <filesystem>
#include <memory>

#include "platform/media/Image.hpp"
#include "platform/media/MediaInfo.hpp"

namespace platform::media {

struct FrameRequest {
    double seconds = 0.0;   // from the file's start; clamped into the file
    double tolerance = 0.0; // a frame this far before or after will do (faster); 0 = the exact frame
    int maxSize = 0;        // longest side of the result; 0 = stored size
    bool upright = false;   // apply the track's display transform (quarter turns, mirrors)
};

struct Frame {
    Image image;
    double time = 0.0; // presentation time of the frame, seconds from the file's start
};

class FrameReader {
public:
    // Throws MediaError (noVideoTrack when the file has no picture).
    explicit FrameReader(const std::filesystem::path& path);
    ~FrameReader();
    FrameReader(FrameReader&&) noexcept;
    FrameReader& operator=(FrameReader&&) noexcept;

    const MediaInfo& info() const;
    const VideoTrack& track() const;

    // The frame on screen at request.seconds: the last frame that starts at or before it (the
    // first frame for earlier times, the last for later ones). Throws MediaError decodeFailed
    // when no frame can be decoded.
    Frame frame(const FrameRequest& request);
    // The same into `into`, converting into its picture's storage when the size is unchanged
    // (a viewer stepping through a file then neither allocates nor clears a picture per frame).
    void frame(const FrameRequest& request, Frame& into);

    // An upright picture at `seconds` no larger than maxSize on its longer side.
    Image thumbnail(double seconds, int maxSize);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace platform::media
