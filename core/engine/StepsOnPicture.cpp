/*
 * Runs the steps of a prepared grade over a whole picture, keeping a full picture between steps so
 * that the neighbourhood corrections can read around each pixel. Those corrections replace the
 * current picture one at a time, while stretches of other steps between them run pixel by pixel. A
 * key with an active finesse becomes a bracket: its start saves the picture and a matte, the steps
 * inside change the current picture, and its end blends the two by the matte.
 */
#include "core/engine/StepsOnPicture.hpp"

#include <algorithm>

#include "core/engine/GaussianBlur.hpp"
#include "core/engine/LocalContrast.hpp"
#include "core/engine/NoiseReduction.hpp"
#include "core/engine/PictureRows.hpp"
#include "core/engine/Sharpen.hpp"

namespace ColorEngine {
namespace {

// Sharpening with the radii of the whole picture's width (sharpen::apply takes the picture's own).
Picture sharpenAt(const SharpenSettings& settings, const Picture& picture, int imageWidth)
{
    const std::array<double, 3> sigmas = sharpen::sigmas(settings, imageWidth);
    std::array<Picture, 3> levels;
    // Each level is blurred from the unsharpened picture, not from the level before it.
    for (size_t i = 0; i < levels.size(); ++i)
        levels[i] = blur(picture, gaussianWeights(sigmas[i]));
    // Starting from a copy carries over the fourth value of each pixel, which the loop does not
    // write.
    Picture out = picture;
    forEachRow(picture.height, [&](int y) {
        for (int x = 0; x < picture.width; ++x) {
            const FloatRGB rgb = sharpen::combine(settings, picture.rgb(x, y), levels[0].rgb(x, y), levels[1].rgb(x, y),
                                                  levels[2].rgb(x, y));
            std::copy(rgb.begin(), rgb.end(), out.pixel(x, y));
        }
    });
    return out;
}

// True for steps that need the whole picture. A key start without an active finesse is not one, so
// it stays in a per-pixel run.
bool pictureStep(const Prepared::Step& step)
{
    if (const auto* begin = std::get_if<Prepared::KeyBegin>(&step))
        return begin->qualifier.finesse && begin->qualifier.finesse->isActive();
    return std::holds_alternative<SharpenSettings>(step) || std::holds_alternative<LocalContrastSettings>(step) ||
        std::holds_alternative<NoiseSettings>(step);
}

} // namespace

Picture runStepsOnPicture(const Prepared& prepared, const Picture& input, int imageWidth)
{
    if (!prepared.steps())
        return input;
    const std::vector<Prepared::Step>& steps = *prepared.steps();
    Picture current = input;
    Picture source;
    Picture key;
    // Engaged exactly while a bracket is open; source and key mean something only then.
    std::optional<MatteFinesse> finesse;
    auto perPixel = [&](auto f) {
        forEachRow(current.height, [&](int y) {
            for (int x = 0; x < current.width; ++x)
                f(x, y, current.pixel(x, y));
        });
    };
    size_t i = 0;
    while (i < steps.size()) {
        const Prepared::Step& step = steps[i];
        if (const auto* s = std::get_if<SharpenSettings>(&step)) {
            current = sharpenAt(*s, current, imageWidth);
        } else if (const auto* l = std::get_if<LocalContrastSettings>(&step)) {
            current = localContrast::apply(*l, current, imageWidth);
        } else if (const auto* n = std::get_if<NoiseSettings>(&step)) {
            current = noiseReduction::apply(*n, current, imageWidth);
        } else if (pictureStep(step)) {
            // The three other kinds of picture step were taken above, so this one must be a
            // KeyBegin and std::get cannot throw.
            const QualifierSettings& qualifier = std::get<Prepared::KeyBegin>(step).qualifier;
            finesse = qualifier.finesse;
            source = current;
            key = Picture(current.width, current.height);
            perPixel([&](int x, int y, float* px) {
                std::fill_n(key.pixel(x, y), 4, float(qualifier.matte({px[0], px[1], px[2]})));
            });
            // The same threshold as kMinimumMatteSigma in the GPU passes; the two must change
            // together or the results will differ. A sigma of exactly 0.3 leaves the key
            // unblurred.
            if (finesse->sigma(imageWidth) > 0.3)
                key = blur(key, gaussianWeights(finesse->sigma(imageWidth)));
        } else if (finesse && std::holds_alternative<Prepared::KeyEnd>(step)) {
            // A level of 0 restores the saved picture and 1 keeps the graded one: source 0.2,
            // graded 0.6 and level 0.25 give 0.3.
            perPixel([&](int x, int y, float* px) {
                const double k = finesse->level(double(key.pixel(x, y)[0]));
                for (int c = 0; c < 3; ++c)
                    px[c] = float(source.pixel(x, y)[c] + (px[c] - source.pixel(x, y)[c]) * k);
            });
            // Closes the bracket, so that the KeyEnd of a later key without an active finesse goes
            // to a per-pixel run.
            finesse.reset();
        } else {
            // Starting at i + 1 puts at least one step in the run, so the loop always advances.
            // With steps exposure, curve, sharpen, the run from 0 ends at 2 and sharpen is handled
            // next.
            size_t end = i + 1;
            while (end < steps.size() && !pictureStep(steps[end]) &&
                   !(finesse && std::holds_alternative<Prepared::KeyEnd>(steps[end])))
                ++end;
            const std::span<const Prepared::Step> run(steps.data() + i, end - i);
            perPixel([&](int x, int y, float* px) {
                // Pixel centres as fractions of the picture: in a 4 x 2 picture, pixel (1, 0) lies
                // at (0.375, 0.25) with aspect 2.
                const PicturePlace place{(x + 0.5) / current.width, (y + 0.5) / current.height,
                                         double(current.width) / current.height};
                const RGB rgb = prepared.runAll(run, {px[0], px[1], px[2]}, &place);
                px[0] = float(rgb.x);
                px[1] = float(rgb.y);
                px[2] = float(rgb.z);
            });
            i = end;
            continue;
        }
        ++i;
    }
    return current;
}

} // namespace ColorEngine
