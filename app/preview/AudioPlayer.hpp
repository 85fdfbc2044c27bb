#pragma once
// The sound of a clip during playback: the file's first audio track from a start time, decoded
// off the main thread a little ahead of the sound device. Without an audio device (or with one
// that takes no float samples at the track's rate) the player is silent: it starts and pauses
// like the audible one, so playback paced by the media clock behaves the same. Main thread only.

#include <filesystem>
#include <functional>
#include <memory>

class QAudioSink;

namespace preview {

class AudioPlayer {
public:
    // Opens the sound at `from` off the main thread and hands the player, not yet playing, to
    // `ready` on the main thread; none when the file has no sound or it cannot be decoded.
    static void prepare(const std::filesystem::path& file, double from, double volume,
                        std::function<void(std::shared_ptr<AudioPlayer>)> ready);

    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    void play();
    void pause();
    bool isPlaying() const { return m_playing; }
    double volume() const { return m_volume; }
    // No device takes the sound: nothing is heard.
    bool isSilent() const;

    struct Stream;

private:
    AudioPlayer(std::shared_ptr<Stream> stream, double volume);

    std::shared_ptr<Stream> m_stream;
    std::unique_ptr<QAudioSink> m_sink;
    double m_volume = 1.0;
    bool m_playing = false;
};

} // namespace preview
