#pragma once
// A playback reader's frames decoded a few ahead on a pool thread, so that decoding the next frame
// overlaps showing and rendering the current one. Frames are taken one at a time, in order; each is
// decoded into a frame of the pool, which it rejoins once nobody holds it.

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

#include "platform/media/FramePool.hpp"
#include "platform/media/SequentialReader.hpp"

namespace preview {

class FramesAhead : public std::enable_shared_from_this<FramesAhead> {
public:
    // Starts decoding at once, keeping at most `depth` frames ready.
    static std::shared_ptr<FramesAhead> start(std::unique_ptr<platform::media::SequentialReader> reader,
                                              std::size_t depth, platform::media::FramePool frames);

    // Waits (off the main thread) for the next frame; none at the end of the range, after a
    // decode failure, or once stopped.
    std::shared_ptr<platform::media::Frame> next();
    // Ends the decoding; a waiting next() returns none.
    void stop();

    FramesAhead(std::unique_ptr<platform::media::SequentialReader> reader, std::size_t depth,
                platform::media::FramePool frames);

private:
    void produce();

    std::unique_ptr<platform::media::SequentialReader> m_reader;
    const std::size_t m_depth;
    const platform::media::FramePool m_frames;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::shared_ptr<platform::media::Frame>> m_ready;
    bool m_ended = false;
    bool m_stopped = false;
};

} // namespace preview
