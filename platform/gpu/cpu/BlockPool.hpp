#pragma once
// Large host blocks kept after their buffer is gone and handed to the next buffer of the same
// size: a frame of spatial passes makes a dozen frame-sized textures, and fresh pages cost a page
// fault each (a quarter of such a frame went to the kernel). Blocks come back zeroed, like new ones.

#include <cstddef>
#include <map>
#include <mutex>
#include <vector>

namespace platform::gpu::cpu {

class BlockPool {
public:
    // Blocks smaller than this go straight to the allocator.
    static constexpr size_t kMinimumBlock = size_t(1) << 20;

    explicit BlockPool(size_t capacity) : m_capacity(capacity) { }
    ~BlockPool();
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    // A 64-byte aligned block of at least `length` bytes, zeroed unless asked not to; nullptr when
    // memory runs out.
    unsigned char* take(size_t length, bool zeroed = true);
    // Gives back a block from take(length); it is kept while the pool has room, freed otherwise.
    void give(unsigned char* block, size_t length);

    size_t heldBytes() const;

    // The pool of the CPU device's buffers, a bounded share of the machine's memory.
    static BlockPool& shared();

private:
    static size_t rounded(size_t length) { return (length + 63) / 64 * 64; }

    mutable std::mutex m_lock;
    std::multimap<size_t, unsigned char*> m_free;
    size_t m_held = 0;
    size_t m_capacity;
};

// Zeroes `length` bytes, on several threads when they are many.
void zeroBytes(unsigned char* bytes, size_t length);

} // namespace platform::gpu::cpu
