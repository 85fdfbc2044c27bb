/*
 * Copies a frame row by row into an image that owns its pixels; an image that cannot be allocated
 * comes back null, with nothing copied.
 */
#include "app/preview/FrameImages.hpp"

#include <cstring>

QImage frameImage(const FinalCutLink::FrameImage& frame)
{
    QImage image(int(frame.width), int(frame.height), QImage::Format_RGBA16FPx4_Premultiplied);
    if (image.isNull())
        return image;
    const auto* pixels = reinterpret_cast<const unsigned char*>(frame.pixels.data());
    for (std::uint32_t y = 0; y < frame.height; ++y)
        std::memcpy(image.scanLine(int(y)), pixels + y * frame.bytesPerRow(), frame.bytesPerRow());
    return image;
}
