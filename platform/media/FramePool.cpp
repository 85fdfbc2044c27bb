/*
 * Hands out frames as shared pointers whose deleter puts the frame back on a locked waiting list
 * instead of freeing it. The list lives in a shared state that copies of the pool hold in common.
 */
#include "platform/media/FramePool.hpp"

#include <mutex>
#include <vector>

namespace platform::media {

struct FramePool::State {
    explicit State(std::size_t spares) : capacity(spares) { }

    // A frame beyond the spares is freed on return, outside the lock.
    void giveBack(std::unique_ptr<Frame> frame)
    {
        const std::lock_guard guard(lock);
        if (waiting.size() < capacity)
            waiting.push_back(std::move(frame));
    }

    std::mutex lock;
    std::vector<std::unique_ptr<Frame>> waiting;
    const std::size_t capacity;
};

FramePool::FramePool(std::size_t spares) : m_state(std::make_shared<State>(spares)) { }

std::shared_ptr<Frame> FramePool::take() const
{
    std::unique_ptr<Frame> frame;
    {
        const std::lock_guard guard(m_state->lock);
        if (!m_state->waiting.empty()) {
            // The frame returned last is reused first.
            frame = std::move(m_state->waiting.back());
            m_state->waiting.pop_back();
        }
    }
    if (!frame)
        frame = std::make_unique<Frame>();
    // The deleter holds the state only weakly, so frames in use don't keep a destroyed pool alive;
    // once the state is gone, `owned` just frees the frame.
    return std::shared_ptr<Frame>(frame.release(), [home = std::weak_ptr<State>(m_state)](Frame* released) {
        std::unique_ptr<Frame> owned(released);
        if (const std::shared_ptr<State> state = home.lock())
            state->giveBack(std::move(owned));
    });
}

std::size_t FramePool::waiting() const
{
    const std::lock_guard guard(m_state->lock);
    return m_state->waiting.size();
}

} // namespace platform::media
