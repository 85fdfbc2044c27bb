#pragma once
// Internal to the media layer: a decoded picture into premultiplied float RGBA without any colour
// management. YUV becomes RGB with the matrix and range the frame or the file declares; when
// neither says, HD and larger pictures are taken as BT.709 and smaller ones as BT.601, and YUV is
// taken as video range. Every bit of the source is kept.

#include <optional>

extern "C" {
#include <libavutil/frame.h>
}

#include "platform/media/Image.hpp"
#include "platform/media/MediaInfo.hpp"

namespace platform::media::pixels {

// Kr and Kb of a matrix; the fallback for pictures that declare none follows their size.
struct LumaWeights {
    double kr = 0.2126;
    double kb = 0.0722;
};
LumaWeights lumaWeights(MatrixCoefficients matrix, int width, int height);

// The frame as an image; none when the frame holds no picture or a format nothing can read.
std::optional<Image> toImage(const AVFrame& frame, const ColorTags& fileTags, double pixelAspect);
// The same into an image whose storage is reused when its size fits; false (the image then
// unspecified) where the other gives none.
bool toImage(const AVFrame& frame, const ColorTags& fileTags, double pixelAspect, Image& image);

} // namespace platform::media::pixels
