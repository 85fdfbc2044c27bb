/*
 * Runs a producer on a background thread and hands its frames to next() through a bounded queue.
 * One mutex guards the queue and both end flags, and one condition variable wakes either side on
 * every change. Frames decoded before the end are still handed out, while stop() discards them.
 */
#include "app/preview/FramesAhead.hpp"

#include "platform/dispatch/Task.hpp"
#include "platform/media/MediaError.hpp"

namespace preview {

std::shared_ptr<FramesAhead> FramesAhead::start(std::unique_ptr<platform::media::SequentialReader> reader,
                                                std::size_t depth, platform::media::FramePool pool)
{
    auto frames = std::make_shared<FramesAhead>(std::move(reader), depth, std::move(pool));
    // The task holds its own reference, so the object outlives its owner until produce() returns;
    // stop() is what ends it early.
    platform::dispatch::runInBackground([frames] { frames->produce(); });
    return frames;
}

FramesAhead::FramesAhead(std::unique_ptr<platform::media::SequentialReader> reader, std::size_t depth,
                         platform::media::FramePool frames)
    : m_reader(std::move(reader)), m_depth(std::max<std::size_t>(depth, 1)), m_frames(std::move(frames))
{
}

void FramesAhead::produce()
{
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stopped || m_ready.size() < m_depth; });
            if (m_stopped)
                return;
        }
        // Decoding runs unlocked so next() can take frames meanwhile. A frame finished after
        // stop() is still queued, but next() tests m_stopped first and never returns it.
        std::shared_ptr<platform::media::Frame> frame = m_frames.take();
        try {
            if (!m_reader->next(*frame))
                frame.reset();
        } catch (const platform::media::MediaError&) {
            frame.reset();
        }
        const std::lock_guard lock(m_mutex);
        if (frame)
            m_ready.push_back(std::move(frame));
        else
            m_ended = true;
        m_changed.notify_all();
        if (m_ended)
            return;
    }
}

std::shared_ptr<platform::media::Frame> FramesAhead::next()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_stopped || m_ended || !m_ready.empty(); });
    if (m_stopped || m_ready.empty())
        return nullptr;
    std::shared_ptr<platform::media::Frame> frame = std::move(m_ready.front());
    m_ready.pop_front();
    m_changed.notify_all();
    return frame;
}

void FramesAhead::stop()
{
    const std::lock_guard lock(m_mutex);
    m_stopped = true;
    m_ready.clear();
    m_changed.notify_all();
}

} // namespace preview
