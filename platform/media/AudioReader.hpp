#pragma once
// Decoded sound of a file's first audio track as interleaved float samples at the track's own
// rate and channel count. One reader serves one thread at a time.

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "platform/media/MediaInfo.hpp"

namespace platform::media {

struct AudioBlock {
    double time = 0.0;          // of the first sample, seconds from the file's start
    std::vector<float> samples; // frames * channels, interleaved
};

class AudioReader {
public:
    // Throws MediaError (noAudioTrack when the file has no sound).
    AudioReader(const std::filesystem::path& path, double start = 0.0);
    ~AudioReader();
    AudioReader(AudioReader&&) noexcept;
    AudioReader& operator=(AudioReader&&) noexcept;

    const AudioTrack& track() const;
    int sampleRate() const;
    int channels() const;

    // The next block of sound from the start on; none at the end of the track.
    std::optional<AudioBlock> next();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace platform::media
