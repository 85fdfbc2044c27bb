/*
 * Reads a video's frames in order or at a given time, through one State that owns the libav
 * objects. Packets go from the demuxer into the codec, decode() leaves a picture in `decoded`, and
 * finish() converts it if asked and lets it go. next() is one such round, while frameAt() seeks
 * first and decodes until it passes its target. Both share `draining`, which decode() sets at the
 * end of the file and frameAt() clears so that decoding can start again.
 */
#include "bench/media/LibavPeer.hpp"

#include <cmath>
#include <stdexcept>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "platform/threads/UsableCores.hpp"

namespace bench {

struct LibavPeer::State {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* decoded = av_frame_alloc();
    AVFrame* converted = av_frame_alloc();
    int stream = -1;
    bool convert = true;
    bool draining = false;

    State(const std::filesystem::path& path, Convert wanted) : convert(wanted == Convert::yes)
    {
        if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0 ||
            avformat_find_stream_info(format, nullptr) < 0)
            throw std::runtime_error("libav cannot open " + path.string());
        const AVCodec* decoder = nullptr;
        stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
        if (stream < 0 || !decoder)
            throw std::runtime_error("no video in " + path.string());
        // The stream's parameters and the thread count must be set before avcodec_open2, which
        // configures the decoder from them.
        codec = avcodec_alloc_context3(decoder);
        avcodec_parameters_to_context(codec, format->streams[stream]->codecpar);
        codec->thread_count = 0; // libav's own choice
        if (avcodec_open2(codec, decoder, nullptr) < 0)
            throw std::runtime_error("libav cannot decode " + path.string());
    }

    ~State()
    {
        sws_freeContext(scaler);
        av_frame_free(&converted);
        av_frame_free(&decoded);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }

    // Asks for a frame first and feeds a packet only on EAGAIN, when the decoder has room for one.
    // A failed read counts as the end of the file: the null packet makes the decoder hand out the
    // frames it still holds back, and the next refusal ends the loop.
    bool decode()
    {
        for (;;) {
            const int got = avcodec_receive_frame(codec, decoded);
            if (got == 0)
                return true;
            if (got != AVERROR(EAGAIN) || draining)
                return false;
            if (av_read_frame(format, packet) < 0) {
                draining = true;
                avcodec_send_packet(codec, nullptr);
                continue;
            }
            if (packet->stream_index == stream)
                avcodec_send_packet(codec, packet);
            av_packet_unref(packet);
        }
    }

    // Set up once, from the first decoded picture, so later pictures must keep its size and
    // format. The options have to be in place before sws_init_context. `converted` keeps one
    // buffer that each conversion overwrites.
    void prepareScaler()
    {
        if (scaler)
            return;
        scaler = sws_alloc_context();
        av_opt_set_int(scaler, "srcw", decoded->width, 0);
        av_opt_set_int(scaler, "srch", decoded->height, 0);
        av_opt_set_int(scaler, "src_format", decoded->format, 0);
        av_opt_set_int(scaler, "dstw", decoded->width, 0);
        av_opt_set_int(scaler, "dsth", decoded->height, 0);
        av_opt_set_int(scaler, "dst_format", AV_PIX_FMT_GBRAPF32LE, 0);
        av_opt_set_int(scaler, "sws_flags", SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, 0);
        av_opt_set_int(scaler, "threads", platform::threads::usableCores(), 0);
        if (sws_init_context(scaler, nullptr, nullptr) < 0)
            throw std::runtime_error("swscale cannot convert this picture");
        converted->width = decoded->width;
        converted->height = decoded->height;
        converted->format = AV_PIX_FMT_GBRAPF32LE;
        if (av_frame_get_buffer(converted, 0) < 0)
            throw std::bad_alloc();
    }

    bool finish()
    {
        if (convert) {
            prepareScaler();
            if (sws_scale_frame(scaler, converted, decoded) < 0)
                return false;
        }
        av_frame_unref(decoded);
        return true;
    }
};

LibavPeer::LibavPeer(const std::filesystem::path& path, Convert convert)
    : m_state(std::make_unique<State>(path, convert))
{
}

LibavPeer::~LibavPeer() = default;

bool LibavPeer::next() { return m_state->decode() && m_state->finish(); }

bool LibavPeer::frameAt(double seconds)
{
    State& s = *m_state;
    const AVStream& stream = *s.format->streams[s.stream];
    // Seconds become stream ticks: with a time base of 1/24000, 0.5 s is tick 12,000, plus the
    // stream's start time if it has one.
    const std::int64_t target = std::llround(seconds / av_q2d(stream.time_base)) +
        (stream.start_time == AV_NOPTS_VALUE ? 0 : stream.start_time);
    if (av_seek_frame(s.format, s.stream, target, AVSEEK_FLAG_BACKWARD) < 0)
        return false;
    // Drops the old position's frames and ends any draining; the flag must follow, or decode()
    // would stop at the first EAGAIN.
    avcodec_flush_buffers(s.codec);
    s.draining = false;
    // The frame on screen: the last one starting at or before the target.
    bool have = false;
    AVFrame* kept = av_frame_alloc();
    // With frames at 0, 1000 and 2000 and a target of 1500, 1000 replaces 0, then 2000 ends the
    // search and 1000 is kept. The first frame is kept even if it starts after the target.
    while (s.decode()) {
        if (have && s.decoded->best_effort_timestamp > target) {
            av_frame_unref(s.decoded);
            break;
        }
        av_frame_unref(kept);
        av_frame_move_ref(kept, s.decoded);
        have = true;
        if (kept->best_effort_timestamp == target)
            break;
    }
    // finish() reads `decoded`, so the kept picture moves back there; only the reference moves,
    // not the pixels.
    if (have)
        av_frame_move_ref(s.decoded, kept);
    av_frame_free(&kept);
    return have && s.finish();
}

} // namespace bench
