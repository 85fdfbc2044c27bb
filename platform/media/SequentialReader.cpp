#include "platform/media/SequentialReader.hpp"

#include <algorithm>
#include <cmath>

#include "platform/media/Ffmpeg.hpp"
#include "platform/media/ImageOps.hpp"
#include "platform/media/MediaError.hpp"
#include "platform/media/PixelConversion.hpp"

namespace platform::media {
namespace {

constexpr double kTimeSlack = 1e-5;
constexpr double kBackOff = 1.0;

} // namespace

struct SequentialReader::State {
    State(const std::filesystem::path& file, const Options& chosen)
        : path(file), options(chosen), context(ffmpeg::openInput(file)), info(ffmpeg::describe(*context)),
          track(ffmpeg::firstVideoTrack(info, file)), decoder(*context, track.streamIndex, file),
          pending(ffmpeg::makeFrame()), scratch(ffmpeg::makeFrame())
    {
        const double start = std::isfinite(options.start) ? std::max(options.start, 0.0) : 0.0;
        options.start = start;
        // A seek may land after the start (a key frame shown later than it is stored); then
        // step back a second, and at last to the beginning.
        for (const double from : {start, start - kBackOff, -kBackOff}) {
            decoder.seek(ffmpeg::timestampOf(*context, decoder.stream(), from));
            discardDecoded();
            findFirst();
            if (!havePending || pendingTime <= start + kTimeSlack || from <= 0)
                break;
        }
    }

    void discardDecoded()
    {
        av_frame_unref(pending.get());
        lookahead.reset();
        havePending = false;
    }

    double timeOf(const AVFrame& frame) const
    {
        const double time = decoder.secondsOf(frame);
        return std::isfinite(time) ? time : pendingTime + (track.frameRate > 0 ? 1.0 / track.frameRate : 0.0);
    }

    // Leaves in `pending` the frame on screen at the start: the last one starting at or before
    // it, or the first one when all start later.
    void findFirst()
    {
        while (decoder.next(*scratch)) {
            const double time = timeOf(*scratch);
            if (havePending && time > options.start + kTimeSlack) {
                lookahead = ffmpeg::makeFrame();
                av_frame_move_ref(lookahead.get(), scratch.get());
                lookaheadTime = time;
                return;
            }
            av_frame_unref(pending.get());
            av_frame_move_ref(pending.get(), scratch.get());
            pendingTime = time;
            havePending = true;
            if (std::abs(time - options.start) <= kTimeSlack)
                return;
        }
    }

    bool next(Frame& frame)
    {
        if (finished)
            return false;
        if (!havePending) {
            if (lookahead) {
                av_frame_move_ref(pending.get(), lookahead.get());
                pendingTime = lookaheadTime;
                lookahead.reset();
                havePending = true;
            } else if (decoder.next(*pending)) {
                pendingTime = timeOf(*pending);
                havePending = true;
            } else {
                finished = true;
                return false;
            }
        }
        havePending = false;
        if (options.end && pendingTime > *options.end + kTimeSlack) {
            finished = true;
            return false;
        }
        const bool resizing = options.width > 0 && options.height > 0;
        const bool converted =
            pixels::toImage(*pending, track.color, track.pixelAspect, resizing ? fullSize : frame.image);
        av_frame_unref(pending.get());
        if (!converted)
            throw MediaError(MediaError::Code::decodeFailed, path);
        if (resizing)
            resizedInto(fullSize, options.width, options.height, frame.image, resizeRows);
        frame.time = pendingTime;
        return true;
    }

    std::filesystem::path path;
    Options options;
    ffmpeg::FormatPtr context;
    MediaInfo info;
    VideoTrack track;
    ffmpeg::StreamDecoder decoder;
    ffmpeg::FramePtr pending; // the next frame to hand out
    ffmpeg::FramePtr scratch;
    ffmpeg::FramePtr lookahead; // decoded while looking for the first frame
    Image fullSize;             // the stored-size picture of resized frames, kept for the next
    std::vector<float> resizeRows; // the rows resized on the way, kept for the next
    double pendingTime = 0.0;
    double lookaheadTime = 0.0;
    bool havePending = false;
    bool finished = false; // the range or the stream has ended
};

SequentialReader::SequentialReader(const std::filesystem::path& path, const Options& options)
    : m_state(std::make_unique<State>(path, options))
{
}
SequentialReader::~SequentialReader() = default;
SequentialReader::SequentialReader(SequentialReader&&) noexcept = default;
SequentialReader& SequentialReader::operator=(SequentialReader&&) noexcept = default;

const VideoTrack& SequentialReader::track() const { return m_state->track; }

std::optional<Frame> SequentialReader::next()
{
    Frame frame;
    if (!m_state->next(frame))
        return std::nullopt;
    return frame;
}

bool SequentialReader::next(Frame& frame) { return m_state->next(frame); }

} // namespace platform::media
