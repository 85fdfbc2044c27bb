#pragma once
// Work over a byte range of frame size spread over the thread pool, a short range in one go: one
// thread alone zeroing (and first touching) buffers took a fifth of a spatial grade that makes a
// dozen textures, and copying a 1920x1080 float frame in or out took 3 ms.

#include <algorithm>
#include <cstddef>

#include <tbb/blocked_range.h>

#include "platform/threads/ParallelFor.hpp"

namespace platform::gpu::cpu {

// Calls body(begin, end) over pieces that together cover [0, length).
template<typename Body> void inByteChunks(std::size_t length, const Body& body)
{
    constexpr std::size_t kChunk = 256 * 1024;
    if (length < 4 * kChunk) {
        body(std::size_t(0), length);
        return;
    }
    platform::threads::parallelFor(tbb::blocked_range<std::size_t>(0, (length + kChunk - 1) / kChunk),
                      [&](const tbb::blocked_range<std::size_t>& r) {
                          body(r.begin() * kChunk, std::min(length, r.end() * kChunk));
                      });
}

} // namespace platform::gpu::cpu
