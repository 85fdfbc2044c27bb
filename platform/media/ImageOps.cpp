/*
 * Resizes pictures by area averaging and turns or mirrors them by whole quarter turns. Resizing
 * first computes which source samples each output column and row covers, then filters horizontally
 * into a scratch buffer and vertically from there into the result. The fitting functions derive a
 * size from the longest side and use the same path. Requests that change nothing return the
 * picture as it is.
 */
#include "platform/media/ImageOps.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace platform::media {
namespace {

// For each output sample: the first source sample and the weights of the sources it covers.
struct Footprint {
    int first = 0;
    std::vector<float> weights;
};

// Each output sample covers `step` source samples and weights them by overlap. For 5 samples made
// into 2 the step is 2.5: the first output covers samples 0 to 2 with overlaps 1, 1 and 0.5,
// normalised to 0.4, 0.4 and 0.2. When enlarging, an output that lies inside one source sample
// just repeats it.
std::vector<Footprint> footprints(int sourceSize, int size)
{
    std::vector<Footprint> result(static_cast<std::size_t>(size));
    const double step = static_cast<double>(sourceSize) / size;
    for (int i = 0; i < size; ++i) {
        const double begin = i * step;
        const double end = std::min((i + 1) * step, static_cast<double>(sourceSize));
        Footprint& f = result[i];
        f.first = std::min(static_cast<int>(std::floor(begin)), sourceSize - 1);
        // The minus one leaves out a sample that begins exactly where the footprint ends: an end
        // of 2.0 gives last = 1. The clamp keeps rounding from reaching past the source or before
        // `first`.
        const int last = std::clamp(static_cast<int>(std::ceil(end)) - 1, f.first, sourceSize - 1);
        double total = 0.0;
        for (int j = f.first; j <= last; ++j) {
            const double overlap = std::min(end, j + 1.0) - std::max(begin, static_cast<double>(j));
            f.weights.push_back(static_cast<float>(std::max(overlap, 0.0)));
            total += std::max(overlap, 0.0);
        }
        // Without any overlap there is nothing to normalise by, so the first sample counts fully;
        // this also avoids dividing by zero.
        if (total <= 0.0) {
            f.weights.assign(1, 1.0f);
            continue;
        }
        for (float& w : f.weights)
            w = static_cast<float>(w / total);
    }
    return result;
}

// Compares exactly, so a value such as 0.9999 is not a unit and makes oriented() leave the picture
// alone.
int quarterUnit(double value)
{
    if (value == 1.0)
        return 1;
    if (value == -1.0)
        return -1;
    return value == 0.0 ? 0 : 2; // 2: not a unit
}

} // namespace

Image resized(Image image, int width, int height)
{
    if (image.empty() || width <= 0 || height <= 0)
        return {};
    if (width == image.width && height == image.height)
        return image;
    return resizedCopy(image, width, height);
}

Image resizedCopy(const Image& image, int width, int height)
{
    Image result;
    std::vector<float> scratch;
    resizedInto(image, width, height, result, scratch);
    return result;
}

