#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/media/FramePool.hpp"

namespace {

using platform::media::Frame;
using platform::media::FramePool;

std::shared_ptr<Frame> marked(const FramePool& pool, float mark)
{
    std::shared_ptr<Frame> frame = pool.take();
    frame->image.width = 1;
    frame->image.height = 1;
    frame->image.rgba.assign(4, mark);
    return frame;
}

} // namespace

// A frame comes back when its last holder lets go, its picture and storage as they were; no more
// than the spares wait, and a frame still held never does.
TEST(FramePool, FramesComeBackWithTheirPicturesUpToTheSpares)
{
    const FramePool pool(2);
    std::shared_ptr<Frame> first = marked(pool, 5.0f);
    const Frame* object = first.get();
    const float* storage = first->image.rgba.data();
    first.reset();
    ASSERT_EQ(pool.waiting(), 1u);
    const std::shared_ptr<Frame> again = pool.take();
    EXPECT_EQ(again.get(), object);
    EXPECT_EQ(again->image.rgba.data(), storage);
    EXPECT_EQ(again->image.rgba, std::vector<float>(4, 5.0f));
    EXPECT_EQ(pool.waiting(), 0u);

    std::vector<std::shared_ptr<Frame>> taken;
    for (int i = 0; i < 4; ++i)
        taken.push_back(marked(pool, float(i)));
    const FramePool sameAsPool = pool;
    taken.clear();
    EXPECT_EQ(sameAsPool.waiting(), 2u) << "the others were freed";
    EXPECT_NE(pool.take().get(), again.get()) << "the frame held is not handed out";
}

// Frames let go after their pool is gone are freed (the sanitizer builds check it).
TEST(FramePool, FramesMayOutliveTheirPool)
{
    std::shared_ptr<Frame> frame;
    {
        std::optional<FramePool> pool(std::in_place, 1);
        frame = marked(*pool, 1.0f);
    }
    EXPECT_EQ(frame->image.rgba.size(), 4u);
    frame.reset();
}
