#pragma once
// One run of reader playback: a file's range decoded frame after frame off the main thread at
// the playback size, each frame paced against the media clock and skipped when it is late while
// a render runs, with the file's sound started at the same moment. Main thread only; the decodes
// and conversions run on pool threads one at a time, and the main thread never waits on them.

#include <QImage>
#include <filesystem>
#include <memory>

#include "app/preview/AudioPlayer.hpp"
#include "app/preview/FramesAhead.hpp"
#include "app/preview/Preview.hpp"
#include "platform/dispatch/Task.hpp"
#include "platform/dispatch/WorkItem.hpp"
#include "platform/media/FramePool.hpp"

namespace platform::media {
class SequentialReader;
struct Frame;
} // namespace platform::media

namespace preview {

class ReaderPlayback : public std::enable_shared_from_this<ReaderPlayback> {
public:
    enum class Outcome {
        ended,      // the range ended, or the reader could not start
        handedOver, // the file cannot be played by the reader: step through it instead
    };

    struct Request {
        std::filesystem::path file;
        double from = 0.0;
        double to = 0.0;
        int divisor = 1;
        double volume = 1.0;
        // The frames are decoded into; the picture shown holds its frame until it is replaced.
        platform::media::FramePool frames;
    };

    // What one run asks of its owner, on the main thread: the controller implements every member
    // (one host per run), and so do the tests' fakes.
    class Host {
    public:
        virtual ~Host() = default;
        // Seconds on the media clock.
        virtual double clock() = 0;
        // A render is running: late frames are skipped.
        virtual bool isRendering() = 0;
        // A converted frame at presentation time `seconds`: the picture, and the same pixels as the
        // preview's source picture (shared, not copied).
        virtual void show(const QImage& picture, const SourcePicture& pixels, double seconds) = 0;
        // A frame was skipped for being late.
        virtual void skipped() = 0;
        // The sound has just started; the player is kept by the owner until the end.
        virtual void soundStarted(std::shared_ptr<AudioPlayer> sound) = 0;
        // Not called after cancel().
        virtual void finished(Outcome outcome) = 0;
    };

    // Frames shown and frames skipped, as the owner counts them.
    struct Counts {
        int shown = 0;
        int skipped = 0;
    };

    static std::shared_ptr<ReaderPlayback> start(Request request, std::unique_ptr<Host> host);

    // The host is called no more after this, and no frame is shown.
    void cancel();
    bool isCancelled() const { return m_cancelled; }

    ReaderPlayback(Request request, std::unique_ptr<Host> host);
    ~ReaderPlayback();
    ReaderPlayback(const ReaderPlayback&) = delete;
    ReaderPlayback& operator=(const ReaderPlayback&) = delete;

private:
    struct Opened;
    void open();
    void opened(const std::shared_ptr<Opened>& result);
    void startClock();
    void readNext();
    void pace(double seconds);
    void convert(double seconds);
    void end(Outcome outcome);

    Request m_request;
    std::unique_ptr<Host> m_host;
    std::shared_ptr<FramesAhead> m_frames;
    // The frame read and not yet shown or skipped.
    std::shared_ptr<platform::media::Frame> m_pending;
    // The task in flight (open, read or convert) and the pending sleep.
    platform::dispatch::TaskHandle m_step;
    std::shared_ptr<platform::dispatch::WorkItem> m_sleep;
    bool m_cancelled = false;
    bool m_hasBase = false;
    double m_base = 0.0;
    double m_start = 0.0;
};

} // namespace preview
