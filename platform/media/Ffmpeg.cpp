#include "platform/media/Ffmpeg.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string_view>
#include <system_error>

#include <unistd.h>

extern "C" {
#include <libavutil/display.h>
#include <libavutil/pixdesc.h>
}

#include "platform/media/MediaError.hpp"
#include "platform/threads/UsableCores.hpp"

namespace platform::media::ffmpeg {
namespace {

// Demuxers that read other files or network sources named inside the file.
constexpr std::array<std::string_view, 7> kRefusedDemuxers = {
    "concat", "hls", "dash", "sdp", "rtsp", "ffmetadata", "webm_dash_manifest"};

// More than enough for any sane file; stops a hostile stream from spinning forever.
constexpr int kMaxSkippedPackets = 100000;
constexpr int kMaxDecoderThreads = 8;

// "scheme://...": a URL, never a local path here.
bool hasUrlScheme(std::string_view text)
{
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return false;
    const std::string_view scheme = text.substr(0, colon);
    if (!std::isalpha(static_cast<unsigned char>(scheme.front())))
        return false;
    const bool schemeCharacters = std::all_of(scheme.begin(), scheme.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    });
    return schemeCharacters && text.substr(colon).starts_with("://");
}

struct DictionaryFreer {
    void operator()(AVDictionary* dictionary) const { av_dict_free(&dictionary); }
};
using DictionaryPtr = std::unique_ptr<AVDictionary, DictionaryFreer>;

DictionaryPtr localOnlyOptions(bool imageDemuxer)
{
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    if (imageDemuxer)
        av_dict_set(&options, "pattern_type", "none", 0);
    return DictionaryPtr(options);
}

void checkLocalFile(const std::filesystem::path& path)
{
    if (hasUrlScheme(path.string()))
        throw MediaError(MediaError::Code::notLocalFile, path);
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (error == std::errc::permission_denied)
        throw MediaError(MediaError::Code::notReadable, path);
    if (status.type() == std::filesystem::file_type::not_found || (error && !std::filesystem::exists(status)))
        throw MediaError(MediaError::Code::noSuchFile, path);
    if (!std::filesystem::is_regular_file(status))
        throw MediaError(MediaError::Code::unsupportedFormat, path);
    if (::access(path.c_str(), R_OK) != 0)
        throw MediaError(MediaError::Code::notReadable, path);
}

const AVInputFormat* probeFormat(const std::string& url, const std::filesystem::path& path)
{
    DictionaryPtr options = localOnlyOptions(false);
    AVDictionary* raw = options.release();
    AVIOContext* io = nullptr;
    const int opened = avio_open2(&io, url.c_str(), AVIO_FLAG_READ, nullptr, &raw);
    options.reset(raw);
    if (opened < 0)
        throw MediaError(MediaError::Code::notReadable, path);
    const AVInputFormat* format = nullptr;
    const int score = av_probe_input_buffer2(io, &format, url.c_str(), nullptr, 0, 0);
    avio_closep(&io);
    if (score < 0 || !format)
        throw MediaError(MediaError::Code::unsupportedFormat, path);
    const std::string_view name = format->name;
    if (std::find(kRefusedDemuxers.begin(), kRefusedDemuxers.end(), name) != kRefusedDemuxers.end())
        throw MediaError(MediaError::Code::unsupportedFormat, path);
    return format;
}

std::uint32_t bigEndianTag(std::uint32_t littleEndianTag)
{
    return ((littleEndianTag & 0xFFu) << 24) | ((littleEndianTag & 0xFF00u) << 8) | ((littleEndianTag >> 8) & 0xFF00u) |
        (littleEndianTag >> 24);
}

std::optional<double> seconds(std::int64_t duration, AVRational timeBase)
{
    if (duration == AV_NOPTS_VALUE || duration <= 0)
        return std::nullopt;
    return static_cast<double>(duration) * av_q2d(timeBase);
}

std::string chromaOf(const AVPixFmtDescriptor* format)
{
    if (!format || (format->flags & AV_PIX_FMT_FLAG_RGB) || (format->flags & AV_PIX_FMT_FLAG_PAL))
        return {};
    if (format->nb_components <= 2)
        return "4:0:0";
    const int w = format->log2_chroma_w;
    const int h = format->log2_chroma_h;
    if (w == 0 && h == 0)
        return "4:4:4";
    if (w == 1 && h == 0)
        return "4:2:2";
    if (w == 1 && h == 1)
        return "4:2:0";
    if (w == 2 && h == 0)
        return "4:1:1";
    if (w == 2 && h == 2)
        return "4:1:0";
    return {};
}

// Demuxers of single pictures and image sequences.
bool isImageFormat(const AVInputFormat& format)
{
    const std::string_view name = format.name;
    return name.starts_with("image") || name.ends_with("_pipe");
}

DisplayTransform transformOf(const AVStream& stream)
{
    std::size_t size = 0;
    const std::uint8_t* data = av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (!data || size < 9 * sizeof(std::int32_t))
        return {};
    std::array<std::int32_t, 9> matrix{};
    std::memcpy(matrix.data(), data, sizeof(matrix));
    constexpr double kOne = 65536.0;
    DisplayTransform transform{matrix[0] / kOne, matrix[1] / kOne, matrix[3] / kOne, matrix[4] / kOne};
    if (!std::isfinite(transform.a) || (transform.a == 0 && transform.b == 0 && transform.c == 0 && transform.d == 0))
        return {};
    return transform;
}

VideoTrack videoTrack(const AVFormatContext& context, const AVStream& stream)
{
    const AVCodecParameters& parameters = *stream.codecpar;
    VideoTrack track;
    track.streamIndex = stream.index;
    track.codec = avcodec_get_name(parameters.codec_id);
    track.codecTag = bigEndianTag(parameters.codec_tag);
    if (parameters.profile != FF_PROFILE_UNKNOWN) {
        track.profile = parameters.profile;
        if (const char* name = avcodec_profile_name(parameters.codec_id, parameters.profile))
            track.profileName = name;
    }
    track.width = parameters.width;
    track.height = parameters.height;
    const AVRational aspect =
        av_guess_sample_aspect_ratio(const_cast<AVFormatContext*>(&context), const_cast<AVStream*>(&stream), nullptr);
    if (aspect.num > 0 && aspect.den > 0)
        track.pixelAspect = av_q2d(aspect);
    track.transform = transformOf(stream);
    const bool still = context.iformat && isImageFormat(*context.iformat);
    AVRational rate = stream.avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        rate = stream.r_frame_rate;
    if (rate.num > 0 && rate.den > 0 && !still) // a picture demuxer's rate is its default, not the file's
        track.frameRate = av_q2d(rate);
    track.dataRate = parameters.bit_rate > 0 ? static_cast<double>(parameters.bit_rate) : 0.0;
    const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(parameters.format));
    track.bitDepth = parameters.bits_per_raw_sample > 0 ? parameters.bits_per_raw_sample
        : format                                        ? format->comp[0].depth
                                                        : 0;
    track.chroma = chromaOf(format);
    track.color.primaries = static_cast<ColorPrimaries>(parameters.color_primaries);
    track.color.transfer = static_cast<TransferCharacteristic>(parameters.color_trc);
    track.color.matrix = static_cast<MatrixCoefficients>(parameters.color_space);
    if (parameters.color_range == AVCOL_RANGE_JPEG)
        track.color.fullRange = true;
    else if (parameters.color_range == AVCOL_RANGE_MPEG)
        track.color.fullRange = false;
    else if (still)
        track.color.fullRange = true; // a still's codes span the full range unless it says otherwise
    if (parameters.extradata && parameters.extradata_size > 0)
        track.extradata.assign(parameters.extradata, parameters.extradata + parameters.extradata_size);
    track.duration = seconds(stream.duration, stream.time_base);
    return track;
}

