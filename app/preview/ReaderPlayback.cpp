/*
 * Plays a file's range as a chain of callbacks: open the file, start the sound and the clock, then
 * read, pace and convert one frame before the next is read. Opening, reading and converting run as
 * background tasks. Their completions hold only a weak pointer and check for cancellation, so a
 * run that was dropped or cancelled goes no further. A frame passes from m_frames through
 * m_pending into a shared picture for the host.
 */
#include "app/preview/ReaderPlayback.hpp"

#include <cmath>
#include <optional>

#include "app/preview/PlaybackPacing.hpp"
#include "app/preview/QtPictures.hpp"
#include "platform/dispatch/MainQueue.hpp"
#include "platform/media/MediaError.hpp"
#include "platform/media/MediaFile.hpp"
#include "platform/media/SequentialReader.hpp"

namespace preview {

namespace {

// The reader reads a little past the range's end so that its last frame is not lost to rounding.
constexpr double kRangeTail = 0.05;
// How far past the range's end a frame may lie and still count: with the end at 10 s, a frame at
// 10.0005 s is kept and one at 10.002 s ends the run.
constexpr double kEndSlack = 0.001;

} // namespace

// Frames decoded ahead of the one being shown.
constexpr std::size_t kFramesAhead = 3;

// What opening hands back: a reader, or, when that is null, the outcome to finish with.
struct ReaderPlayback::Opened {
    Outcome failure = Outcome::ended;
    std::unique_ptr<platform::media::SequentialReader> reader;
    bool hasSound = false;
};

std::shared_ptr<ReaderPlayback> ReaderPlayback::start(Request request, std::unique_ptr<Host> host)
{
    auto playback = std::make_shared<ReaderPlayback>(std::move(request), std::move(host));
    // Not done in the constructor, because weak_from_this() gives an empty pointer until a
    // shared_ptr owns the object.
    playback->open();
    return playback;
}

ReaderPlayback::ReaderPlayback(Request request, std::unique_ptr<Host> host)
    : m_request(std::move(request)), m_host(std::move(host))
{
}

// Stops the decoding ahead for a run that is let go without cancel().
ReaderPlayback::~ReaderPlayback()
{
    if (m_frames)
        m_frames->stop();
}

void ReaderPlayback::cancel()
{
    // A completion that still arrives after this sees the flag and returns before it reaches the
    // host. The members below are null until their stage has been reached.
    m_cancelled = true;
    if (m_frames)
        m_frames->stop();
    if (m_step)
        m_step->cancel();
    if (m_sleep)
        m_sleep->cancel();
}

void ReaderPlayback::open()
{
    std::weak_ptr<ReaderPlayback> weak = weak_from_this();
    // The task works on its own copy, since the playback may be destroyed while it runs.
    const Request request = m_request;
    m_step = platform::dispatch::background<std::shared_ptr<Opened>>(
        [request](const platform::dispatch::Task&) {
            auto result = std::make_shared<Opened>();
            platform::media::MediaInfo info;
            try {
                info = platform::media::readInfo(request.file);
            } catch (const platform::media::MediaError&) {
                // A file that cannot be opened (gone, cut off, unreadable) would fail every step
                // as well: playback ends, and the frame reload that follows reports it.
                result->failure = Outcome::ended;
                return result;
            }
            // Rotated or mirrored pictures are stepped through, where frames come upright.
            if (info.video.empty() || !info.video.front().transform.isIdentity()) {
                // A file without a video track is handed over as well.
                result->failure = Outcome::handedOver;
                return result;
            }
            const platform::media::VideoTrack& track = info.video.front();
            platform::media::SequentialReader::Options options;
            options.start = request.from;
            options.end = request.to + kRangeTail;
            if (const auto size = playbackSize(track.width, track.height, request.divisor)) {
                options.width = size->first;
                options.height = size->second;
            }
            try {
                result->reader = std::make_unique<platform::media::SequentialReader>(request.file, options);
            } catch (const platform::media::MediaError&) {
                result->failure = Outcome::ended;
            }
            result->hasSound = !info.audio.empty();
            return result;
        },
        [weak](std::shared_ptr<Opened> result) {
            if (auto self = weak.lock(); self && !self->m_cancelled)
                self->opened(result);
        });
}

void ReaderPlayback::opened(const std::shared_ptr<Opened>& result)
{
    if (!result->reader) {
        end(result->failure);
        return;
    }
    m_frames = FramesAhead::start(std::move(result->reader), kFramesAhead, m_request.frames);
    if (!result->hasSound) {
        startClock();
        return;
    }
    std::weak_ptr<ReaderPlayback> weak = weak_from_this();
    // The clock starts only once the sound has been prepared and started, so that time spent
    // preparing does not make the first frames late. Without a player the run goes on silently.
    AudioPlayer::prepare(m_request.file, m_request.from, m_request.volume, [weak](std::shared_ptr<AudioPlayer> sound) {
        auto self = weak.lock();
        if (!self || self->m_cancelled)
            return;
        if (sound) {
            sound->play();
            self->m_host->soundStarted(sound);
        }
        self->startClock();
    });
}

void ReaderPlayback::startClock()
{
    m_start = m_host->clock();
    readNext();
}

void ReaderPlayback::readNext()
{
    // The host may cancel from within show() or skipped(), both of which are followed by this
    // call.
    if (m_cancelled)
        return;
    std::weak_ptr<ReaderPlayback> weak = weak_from_this();
    // The task shares ownership of the frame queue, so next() can finish even if the playback is
    // gone.
    std::shared_ptr<FramesAhead> frames = m_frames;
    m_step = platform::dispatch::background<std::shared_ptr<platform::media::Frame>>(
        [frames](const platform::dispatch::Task&) { return frames->next(); },
        [weak](std::shared_ptr<platform::media::Frame> frame) {
            auto self = weak.lock();
            if (!self || self->m_cancelled)
                return;
            // No frame, a time that is not finite, and a time past the end all finish the run. NaN
            // needs its own test because its comparison with the end is false.
            if (!frame || !std::isfinite(frame->time) || frame->time > self->m_request.to + kEndSlack) {
                self->end(Outcome::ended);
                return;
            }
            self->m_pending = std::move(frame);
            self->pace(self->m_pending->time);
        });
}

void ReaderPlayback::pace(double seconds)
{
    // The first frame read sets the zero of the schedule, not the requested start. If it is at
    // 5.02 s it is due at m_start, and a frame at 5.06 s is due 0.04 s later.
    if (!m_hasBase) {
        m_hasBase = true;
        m_base = seconds;
    }
    const FramePacing pacing = paceFrame(m_host->clock(), m_start + (seconds - m_base), m_host->isRendering());
    switch (pacing.action) {
    case FramePacing::Action::skip:
        // Let go before the next read, so the playback does not hold two frames at once.
        m_pending.reset();
        m_host->skipped();
        readNext();
        return;
    case FramePacing::Action::wait: {
        std::weak_ptr<ReaderPlayback> weak = weak_from_this();
        // The frame waits in m_pending meanwhile; convert() takes it from there. The item is kept
        // in m_sleep so that cancel() can reach it.
        m_sleep = platform::dispatch::WorkItem::make([weak, seconds] {
            if (auto self = weak.lock(); self && !self->m_cancelled)
                self->convert(seconds);
        });
        platform::dispatch::mainAfter(pacing.wait, m_sleep);
        return;
    }
    case FramePacing::Action::show: convert(seconds); return;
    }
}

void ReaderPlayback::convert(double seconds)
{
    struct Converted {
        SourcePicture pixels;
        QImage picture;
    };
    std::weak_ptr<ReaderPlayback> weak = weak_from_this();
    // Moved out, so that from here only the task and the picture made from it keep the frame in
    // use.
    std::shared_ptr<platform::media::Frame> frame = std::move(m_pending);
    m_step = platform::dispatch::background<Converted>(
        [frame](const platform::dispatch::Task&) {
            Converted converted;
            // The picture keeps its frame, which returns to the pool once the picture is let go.
            if (frame)
                converted.pixels = SourcePicture(frame, &frame->image);
            // The image holds a reference to the pixels too, so either of the two keeps the frame
            // from returning to the pool.
            converted.picture = imageSharing(converted.pixels);
            return converted;
        },
        [weak, seconds](Converted converted) {
            auto self = weak.lock();
            if (!self || self->m_cancelled)
                return;
            // A frame without a picture is passed over and does not end the run.
            if (!converted.picture.isNull())
                self->m_host->show(converted.picture, converted.pixels, seconds);
            self->readNext();
        });
}

void ReaderPlayback::end(Outcome outcome)
{
    if (m_frames)
        m_frames->stop();
    // Comes last, so that nothing here is used after the host, which may let go of this run, has
    // been told.
    m_host->finished(outcome);
}

} // namespace preview
