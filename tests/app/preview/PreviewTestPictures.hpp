#pragma once
// Small source pictures and grades for the preview's tests.

#include <cmath>
#include <memory>

#include "app/preview/Preview.hpp"
#include "tests/support/GradeBuilders.hpp"

namespace preview_test {

// Premultiplied float RGBA from a function of (x, y) giving r, g, b, a.
template<typename F> preview::SourcePicture picture(int width, int height, F colour)
{
    auto image = std::make_shared<platform::media::Image>();
    image->width = width;
    image->height = height;
    image->rgba.resize(std::size_t(width) * std::size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::array<float, 4> c = colour(x, y);
            float* p = image->rgba.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
            for (int k = 0; k < 3; ++k)
                p[k] = c[std::size_t(k)] * c[3];
            p[3] = c[3];
        }
    return image;
}

// A grey-blue ramp with a saturated orange patch, edges, a skin-toned strip and some noise.
inline preview::SourcePicture scene(int width, int height)
{
    return picture(width, height, [=](int x, int y) -> std::array<float, 4> {
        const float noise = 0.03f * std::sin(float(x * 12.9898 + y * 78.233) * 43758.5453f);
        const float u = float(x) / float(width - 1);
        if (y > height / 4 && y < height * 3 / 4 && x > width / 3 && x < width * 2 / 3)
            return {0.85f + noise, 0.35f + noise, 0.08f, 1.0f};
        if (y >= height * 3 / 4)
            return {0.62f + 0.2f * u, 0.45f + 0.15f * u, 0.36f + 0.1f * u, 1.0f};
        return {0.2f + 0.6f * u + noise, 0.25f + 0.5f * u + noise, 0.3f + 0.4f * u + noise, 1.0f};
    });
}

// A transform, primaries, curves, a qualifier with finesse, a window, sharpening and noise reduction.
inline Grade everything()
{
    using builders::stage;
    Grade s = builders::spatialSettings(0.3);
    ToneCurve curve;
    curve.points = {0.0, 0.32, 0.6, 0.82, 1.0};
    s.curves = std::map<CurveChannel, ToneCurve>{{CurveChannel::master, curve}};
    Grade input =
        builders::withTransform(builders::transform(Gamut::rec709, Transfer::srgb, Gamut::rec709, Transfer::linear));
    Grade output =
        builders::withTransform(builders::transform(Gamut::rec709, Transfer::linear, Gamut::rec709, Transfer::gamma24));
    return builders::graded(
        {builders::flow({Flow::input}, input),
         builders::flow({Flow::qualifier, stage(CorrectionStage::exposure), Flow::noiseReduction, Flow::sharpen,
                         stage(CorrectionStage::wheels), stage(CorrectionStage::curves), Flow::window},
                        s),
         builders::flow({Flow::output}, output)});
}

} // namespace preview_test