// `into` must be another object than `image`, because its width and height are overwritten before
// the source's are read for the pixel aspect. Passing the same `into` and `scratch` again lets
// their storage be reused.
void resizedInto(const Image& image, int width, int height, Image& into, std::vector<float>& scratch)
{
    if (image.empty() || width <= 0 || height <= 0) {
        into = {};
        return;
    }
    if (width == image.width && height == image.height) {
        into = image;
        return;
    }
    const std::vector<Footprint> columns = footprints(image.width, width);
    const std::vector<Footprint> rows = footprints(image.height, height);

    std::vector<float>& horizontal = scratch;
    // Has the new width but still the old height. It must start at zero because the loop below
    // adds into it.
    horizontal.assign(static_cast<std::size_t>(width) * image.height * 4, 0.0f);
    for (int y = 0; y < image.height; ++y) {
        const float* in = image.rgba.data() + static_cast<std::size_t>(y) * image.width * 4;
        float* out = horizontal.data() + static_cast<std::size_t>(y) * width * 4;
        for (int x = 0; x < width; ++x, out += 4) {
            const Footprint& f = columns[x];
            for (std::size_t k = 0; k < f.weights.size(); ++k) {
                const float* p = in + static_cast<std::size_t>(f.first + static_cast<int>(k)) * 4;
                for (int c = 0; c < 4; ++c)
                    out[c] += p[c] * f.weights[k];
            }
        }
    }
    into.width = width;
    into.height = height;
    // Pixels stretch to keep the displayed shape: halving only the width doubles the aspect.
    into.pixelAspect =
        image.pixelAspect * (static_cast<double>(image.width) / width) / (static_cast<double>(image.height) / height);
    into.rgba.assign(static_cast<std::size_t>(width) * height * 4, 0.0f);
    for (int y = 0; y < height; ++y) {
        const Footprint& f = rows[y];
        float* out = into.rgba.data() + static_cast<std::size_t>(y) * width * 4;
        for (std::size_t k = 0; k < f.weights.size(); ++k) {
            const float* in = horizontal.data() + static_cast<std::size_t>(f.first + static_cast<int>(k)) * width * 4;
            const float w = f.weights[k];
            for (int i = 0; i < width * 4; ++i)
                out[i] += in[i] * w;
        }
    }
}

Image scaledToFit(Image image, int maxSize)
{
    const int longer = std::max(image.width, image.height);
    if (maxSize <= 0 || image.empty() || longer <= maxSize)
        return image;
    return scaledToFitCopy(image, maxSize);
}

Image scaledToFitCopy(const Image& image, int maxSize)
{
    const int longer = std::max(image.width, image.height);
    if (maxSize <= 0 || image.empty() || longer <= maxSize)
        return image;
    // For 1920x1080 and a maxSize of 100 the scale is about 0.052, giving 100x56. A very thin
    // picture keeps at least one pixel on its short side.
    const double scale = static_cast<double>(maxSize) / longer;
    const int width = std::max(1, static_cast<int>(std::lround(image.width * scale)));
    const int height = std::max(1, static_cast<int>(std::lround(image.height * scale)));
    // Rounding 56.25 to 56 would otherwise make resizedCopy report an aspect of about 0.996
    // instead of 1.
    const double pixelAspect = image.pixelAspect; // same shape: the pixels keep theirs
    Image result = resizedCopy(image, std::min(width, maxSize), std::min(height, maxSize));
    result.pixelAspect = pixelAspect;
    return result;
}

Image oriented(Image image, const DisplayTransform& transform)
{
    const int a = quarterUnit(transform.a), b = quarterUnit(transform.b);
    const int c = quarterUnit(transform.c), d = quarterUnit(transform.d);
    // Accepts either a and d or b and c as the non-zero pair, which means quarter turns and
    // mirrors; for anything else the picture is returned unchanged.
    const bool axisAligned = (a != 2 && b != 2 && c != 2 && d != 2) &&
        ((a != 0 && d != 0 && b == 0 && c == 0) || (a == 0 && d == 0 && b != 0 && c != 0));
    if (image.empty() || !axisAligned || transform.isIdentity())
        return image;
    const bool swaps = a == 0;
    Image result;
    result.width = swaps ? image.height : image.width;
    result.height = swaps ? image.width : image.height;
    // A quarter turn exchanges a pixel's width and height, hence the reciprocal.
    result.pixelAspect = swaps ? 1.0 / image.pixelAspect : image.pixelAspect;
    result.rgba.resize(image.rgba.size());
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // Map the pixel centre and shift the result into the positive quadrant.
            int tx = a * x + c * y;
            int ty = b * x + d * y;
            // Only one of a and c is non-zero, so the sum is the sign of that axis. With b = 1 and
            // c = -1, a 4x2 picture becomes 2x4, and pixel (3, 0) maps to (0, 3), then shifts to
            // (1, 3).
            if (a + c < 0)
                tx += result.width - 1;
            if (b + d < 0)
                ty += result.height - 1;
            const float* in = image.pixel(x, y);
            float* out = result.rgba.data() + (static_cast<std::size_t>(ty) * result.width + tx) * 4;
            std::copy(in, in + 4, out);
        }
    }
    return result;
}

} // namespace platform::media
