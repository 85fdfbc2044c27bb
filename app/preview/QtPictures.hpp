#pragma once
// The preview's pictures to and from Qt images: sources are re-tagged, not colour-converted, so
// their code values reach the grade unchanged.

#include <QImage>

#include "app/preview/Bitmap.hpp"
#include "app/preview/Preview.hpp"

namespace preview {

// Premultiplied float RGBA of the image's code values; none for a null image.
SourcePicture sourceOf(const QImage& image);
// The decoded picture as a premultiplied float image (a copy, code values unchanged).
QImage imageOf(const platform::media::Image& picture);
// The picture as a premultiplied float image over the picture's own pixels (no copy); the picture
// lives as long as the image. Null for an empty picture.
QImage imageSharing(const SourcePicture& picture);
// The bitmap as a premultiplied RGBA8 image (a copy).
QImage imageOf(const Bitmap& bitmap);

} // namespace preview
