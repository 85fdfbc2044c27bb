/*
 * Keeps large blocks in a free list keyed by size, so that a later buffer of the same rounded size
 * reuses them. Both take() and give() round the length alike, so a block must come back with the
 * length it was taken with. The mutex covers just the list and the byte count; allocating, zeroing
 * and freeing happen outside it.
 */
#include "platform/gpu/cpu/BlockPool.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "platform/gpu/cpu/ByteChunks.hpp"

namespace platform::gpu::cpu {

void zeroBytes(unsigned char* bytes, size_t length)
{
    inByteChunks(length, [&](size_t begin, size_t end) { std::memset(bytes + begin, 0, end - begin); });
}

BlockPool::~BlockPool()
{
    for (const auto& [length, block] : m_free)
        std::free(block);
}

unsigned char* BlockPool::take(size_t length, bool zeroed)
{
    // aligned_alloc needs a multiple of the alignment: 100 bytes become 128.
    const size_t size = rounded(length);
    unsigned char* block = nullptr;
    if (size >= kMinimumBlock) {
        const std::lock_guard<std::mutex> guard(m_lock);
        if (const auto found = m_free.find(size); found != m_free.end()) {
            block = found->second;
            m_free.erase(found);
            m_held -= size;
        }
    }
    if (!block)
        block = static_cast<unsigned char*>(std::aligned_alloc(64, size));
    // A reused block still holds its last owner's bytes; the padding past length is not cleared.
    if (block && zeroed)
        zeroBytes(block, length);
    return block;
}

void BlockPool::give(unsigned char* block, size_t length)
{
    if (!block)
        return;
    const size_t size = rounded(length);
    if (size >= kMinimumBlock) {
        const std::lock_guard<std::mutex> guard(m_lock);
        // m_held never exceeds m_capacity, so this subtraction cannot wrap.
        if (size <= m_capacity - m_held) {
            m_free.emplace(size, block);
            m_held += size;
            return;
        }
    }
    std::free(block);
}

size_t BlockPool::heldBytes() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_held;
}

BlockPool& BlockPool::shared()
{
    // An eighth of the memory, at most 2 GiB: two spatial grades of 4K float frames.
    // Never destroyed: buffers held by other statics give their blocks back at exit.
    static BlockPool* const pool = new BlockPool([] {
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGE_SIZE);
        // If sysconf fails, the capacity is 0 and give() frees every block.
        const size_t memory = pages > 0 && pageSize > 0 ? size_t(pages) * size_t(pageSize) : 0;
        return std::min(memory / 8, size_t(2) << 30);
    }());
    return *pool;
}

} // namespace platform::gpu::cpu
