/*
 * Plays a file's sound by decoding on a background thread into a shared queue that the audio
 * device drains. prepare opens the file in the background and hands over a player, or null; the
 * first play starts both the decoder and the sink, and later ones resume after a pause. Stream is
 * the shared state: its mutex guards the samples, and shared ownership keeps it alive for
 * whichever side finishes last.
 */
#include "app/preview/AudioPlayer.hpp"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/dispatch/MainQueue.hpp"
#include "platform/dispatch/Task.hpp"
#include "platform/media/AudioReader.hpp"
#include "platform/media/MediaError.hpp"

namespace preview {

namespace {

// How much sound the decoder keeps ready ahead of the device.
constexpr double kBufferedSeconds = 1.0;
// Short against the second of sound in the queue, so refilling starts long before it runs out.
constexpr auto kRefillPause = std::chrono::milliseconds(20);

} // namespace

// The decoded samples between the decoding thread and the device's reads.
struct AudioPlayer::Stream {
    // The parameter has the member's name and is moved from, so rate and channels are read through
    // this->reader.
    explicit Stream(platform::media::AudioReader reader)
        : reader(std::move(reader)), rate(this->reader.sampleRate()), channels(this->reader.channels())
    {
    }

    // Decoding thread: keeps about kBufferedSeconds of samples queued until stopped or the end.
    void fill()
    {
        // Counted in single floats over all channels: 48000 Hz stereo gives 96000.
        const std::size_t wanted = std::size_t(kBufferedSeconds * rate * channels);
        while (!stopped) {
            if (queued() >= wanted) {
                std::this_thread::sleep_for(kRefillPause);
                continue;
            }
            std::optional<platform::media::AudioBlock> block;
            try {
                // Decoded outside the lock, so the device's reads never wait for the decoder. An
                // error counts as the end, and what is queued still plays.
                block = reader.next();
            } catch (const platform::media::MediaError&) {
                block.reset();
            }
            if (!block)
                return;
            const std::lock_guard lock(mutex);
            samples.insert(samples.end(), block->samples.begin(), block->samples.end());
        }
    }

    std::size_t queued()
    {
        const std::lock_guard lock(mutex);
        return samples.size();
    }

    // Device side: the next `count` samples, silence where the decoder has none yet.
    void take(float* out, std::size_t count)
    {
        const std::lock_guard lock(mutex);
        // With 300 samples queued and 1024 asked for, 300 are copied and 724 zeros follow.
        const std::size_t have = std::min(count, samples.size());
        std::copy_n(samples.begin(), have, out);
        samples.erase(samples.begin(), samples.begin() + std::ptrdiff_t(have));
        std::fill(out + have, out + count, 0.0f);
    }

    // Must stay declared before rate and channels, which are initialized from it.
    platform::media::AudioReader reader;
    const int rate;
    const int channels;
    std::mutex mutex;
    std::deque<float> samples;
    // Set by the player's destructor and read by the decoding thread without the mutex, hence
    // atomic.
    std::atomic<bool> stopped{false};
};

namespace {

// The device reads float samples from the stream; it never runs dry (silence fills the gaps).
class StreamDevice : public QIODevice {
public:
    explicit StreamDevice(std::shared_ptr<AudioPlayer::Stream> stream) : m_stream(std::move(stream))
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 size) override
    {
        // Only whole floats are delivered: a request for 4098 bytes returns 4096.
        const std::size_t count = std::size_t(size) / sizeof(float);
        m_stream->take(reinterpret_cast<float*>(data), count);
        return qint64(count * sizeof(float));
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::shared_ptr<AudioPlayer::Stream> m_stream;
};

// Gives no format when there is no device or it cannot take the file's rate and channels as
// floats; nothing is converted.
std::optional<QAudioFormat> deviceFormat(const QAudioDevice& device, int rate, int channels)
{
    if (device.isNull())
        return std::nullopt;
    QAudioFormat format;
    format.setSampleRate(rate);
    format.setChannelCount(channels);
    format.setSampleFormat(QAudioFormat::Float);
    if (!device.isFormatSupported(format))
        return std::nullopt;
    return format;
}

} // namespace

void AudioPlayer::prepare(const std::filesystem::path& file, double from, double volume,
                          std::function<void(std::shared_ptr<AudioPlayer>)> ready)
{
    platform::dispatch::background<std::shared_ptr<Stream>>(
        [file, from](const platform::dispatch::Task&) -> std::shared_ptr<Stream> {
            try {
                auto stream = std::make_shared<Stream>(platform::media::AudioReader(file, from));
                if (stream->rate <= 0 || stream->channels <= 0)
                    return nullptr;
                return stream;
            } catch (const platform::media::MediaError&) {
                return nullptr;
            }
        },
        [volume, ready = std::move(ready)](std::shared_ptr<Stream> stream) {
            // `ready` is called on failure too, with null.
            ready(stream ? std::shared_ptr<AudioPlayer>(new AudioPlayer(std::move(stream), volume)) : nullptr);
        });
}

// Without a usable format there is no sink, but the player still works silently and tracks play
// and pause.
AudioPlayer::AudioPlayer(std::shared_ptr<Stream> stream, double volume) : m_stream(std::move(stream)), m_volume(volume)
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (const std::optional<QAudioFormat> format = deviceFormat(device, m_stream->rate, m_stream->channels)) {
        m_sink = std::make_unique<QAudioSink>(device, *format);
        m_sink->setVolume(volume);
    }
}

AudioPlayer::~AudioPlayer()
{
    // Ends fill at its next pass. The thread is not waited for, as it holds its own reference to
    // the stream.
    m_stream->stopped = true;
    if (m_sink)
        m_sink->stop();
}

bool AudioPlayer::isSilent() const { return !m_sink; }

void AudioPlayer::play()
{
    if (m_playing)
        return;
    m_playing = true;
    if (!m_sink)
        return;
    // Resuming must not start a second fill: the reader belongs to one thread.
    if (m_sink->state() == QAudio::SuspendedState) {
        m_sink->resume();
        return;
    }
    std::shared_ptr<Stream> stream = m_stream;
    platform::dispatch::runInBackground([stream] { stream->fill(); });
    auto* device = new StreamDevice(m_stream);
    // The sink does not own the device passed to start; as its child, the device is deleted with
    // it.
    device->setParent(m_sink.get());
    m_sink->start(device);
}

// The decoder keeps running until the queue is full, then idles.
void AudioPlayer::pause()
{
    if (!m_playing)
        return;
    m_playing = false;
    if (m_sink)
        m_sink->suspend();
}

} // namespace preview
