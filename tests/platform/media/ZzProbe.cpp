/*
 * Prints the size and four channel values of one pixel from the file named in PROBE_FILE, or skips
 * without it.
 */
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include "media/FrameReader.hpp"
TEST(ZzProbe, Pixel)
{
    const char* env = std::getenv("PROBE_FILE");
    if (!env) GTEST_SKIP();
    platform::media::FrameReader reader(env);
    const auto f = reader.frame({});
    const float* p = f.image.pixel(1, 1);
    std::printf("%dx%d %.6f %.6f %.6f %.6f\n", f.image.width, f.image.height, p[0], p[1], p[2], p[3]);
}
