#include "platform/media/FrameReader.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/media/Ffmpeg.hpp"
#include "platform/media/ImageOps.hpp"
#include "platform/media/MediaError.hpp"
#include "platform/media/PixelConversion.hpp"

namespace platform::media {
namespace {

// Frame times compare with this slack: timestamps and requested seconds are both rounded.
constexpr double kTimeSlack = 1e-5;
// Without a seek index, decoding on is preferred over seeking for gaps up to this long.
constexpr double kContinueWindow = 1.0;
// When a seek lands after the asked time, step back this far, then to the start.
constexpr double kBackOff = 1.0;

} // namespace

struct FrameReader::State {
    explicit State(const std::filesystem::path& file)
        : path(file), context(ffmpeg::openInput(file)), info(ffmpeg::describe(*context)),
          track(ffmpeg::firstVideoTrack(info, file)),
          decoder(*context, track.streamIndex, file, ffmpeg::StreamDecoder::Use::randomAccess),
          previous(ffmpeg::makeFrame()), last(ffmpeg::makeFrame()), scratch(ffmpeg::makeFrame())
    {
    }

    double frameDuration() const { return track.frameRate > 0 ? 1.0 / track.frameRate : 1.0 / 24.0; }

    void seekTo(double seconds)
    {
        decoder.seek(ffmpeg::timestampOf(*context, decoder.stream(), seconds));
        av_frame_unref(previous.get());
        av_frame_unref(last.get());
        haveLast = havePrevious = false;
    }

    // Whether decoding on from the present position reaches `target` no slower than a seek.
    bool canContinue(double target) const
    {
        if (!haveLast)
            return false;
        const double earliest = havePrevious ? previousTime : lastTime;
        if (target + kTimeSlack < earliest)
            return false;
        if (target <= lastTime + kTimeSlack)
            return true;
        const AVStream& stream = decoder.stream();
        const AVIndexEntry* key = avformat_index_get_entry_from_timestamp(
            const_cast<AVStream*>(&stream), ffmpeg::timestampOf(*context, stream, target), AVSEEK_FLAG_BACKWARD);
        if (key)
            return ffmpeg::secondsOf(*context, stream, key->timestamp) <= lastTime + kTimeSlack;
        return target - lastTime < kContinueWindow;
    }

    // Decodes one more frame; false at the end of the stream.
    bool advance()
    {
        if (!decoder.next(*scratch))
            return false;
        double time = decoder.secondsOf(*scratch);
        if (!std::isfinite(time))
            time = haveLast ? lastTime + frameDuration() : 0.0;
        av_frame_unref(previous.get());
        if (haveLast)
            av_frame_move_ref(previous.get(), last.get());
        previousTime = lastTime;
        havePrevious = haveLast;
        av_frame_unref(last.get());
        av_frame_move_ref(last.get(), scratch.get());
        lastTime = time;
        haveLast = true;
        return true;
    }

    void make(const AVFrame& frame, double time, const FrameRequest& request, Frame& out)
    {
        // Pictures made smaller (thumbnails) are converted into storage kept from the last one.
        const bool shrinking = request.maxSize > 0 && std::max(frame.width, frame.height) > request.maxSize;
        if (!pixels::toImage(frame, track.color, track.pixelAspect, shrinking ? fullSize : out.image))
            throw MediaError(MediaError::Code::decodeFailed, path);
        if (shrinking)
            out.image = scaledToFitCopy(fullSize, request.maxSize);
        if (request.upright)
            out.image = oriented(std::move(out.image), track.transform);
        out.time = time;
    }

    void read(const FrameRequest& request, Frame& out)
    {
        double target = std::isfinite(request.seconds) ? std::max(request.seconds, 0.0) : 0.0;
        if (info.duration)
            target = std::min(target, *info.duration);
        const double tolerance = std::isfinite(request.tolerance) ? std::max(request.tolerance, 0.0) : 0.0;

        int backOffs = 0;
        bool seeked = !canContinue(target);
        if (seeked)
            seekTo(target);
        for (;;) {
            if (havePrevious && previousTime <= target + kTimeSlack && lastTime > target + kTimeSlack)
                return make(*previous, previousTime, request, out);
            if (haveLast && lastTime > target + kTimeSlack && !havePrevious) {
                // The seek landed after the time asked for: go further back, unless this is the
                // stream's first frame already.
                if (seeked && backOffs < 2) {
                    seekTo(backOffs == 0 ? target - kBackOff : -std::numeric_limits<double>::max() / 4);
                    ++backOffs;
                    continue;
                }
                return make(*last, lastTime, request, out);
            }
            if (haveLast && std::abs(lastTime - target) <= std::max(tolerance, kTimeSlack))
                return make(*last, lastTime, request, out);
            if (!advance()) {
                if (haveLast)
                    return make(*last, lastTime, request, out);
                if (seeked && backOffs < 2) {
                    seekTo(-std::numeric_limits<double>::max() / 4);
                    backOffs = 2;
                    continue;
                }
                throw MediaError(MediaError::Code::decodeFailed, path);
            }
        }
    }

    std::filesystem::path path;
    ffmpeg::FormatPtr context;
    MediaInfo info;
    VideoTrack track;
    ffmpeg::StreamDecoder decoder;
    // The two most recently decoded frames; the decoder stands right after `last`.
    ffmpeg::FramePtr previous;
    ffmpeg::FramePtr last;
    ffmpeg::FramePtr scratch;
    Image fullSize; // the stored-size picture of the last shrunk frame
    double previousTime = 0.0;
    double lastTime = 0.0;
    bool havePrevious = false;
    bool haveLast = false;
};

FrameReader::FrameReader(const std::filesystem::path& path) : m_state(std::make_unique<State>(path)) { }
FrameReader::~FrameReader() = default;
FrameReader::FrameReader(FrameReader&&) noexcept = default;
FrameReader& FrameReader::operator=(FrameReader&&) noexcept = default;

const MediaInfo& FrameReader::info() const { return m_state->info; }
const VideoTrack& FrameReader::track() const { return m_state->track; }

Frame FrameReader::frame(const FrameRequest& request)
{
    Frame frame;
    m_state->read(request, frame);
    return frame;
}

void FrameReader::frame(const FrameRequest& request, Frame& into) { m_state->read(request, into); }

Image FrameReader::thumbnail(double seconds, int maxSize)
{
    FrameRequest request;
    request.seconds = seconds;
    request.maxSize = maxSize;
    request.upright = true;
    return frame(request).image;
}

} // namespace platform::media
