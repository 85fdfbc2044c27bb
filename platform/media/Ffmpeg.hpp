#pragma once
// Internal to the media layer: owning handles over FFmpeg objects and the one way files are opened.

#include <filesystem>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "platform/media/MediaInfo.hpp"

namespace platform::media::ffmpeg {

struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecFreer {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;

FramePtr makeFrame();
PacketPtr makePacket();

// Opens a local file for demuxing and reads its stream parameters. Only the file protocol is
// allowed, image-sequence patterns are not expanded and demuxers that pull in other files
// (playlists, concatenation lists) are refused. Throws MediaError.
FormatPtr openInput(const std::filesystem::path& path);

// The facts of an opened file.
MediaInfo describe(const AVFormatContext& context);

// The first video or audio track; throws MediaError noVideoTrack or noAudioTrack.
const VideoTrack& firstVideoTrack(const MediaInfo& info, const std::filesystem::path& path);
const AudioTrack& firstAudioTrack(const MediaInfo& info, const std::filesystem::path& path);

// Seconds from the file's start to the stream timestamp, and back.
double secondsOf(const AVFormatContext& context, const AVStream& stream, std::int64_t timestamp);
std::int64_t timestampOf(const AVFormatContext& context, const AVStream& stream, double seconds);

// One stream's decoder with the packet loop around it. Damaged packets are skipped; a read error
// ends the stream as the end of the file would.
class StreamDecoder {
public:
    // Random access wants the first picture soon after a seek: intra-only codecs then decode
    // with slice threads, which add no delay, instead of frame threads, which do.
    enum class Use { sequential, randomAccess };
    StreamDecoder(AVFormatContext& context, int streamIndex, const std::filesystem::path& path,
                  Use use = Use::sequential);

    const AVStream& stream() const { return *m_context.streams[m_streamIndex]; }
    const AVCodecContext& codec() const { return *m_codec; }

    // The next decoded frame into `frame`; false at the end of the stream.
    bool next(AVFrame& frame);
    // Moves to the key frame at or before the stream timestamp and resets the decoder.
    void seek(std::int64_t timestamp);
    // The presentation time of a decoded frame, in seconds from the file's start.
    double secondsOf(const AVFrame& frame) const;

private:
    bool feed();

    AVFormatContext& m_context;
    int m_streamIndex = -1;
    CodecPtr m_codec;
    PacketPtr m_packet;
    bool m_flushed = false; // the end of the stream was sent to the decoder
};

} // namespace platform::media::ffmpeg
