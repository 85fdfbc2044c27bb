#pragma once
// Frames of a range of the first video track, one after the other, for playback. One reader
// serves one thread at a time.

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/media/FrameReader.hpp"

namespace platform::media {

class SequentialReader {
public:
    struct Options {
        double start = 0.0;        // the first frame is the one on screen at this time
        std::optional<double> end; // no frame starting after this time; absent = to the end
        int width = 0;             // output size; 0 = stored size
        int height = 0;
    };

    // Throws MediaError.
    SequentialReader(const std::filesystem::path& path, const Options& options);
    ~SequentialReader();
    SequentialReader(SequentialReader&&) noexcept;
    SequentialReader& operator=(SequentialReader&&) noexcept;

    const VideoTrack& track() const;

    // The next frame of the range in presentation order; none after its end.
    std::optional<Frame> next();
    // The same into frame, reusing its picture's storage when it has room (playback then neither
    // allocates nor clears a picture per frame, at any output size); false after the end.
    bool next(Frame& frame);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace platform::media