AudioTrack audioTrack(const AVStream& stream)
{
    const AVCodecParameters& parameters = *stream.codecpar;
    AudioTrack track;
    track.streamIndex = stream.index;
    track.codec = avcodec_get_name(parameters.codec_id);
    track.codecTag = bigEndianTag(parameters.codec_tag);
    track.sampleRate = parameters.sample_rate > 0 ? parameters.sample_rate : 0;
    track.channels = std::max(parameters.ch_layout.nb_channels, 0);
    track.bitsPerSample = av_get_bits_per_sample(parameters.codec_id);
    track.dataRate = parameters.bit_rate > 0 ? static_cast<double>(parameters.bit_rate) : 0.0;
    track.duration = seconds(stream.duration, stream.time_base);
    return track;
}

// Where a file's time 0 lies in its timestamps. A QuickTime movie's timestamps are already its
// timeline: an empty edit at its start shows the first frame that much later. Streams of other
// containers start wherever they were cut, so their first timestamp is time 0.
double originSeconds(const AVFormatContext& context)
{
    const bool movie = context.iformat && std::string_view(context.iformat->name).starts_with("mov,");
    if (movie || context.start_time == AV_NOPTS_VALUE || context.start_time <= 0)
        return 0.0;
    return static_cast<double>(context.start_time) / AV_TIME_BASE;
}

} // namespace

