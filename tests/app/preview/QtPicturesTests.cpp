// Decoded pictures handed to Qt without a copy.

#include <QImage>
#include <memory>

#include <gtest/gtest.h>

#include "app/preview/QtPictures.hpp"

namespace {

TEST(QtPictures, ASharedImageReadsThePicturesOwnPixelsAndKeepsThemAlive)
{
    auto picture = std::make_shared<platform::media::Image>();
    picture->width = 3;
    picture->height = 2;
    picture->rgba.resize(3 * 2 * 4, 0.0f);
    // Row 1 times width 3 plus column 2, times four floats: the last pixel, which a wrong row
    // length would miss.
    float* pixel = picture->rgba.data() + (1 * 3 + 2) * 4;
    pixel[0] = 0.25f;
    pixel[1] = 0.5f;
    pixel[2] = 0.75f;
    pixel[3] = 1.0f;
    const float* pixels = picture->rgba.data();
    QImage image = preview::imageSharing(picture);
    // A weak pointer sees whether the picture still exists without keeping it alive; after the
    // reset only the image can be its owner.
    std::weak_ptr<const platform::media::Image> watched = picture;
    picture.reset();
    ASSERT_FALSE(watched.expired()) << "the image keeps its pixels";
    EXPECT_EQ(image.size(), QSize(3, 2));
    EXPECT_EQ(reinterpret_cast<const float*>(image.constBits()), pixels) << "no copy";
    EXPECT_NEAR(image.pixelColor(2, 1).greenF(), 0.5f, 1e-4);
    image = QImage();
    EXPECT_TRUE(watched.expired());
    // No picture and a picture without pixels both give a null image instead of an error.
    EXPECT_TRUE(preview::imageSharing(nullptr).isNull());
    EXPECT_TRUE(preview::imageSharing(std::make_shared<platform::media::Image>()).isNull());
}

} // namespace
