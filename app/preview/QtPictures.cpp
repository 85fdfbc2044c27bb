/*
 * Converts between Qt images and the preview's pictures, either copying the pixels or wrapping a
 * picture's own. Float pictures are packed, with width x 4 floats to a row, while Qt's rows are
 * reached by their scan lines. Null or empty input gives a null result.
 */
#include "app/preview/QtPictures.hpp"

#include <cstring>

namespace preview {

SourcePicture sourceOf(const QImage& image)
{
    if (image.isNull())
        return nullptr;
    QImage floats = image.convertToFormat(QImage::Format_RGBA32FPx4_Premultiplied);
    // The conversion itself gives a null image when it fails, for example for want of memory.
    if (floats.isNull())
        return nullptr;
    auto picture = std::make_shared<platform::media::Image>();
    picture->width = floats.width();
    picture->height = floats.height();
    picture->rgba.resize(std::size_t(picture->width) * std::size_t(picture->height) * 4);
    const std::size_t row = std::size_t(picture->width) * 4 * sizeof(float);
    // Copied by rows, so padding in Qt's rows stays out of the packed picture: at width 2, row 1
    // starts at float 8.
    for (int y = 0; y < picture->height; ++y)
        std::memcpy(picture->rgba.data() + std::size_t(y) * std::size_t(picture->width) * 4, floats.constScanLine(y),
                    row);
    return picture;
}

QImage imageOf(const platform::media::Image& picture)
{
    QImage image(picture.width, picture.height, QImage::Format_RGBA32FPx4_Premultiplied);
    if (image.isNull())
        return image;
    const std::size_t row = std::size_t(picture.width) * 4 * sizeof(float);
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(image.scanLine(y), picture.pixel(0, y), row);
    return image;
}

QImage imageSharing(const SourcePicture& picture)
{
    if (!picture || picture->empty())
        return {};
    // This extra reference keeps the pixels alive until Qt runs the cleanup function, when the
    // last image sharing them is gone. Since the data is passed as const, writing to the image
    // makes Qt copy it first.
    auto* kept = new SourcePicture(picture);
    return QImage(
        reinterpret_cast<const uchar*>(picture->rgba.data()), picture->width, picture->height,
        qsizetype(picture->width) * 4 * qsizetype(sizeof(float)), QImage::Format_RGBA32FPx4_Premultiplied,
        [](void* info) { delete static_cast<SourcePicture*>(info); }, kept);
}

QImage imageOf(const Bitmap& bitmap)
{
    if (bitmap.empty())
        return {};
    // The inner image only borrows the bytes; copy() lets the result outlive the bitmap.
    return QImage(bitmap.bytes.data(), bitmap.width, bitmap.height, bitmap.width * 4,
                  QImage::Format_RGBA8888_Premultiplied)
        .copy();
}

} // namespace preview