FramePtr makeFrame()
{
    FramePtr frame(av_frame_alloc());
    if (!frame)
        throw std::bad_alloc();
    return frame;
}

PacketPtr makePacket()
{
    PacketPtr packet(av_packet_alloc());
    if (!packet)
        throw std::bad_alloc();
    return packet;
}

FormatPtr openInput(const std::filesystem::path& path)
{
    checkLocalFile(path);
    const std::string url = "file:" + std::filesystem::absolute(path).string();
    const AVInputFormat* format = probeFormat(url, path);
    DictionaryPtr options = localOnlyOptions(std::string_view(format->name).starts_with("image"));
    AVDictionary* raw = options.release();
    AVFormatContext* context = avformat_alloc_context();
    if (!context)
        throw std::bad_alloc();
    context->format_whitelist = av_strdup(format->name);
    const int opened = avformat_open_input(&context, url.c_str(), format, &raw);
    options.reset(raw);
    if (opened < 0) // avformat_open_input frees the context on failure
        throw MediaError(MediaError::Code::unsupportedFormat, path);
    FormatPtr owned(context);
    if (avformat_find_stream_info(context, nullptr) < 0 || context->nb_streams == 0)
        throw MediaError(MediaError::Code::unsupportedFormat, path);
    return owned;
}

MediaInfo describe(const AVFormatContext& context)
{
    MediaInfo info;
    info.container = context.iformat ? context.iformat->name : "";
    if (context.duration != AV_NOPTS_VALUE && context.duration > 0)
        info.duration = static_cast<double>(context.duration) / AV_TIME_BASE;
    for (unsigned i = 0; i < context.nb_streams; ++i) {
        const AVStream& stream = *context.streams[i];
        const AVMediaType type = stream.codecpar->codec_type;
        if (type == AVMEDIA_TYPE_VIDEO && !(stream.disposition & AV_DISPOSITION_ATTACHED_PIC))
            info.video.push_back(videoTrack(context, stream));
        else if (type == AVMEDIA_TYPE_AUDIO)
            info.audio.push_back(audioTrack(stream));
    }
    if (!info.duration) {
        for (const auto& track : info.video)
            if (track.duration)
                info.duration = std::max(info.duration.value_or(0.0), *track.duration);
        for (const auto& track : info.audio)
            if (track.duration)
                info.duration = std::max(info.duration.value_or(0.0), *track.duration);
    }
    return info;
}

const VideoTrack& firstVideoTrack(const MediaInfo& info, const std::filesystem::path& path)
{
    if (info.video.empty())
        throw MediaError(MediaError::Code::noVideoTrack, path);
    return info.video.front();
}

const AudioTrack& firstAudioTrack(const MediaInfo& info, const std::filesystem::path& path)
{
    if (info.audio.empty())
        throw MediaError(MediaError::Code::noAudioTrack, path);
    return info.audio.front();
}

