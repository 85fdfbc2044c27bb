// The curve histogram of colours and of pictures.

#include <cmath>

#include <gtest/gtest.h>

#include "app/preview/CurveHistogram.hpp"

namespace {

using preview::Bitmap;
using preview::CurveHistogram;

int sum(const std::vector<int>& v)
{
    int n = 0;
    for (int x : v)
        n += x;
    return n;
}

// A level is the value times 255, cut down to a whole number: 0.5 gives 127.5 and lands in bin
// 127, and red's luma of 0.2126 gives 54.2 and lands in bin 54.
TEST(CurveHistogram, RecordsChannelsHueAndLuma)
{
    CurveHistogram h;
    h.record({1.0, 0.0, 0.0});
    EXPECT_EQ(h.bins[0][255], 1);
    EXPECT_EQ(h.hue[0], 1);
    EXPECT_EQ(h.luma[54], 1);
    h.record({0.5, 0.5, 0.5});
    EXPECT_EQ(sum(h.hue), 1) << "grey has no hue";
    EXPECT_EQ(h.luma[127], 1);
    h.record({0.0, 0.0, 1.0});
    // Blue lies at -90 degrees on the chroma plane: -120, so 240 from red.
    EXPECT_EQ(sum(h.hue), 2);
    EXPECT_EQ(h.hue[240], 1);
}

// A channel is counted on its own, so a bad one leaves the other two in place. Hue and luma need
// all three and are left out. Infinity is dropped, not clamped into bin 255.
TEST(CurveHistogram, NonFiniteChannelsCountOnlyWhereTheyMay)
{
    CurveHistogram h;
    h.record({0.2, NAN, 0.6});
    EXPECT_EQ(h.bins[0][51], 1);
    EXPECT_EQ(h.bins[2][153], 1);
    EXPECT_EQ(sum(h.bins[1]), 0);
    EXPECT_EQ(sum(h.hue), 0);
    EXPECT_EQ(sum(h.luma), 0);
    CurveHistogram blue;
    blue.record({0.2, 0.4, INFINITY});
    EXPECT_EQ(sum(blue.bins[0]), 1);
    EXPECT_EQ(sum(blue.bins[2]), 0);
    EXPECT_EQ(sum(blue.luma), 0);
}

TEST(CurveHistogram, MergesEveryBin)
{
    CurveHistogram a;
    a.record({1.0, 0.0, 0.0});
    CurveHistogram b = a;
    b.merge(a);
    EXPECT_EQ(b.bins[0][255], 2);
    EXPECT_EQ(b.hue[0], 2);
    EXPECT_EQ(b.luma[54], 2);
}

Bitmap flat(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    Bitmap p{width, height, std::vector<std::uint8_t>(std::size_t(width) * std::size_t(height) * 4, 255)};
    for (std::size_t i = 0; i < p.bytes.size(); i += 4) {
        p.bytes[i] = r;
        p.bytes[i + 1] = g;
        p.bytes[i + 2] = b;
    }
    return p;
}

// A width of 1280 is read at every second pixel in both directions, giving 640 by 5. Pictures
// count no hue, even for the coloured (10, 20, 30); an empty picture equals a fresh histogram.
TEST(CurveHistogram, PicturesAreCountedAtMost640Wide)
{
    const CurveHistogram h = CurveHistogram::ofPicture(flat(1280, 10, 10, 20, 30));
    EXPECT_EQ(h.bins[0][10], 640 * 5);
    EXPECT_EQ(sum(h.hue), 0);
    const CurveHistogram small = CurveHistogram::ofPicture(flat(100, 3, 10, 20, 30));
    EXPECT_EQ(small.bins[2][30], 300);
    EXPECT_EQ(CurveHistogram::ofPicture(Bitmap{}), CurveHistogram());
}

TEST(CurveHistogram, LumaBetweenTwoBinsSplitsEvenly)
{
    // (0, 160, 181) weighs 127.5002: each pixel gives 8 sixteenths to bin 127 and 8 to bin 128.
    const CurveHistogram h = CurveHistogram::ofPicture(flat(64, 2, 0, 160, 181));
    EXPECT_EQ(h.luma[127], 64);
    EXPECT_EQ(h.luma[128], 64);
    // (0, 178, 5) weighs 127.667: 5 and 11 sixteenths.
    const CurveHistogram uneven = CurveHistogram::ofPicture(flat(16, 1, 0, 178, 5));
    // Adding 8 rounds the sixteenths to whole pixels: 80 gives 88 / 16 = 5 and 176 gives 184 / 16
    // = 11.
    EXPECT_EQ(uneven.luma[127], (16 * 5 + 8) / 16);
    EXPECT_EQ(uneven.luma[128], (16 * 11 + 8) / 16);
}

TEST(CurveHistogram, FromGpuCounters)
{
    // The counters lie end to end: three channels of 256, hue with 360 from 768, luma with 256
    // from 1128. Different counts in each show up a swapped section.
    std::vector<std::uint32_t> counters(CurveHistogram::gpuCount, 0);
    counters[5] = 1;
    counters[256 + 6] = 2;
    counters[512 + 7] = 3;
    counters[768 + 359] = 4;
    counters[1128 + 255] = 5;
    const CurveHistogram h = CurveHistogram::fromCounters(counters);
    EXPECT_EQ(h.bins[0][5], 1);
    EXPECT_EQ(h.bins[1][6], 2);
    EXPECT_EQ(h.bins[2][7], 3);
    EXPECT_EQ(h.hue[359], 4);
    EXPECT_EQ(h.luma[255], 5);
}

} // namespace
