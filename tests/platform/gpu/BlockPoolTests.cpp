/*
 * Checks a pool that keeps returned memory blocks for reuse, first directly and then through the
 * CPU device's buffers. Memory is filled with a nonzero pattern before it goes back, so stale
 * bytes would show up in the next taker's zero check.
 */
#include <algorithm>
#include <cstdint>

#include <gtest/gtest.h>

#include "platform/gpu/Gpu.hpp"
#include "platform/gpu/cpu/BlockPool.hpp"

namespace {

using platform::gpu::cpu::BlockPool;

// Above the pool's minimum, so a returned block is kept, and not a round size.
constexpr size_t kBlock = 3 * BlockPool::kMinimumBlock + 17;

bool allZero(const unsigned char* bytes, size_t length)
{
    return std::all_of(bytes, bytes + length, [](unsigned char b) { return b == 0; });
}

TEST(BlockPool, AReusedBlockComesBackZeroed)
{
    BlockPool pool(4 * kBlock);
    unsigned char* first = pool.take(kBlock);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 64, 0u);
    std::fill(first, first + kBlock, 0xab);
    pool.give(first, kBlock);
    EXPECT_GT(pool.heldBytes(), 0u);
    unsigned char* second = pool.take(kBlock);
    // The same address proves that the block was reused, which gives the zero check below its
    // meaning.
    EXPECT_EQ(second, first);
    EXPECT_TRUE(allZero(second, kBlock));
    EXPECT_EQ(pool.heldBytes(), 0u);
    pool.give(second, kBlock);
}

TEST(BlockPool, KeepsNoMoreThanItsCapacityAndNoSmallBlocks)
{
    // Room for one block with 64 bytes to spare, but not for two.
    BlockPool pool(kBlock + 64);
    unsigned char* a = pool.take(kBlock);
    unsigned char* b = pool.take(kBlock);
    unsigned char* small = pool.take(1000);
    ASSERT_TRUE(a && b && small);
    pool.give(a, kBlock);
    const size_t held = pool.heldBytes();
    EXPECT_GE(held, kBlock);
    pool.give(b, kBlock); // no room: freed
    pool.give(small, 1000);
    EXPECT_EQ(pool.heldBytes(), held);
    // A block of another size is not handed out for this one.
    unsigned char* other = pool.take(2 * kBlock);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, a);
    EXPECT_TRUE(allZero(other, 2 * kBlock));
    pool.give(other, 2 * kBlock);
}

TEST(BlockPool, DeviceBuffersStartZeroedWhenTheirMemoryIsReused)
{
    const auto device = platform::gpu::cpuDevice();
    const std::vector<unsigned char> pattern(kBlock, 0x5c);
    for (int round = 0; round < 3; ++round) {
        // Released at the end of the round, after the pattern is written, so the next round's
        // buffer may get the same memory.
        auto buffer = device->makeBuffer(kBlock);
        ASSERT_TRUE(buffer);
        std::vector<unsigned char> read(kBlock, 1);
        ASSERT_TRUE(buffer->read(0, read.data(), read.size()));
        EXPECT_TRUE(allZero(read.data(), read.size())) << "round " << round;
        ASSERT_TRUE(buffer->write(0, pattern.data(), pattern.size()));
    }
}

} // namespace
