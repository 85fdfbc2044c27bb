#pragma once
// Size and orientation changes of decoded pictures; values are averaged, never re-encoded.

#include <vector>

#include "platform/media/Image.hpp"
#include "platform/media/MediaInfo.hpp"

namespace platform::media {

// The picture scaled to exactly width x height by area averaging (each output pixel is the mean
// of the source area it covers).
Image resized(Image image, int width, int height);

// The picture scaled down, keeping its shape, so that its longer side is at most maxSize;
// unchanged when it already fits or maxSize is 0 or less.
Image scaledToFit(Image image, int maxSize);

// The same two from a picture that is left as it is, so that a reader's full-size picture keeps
// its storage for the next frame; these always make a new picture.
Image resizedCopy(const Image& image, int width, int height);
Image scaledToFitCopy(const Image& image, int maxSize);
// resizedCopy into `into`, in its storage when it has room, with `scratch` for the rows on the way
// (a reader keeps both from frame to frame).
void resizedInto(const Image& image, int width, int height, Image& into, std::vector<float>& scratch);

// The picture as the display transform shows it; only quarter turns and mirrorings are applied,
// any other transform leaves the picture as stored.
Image oriented(Image image, const DisplayTransform& transform);

} // namespace platform::media
