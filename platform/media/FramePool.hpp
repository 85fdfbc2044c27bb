#pragma once
// Frames whose pictures serve again. A frame taken from the pool comes back to it when its last
// holder lets it go, and a reader then decodes a later picture into the same storage instead of a
// fresh, cleared one: playback neither allocates nor clears a picture per frame, and the allocator
// is not left holding the freed frames of every thread that touched them. Copies of a pool are the
// same pool; any thread may take frames and let them go, and frames may outlive the pool.

#include <cstddef>
#include <memory>

#include "platform/media/FrameReader.hpp"

namespace platform::media {

class FramePool {
public:
    // Frames kept waiting when nobody holds them; more are freed. By default a player's frames in
    // flight (a few decoded ahead, one waiting for its time, the one shown, the one rendering), so
    // that a player starting over finds them all again.
    static constexpr std::size_t kDefaultSpares = 8;

    FramePool() : FramePool(kDefaultSpares) { }
    explicit FramePool(std::size_t spares);

    // A frame that came back, its picture as it was left, or a new empty one.
    std::shared_ptr<Frame> take() const;
    std::size_t waiting() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace platform::media
