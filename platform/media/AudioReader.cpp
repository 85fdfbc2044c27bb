#include "platform/media/AudioReader.hpp"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libswresample/swresample.h>
}

#include "platform/media/Ffmpeg.hpp"
#include "platform/media/MediaError.hpp"

namespace platform::media {
namespace {

struct ResamplerFreer {
    void operator()(SwrContext* context) const { swr_free(&context); }
};

} // namespace

struct AudioReader::State {
    State(const std::filesystem::path& file, double startSeconds)
        : path(file), context(ffmpeg::openInput(file)), info(ffmpeg::describe(*context)),
          track(ffmpeg::firstAudioTrack(info, file)), decoder(*context, track.streamIndex, file),
          frame(ffmpeg::makeFrame())
    {
        start = std::isfinite(startSeconds) ? std::max(startSeconds, 0.0) : 0.0;
        if (start > 0)
            decoder.seek(ffmpeg::timestampOf(*context, decoder.stream(), start));
        const AVCodecContext& codec = decoder.codec();
        rate = codec.sample_rate;
        channelCount = codec.ch_layout.nb_channels;
        if (rate <= 0 || channelCount <= 0)
            throw MediaError(MediaError::Code::decodeFailed, file);
    }

    // A converter for the frame's own layout and format; decoders may change them mid-stream.
    bool prepareResampler(const AVFrame& input)
    {
        if (resampler && input.format == inputFormat && input.sample_rate == inputRate &&
            av_channel_layout_compare(&input.ch_layout, &inputLayout) == 0)
            return true;
        resampler.reset();
        av_channel_layout_uninit(&inputLayout);
        if (av_channel_layout_copy(&inputLayout, &input.ch_layout) < 0 || input.ch_layout.nb_channels != channelCount)
            return false;
        inputFormat = input.format;
        inputRate = input.sample_rate;
        AVChannelLayout output{};
        av_channel_layout_default(&output, channelCount);
        SwrContext* raw = nullptr;
        const int made = swr_alloc_set_opts2(&raw, &output, AV_SAMPLE_FMT_FLT, rate, &inputLayout,
                                             static_cast<AVSampleFormat>(input.format), input.sample_rate, 0, nullptr);
        av_channel_layout_uninit(&output);
        resampler.reset(raw);
        return made >= 0 && resampler && swr_init(resampler.get()) >= 0;
    }

    std::optional<AudioBlock> next()
    {
        while (decoder.next(*frame)) {
            const double time = decoder.secondsOf(*frame);
            if (frame->nb_samples <= 0 || !prepareResampler(*frame)) {
                av_frame_unref(frame.get());
                continue;
            }
            const int capacity = swr_get_out_samples(resampler.get(), frame->nb_samples);
            AudioBlock block;
            block.time = std::isfinite(time) ? time : produced;
            block.samples.resize(static_cast<std::size_t>(std::max(capacity, 0)) * channelCount);
            std::uint8_t* out[1] = {reinterpret_cast<std::uint8_t*>(block.samples.data())};
            const int converted =
                swr_convert(resampler.get(), out, capacity, const_cast<const std::uint8_t**>(frame->extended_data),
                            frame->nb_samples);
            av_frame_unref(frame.get());
            if (converted <= 0)
                continue;
            block.samples.resize(static_cast<std::size_t>(converted) * channelCount);
            // Skip what lies before the start (a seek lands on a packet boundary before it).
            const double end = block.time + static_cast<double>(converted) / rate;
            if (end <= start)
                continue;
            if (block.time < start) {
                const auto skip = static_cast<std::size_t>(std::llround((start - block.time) * rate));
                const std::size_t skipped = std::min(skip * channelCount, block.samples.size());
                block.samples.erase(block.samples.begin(),
                                    block.samples.begin() + static_cast<std::ptrdiff_t>(skipped));
                block.time = start;
            }
            produced = block.time + static_cast<double>(block.samples.size() / channelCount) / rate;
            return block;
        }
        return std::nullopt;
    }

    ~State() { av_channel_layout_uninit(&inputLayout); }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    std::filesystem::path path;
    ffmpeg::FormatPtr context;
    MediaInfo info;
    AudioTrack track;
    ffmpeg::StreamDecoder decoder;
    ffmpeg::FramePtr frame;
    std::unique_ptr<SwrContext, ResamplerFreer> resampler;
    AVChannelLayout inputLayout{};
    int inputFormat = -1;
    int inputRate = 0;
    int rate = 0;
    int channelCount = 0;
    double start = 0.0;
    double produced = 0.0;
};

AudioReader::AudioReader(const std::filesystem::path& path, double start)
    : m_state(std::make_unique<State>(path, start))
{
}
AudioReader::~AudioReader() = default;
AudioReader::AudioReader(AudioReader&&) noexcept = default;
AudioReader& AudioReader::operator=(AudioReader&&) noexcept = default;

const AudioTrack& AudioReader::track() const { return m_state->track; }
int AudioReader::sampleRate() const { return m_state->rate; }
int AudioReader::channels() const { return m_state->channelCount; }

std::optional<AudioBlock> AudioReader::next() { return m_state->next(); }

} // namespace platform::media