double secondsOf(const AVFormatContext& context, const AVStream& stream, std::int64_t timestamp)
{
    return static_cast<double>(timestamp) * av_q2d(stream.time_base) - originSeconds(context);
}

std::int64_t timestampOf(const AVFormatContext& context, const AVStream& stream, double seconds)
{
    const double ticks = (seconds + originSeconds(context)) / av_q2d(stream.time_base);
    return static_cast<std::int64_t>(std::llround(std::clamp(ticks, -9.0e18, 9.0e18)));
}

StreamDecoder::StreamDecoder(AVFormatContext& context, int streamIndex, const std::filesystem::path& path, Use use)
    : m_context(context), m_streamIndex(streamIndex), m_packet(makePacket())
{
    const AVStream& target = *context.streams[streamIndex];
    const AVCodec* decoder = avcodec_find_decoder(target.codecpar->codec_id);
    if (!decoder)
        throw MediaError(MediaError::Code::decodeFailed, path);
    m_codec.reset(avcodec_alloc_context3(decoder));
    if (!m_codec)
        throw std::bad_alloc();
    if (avcodec_parameters_to_context(m_codec.get(), target.codecpar) < 0)
        throw MediaError(MediaError::Code::decodeFailed, path);
    m_codec->pkt_timebase = target.time_base;
    const unsigned cores = platform::threads::usableCores();
    m_codec->thread_count = static_cast<int>(std::min<unsigned>(cores, kMaxDecoderThreads));
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(target.codecpar->codec_id);
    if (use == Use::randomAccess && descriptor && (descriptor->props & AV_CODEC_PROP_INTRA_ONLY))
        m_codec->thread_type = FF_THREAD_SLICE;
    if (avcodec_open2(m_codec.get(), decoder, nullptr) < 0)
        throw MediaError(MediaError::Code::decodeFailed, path);
    for (unsigned i = 0; i < context.nb_streams; ++i)
        context.streams[i]->discard = static_cast<int>(i) == streamIndex ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
}

bool StreamDecoder::feed()
{
    if (m_flushed)
        return false;
    for (int skipped = 0; skipped < kMaxSkippedPackets; ++skipped) {
        const int read = av_read_frame(&m_context, m_packet.get());
        if (read < 0) {
            // The end of the file, or a damaged file that cannot be read further: drain.
            avcodec_send_packet(m_codec.get(), nullptr);
            m_flushed = true;
            return true;
        }
        const bool ours = m_packet->stream_index == m_streamIndex;
        const int sent = ours ? avcodec_send_packet(m_codec.get(), m_packet.get()) : -1;
        av_packet_unref(m_packet.get());
        if (sent >= 0)
            return true;
    }
    avcodec_send_packet(m_codec.get(), nullptr);
    m_flushed = true;
    return true;
}

bool StreamDecoder::next(AVFrame& frame)
{
    for (int attempts = 0; attempts < kMaxSkippedPackets; ++attempts) {
        const int received = avcodec_receive_frame(m_codec.get(), &frame);
        if (received == 0)
            return true;
        if (received == AVERROR_EOF)
            return false;
        if (received != AVERROR(EAGAIN))
            continue; // a damaged picture: go on with the next one
        if (!feed())
            return false;
    }
    return false;
}

void StreamDecoder::seek(std::int64_t timestamp)
{
    if (av_seek_frame(&m_context, m_streamIndex, timestamp, AVSEEK_FLAG_BACKWARD) < 0)
        avformat_seek_file(&m_context, m_streamIndex, INT64_MIN, timestamp, INT64_MAX, 0);
    avcodec_flush_buffers(m_codec.get());
    m_flushed = false;
}

double StreamDecoder::secondsOf(const AVFrame& frame) const
{
    std::int64_t timestamp = frame.best_effort_timestamp;
    if (timestamp == AV_NOPTS_VALUE)
        timestamp = frame.pts;
    if (timestamp == AV_NOPTS_VALUE)
        return std::nan("");
    return ffmpeg::secondsOf(m_context, stream(), timestamp);
}

} // namespace platform::media::ffmpeg
