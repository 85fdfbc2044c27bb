// Evaluating a prepared grade on one colour, in double precision: the reference form of a grade
// that the GPU interpreter reproduces.

#include <algorithm>
#include <cmath>

#include "core/engine/Prepared.hpp"
#include "core/model/TransferFormulas.hpp"
#include "core/model/TransferFunction.hpp"

namespace ColorEngine {

namespace {

// log2(1e-6 / 0.18): the zone of a colour too dark (or NaN) to measure.
constexpr double kDarkestZone = -17.457637380991763;
constexpr double kMiddleGrey = 0.18;
// DaVinci Intermediate code of 0.18.
constexpr double kIntermediateGrey = 0.33604327238485526;

// The three helpers below work channel by channel; the working signal is linear light between
// decodeDI and encodeDI.
RGB decodeDI(const RGB& rgb)
{
    return {decodeIntermediate(rgb.x), decodeIntermediate(rgb.y), decodeIntermediate(rgb.z)};
}
RGB encodeDI(const RGB& rgb)
{
    return {encodeIntermediate(rgb.x), encodeIntermediate(rgb.y), encodeIntermediate(rgb.z)};
}
RGB encodeSRGB(const RGB& rgb)
{
    // Qualified, because the RGB overload in this unnamed namespace hides the scalar function from
    // an unqualified call.
    return {ColorEngine::encodeSRGB(rgb.x), ColorEngine::encodeSRGB(rgb.y), ColorEngine::encodeSRGB(rgb.z)};
}

double smoothstep(double t) { return t * t * (3.0 - 2.0 * t); }
// NaN fails the comparison and becomes 0, so it cannot travel on into a zone weight or a clamped
// output.
double clamp01(double x) { return x >= 0 ? std::min(x, 1.0) : 0.0; }
RGB clamp01(const RGB& rgb) { return {clamp01(rgb.x), clamp01(rgb.y), clamp01(rgb.z)}; }

RGB mix(const RGB& from, const RGB& to, double level) { return from + (to - from) * level; }

// Open/level/source of one bracket while a range of steps runs.
struct Bracket {
    bool open = false;
    double level = 1.0;
    RGB source;

    void begin(const RGB& rgb, double l)
    {
        open = true;
        level = l;
        source = rgb;
    }
    RGB end(const RGB& rgb)
    {
        // An end marker whose begin lies outside the range has no source to blend with, so the
        // colour passes unchanged.
        if (!open)
            return rgb;
        open = false;
        return mix(source, rgb, level);
    }
};

} // namespace

RGB Prepared::run(const Step& step, const RGB& rgb) const
{
    if (const auto* transform = std::get_if<CSTStep>(&step))
        return transform->apply(rgb);
    if (const auto* correction = std::get_if<Correction>(&step)) {
        const Prepared& q = *correction->grade;
        // The flag is this grade's, not the correction's: steps exchange Intermediate code, while
        // preCurve expects linear light and postCurve returns it. The colour is therefore decoded
        // before the pair and encoded again after it.
        if (m_usesIntermediate)
            return encodeDI(q.postCurve(q.preCurve(decodeDI(rgb))));
        return q.postCurve(q.preCurve(rgb));
    }
    if (const auto* lut = std::get_if<Lut>(&step)) {
        const RGB sampled = lut->tetrahedral ? lut->cube->sampleTetrahedral(rgb) : lut->cube->sample(rgb);
        return mix(rgb, sampled, lut->intensity);
    }
    // Neighbourhood corrections and bracket markers leave a single colour alone.
    return rgb;
}

// Key and window are tracked separately, each with its own source colour. With a window nested in
// a key, the window end blends first and the key end then blends that result with the colour from
// before the key.
RGB Prepared::runAll(std::span<const Step> steps, const RGB& input, const PicturePlace* place) const
{
    RGB rgb = input;
    Bracket key;
    Bracket window;
    for (const Step& step : steps) {
        if (const auto* begin = std::get_if<KeyBegin>(&step)) {
            // The matte is measured once, on the colour entering the bracket, so corrections
            // inside it cannot alter their own selection.
            const double m = begin->qualifier.matte(rgb);
            key.begin(rgb, begin->qualifier.finesse ? begin->qualifier.finesse->level(m) : m);
        } else if (std::holds_alternative<KeyEnd>(step)) {
            rgb = key.end(rgb);
        } else if (const auto* opening = std::get_if<WindowBegin>(&step)) {
            // Without a position no mask can be evaluated, so the window counts as fully covering
            // and its corrections apply in full.
            const double level =
                place ? WindowSettings::matte(opening->parameters, place->u, place->v, place->ratio) : 1.0;
            window.begin(rgb, level);
        } else if (std::holds_alternative<WindowEnd>(step)) {
            rgb = window.end(rgb);
        } else {
            rgb = run(step, rgb);
        }
    }
    return rgb;
}

RGB Prepared::preCurve(const RGB& input) const
{
    RGB rgb = input * m_gain;
    if (m_balance)
        rgb = *m_balance * rgb;
    if (m_hasWheels) {
        const double y = dot(m_luminance, rgb);
        // The zone is the distance from middle grey in stops. The test also sends NaN to the
        // darkest zone, keeping log2 away from zero and negative luminance.
        const double z = y >= 1e-6 ? std::log2(y / kMiddleGrey) : kDarkestZone;
        const double ws = 1.0 - smoothstep(clamp01((z + 3.0) / 3.0));
        const double wh = smoothstep(clamp01(z / 3.0));
        // Shadow weight is zero from middle grey up and highlight weight is zero from there down.
        // At 0.72, z is 2, so highlights get 20/27, about 0.74, and mids the remaining 0.26; at
        // 0.18 mids get everything.
        const double wm = std::max(1.0 - ws - wh, 0.0);
        // The global exponent is added unweighted. Exponents count stops: a sum of 1 doubles the
        // channel.
        const RGB e =
            ws * m_wheelExponents[0] + wm * m_wheelExponents[1] + wh * m_wheelExponents[2] + m_wheelExponents[3];
        rgb = {rgb.x * std::exp2(e.x), rgb.y * std::exp2(e.y), rgb.z * std::exp2(e.z)};
    }
    if (m_usesIntermediate)
        rgb = encodeDI(rgb);
    return rgb;
}

RGB Prepared::postCurve(const RGB& input) const
{
    RGB rgb = input;
    if (m_primaries)
        rgb = m_primaries->apply(rgb);
    if (m_colourCurves) {
        RGB curved = rgb;
        for (size_t c = 0; c < 3; ++c)
            if (m_curves[c + 1])
                curved[c] = m_curves[c + 1]->apply(rgb[c]);
        // All channels get one offset, the luma before the curves minus the luma after: 0.40
        // turned into 0.45 lowers each by 0.05.
        rgb = curved + (dot(ToneCurve::lumaWeights, rgb) - dot(ToneCurve::lumaWeights, curved));
    }
    if (m_curves[0]) {
        const double y = dot(ToneCurve::lumaWeights, rgb);
        // The curve sees only luma and its change is added equally, so differences between
        // channels survive.
        rgb = rgb + (m_curves[0]->apply(y) - y);
    }
    if (m_hueCurves)
        rgb = m_hueCurves->apply(rgb);
    if (m_legacyContrast) {
        const double k = m_grade.contrast;
        const double p = m_usesIntermediate ? kIntermediateGrey : kMiddleGrey;
        // The pivot maps to itself. The power is taken on the magnitude and the sign restored,
        // since pow of a negative base with a fractional exponent is NaN. With pivot 0.18 and
        // contrast 2, 0.36 becomes 0.72 and -0.36 becomes -0.72.
        for (size_t c = 0; c < 3; ++c)
            rgb[c] = std::copysign(p * std::pow(std::fabs(rgb[c]) / p, k), rgb[c]);
    }
    if (m_legacySaturation) {
        const double y = dot(m_luminance, rgb);
        rgb = Vec3::splat(y) + (rgb - y) * m_grade.saturation;
    }
    if (m_usesIntermediate)
        rgb = decodeDI(rgb);
    return rgb;
}

std::span<const Prepared::Step> Prepared::stepRange(std::size_t begin, std::size_t end) const
{
    // Requires m_steps to hold a value. Bounds beyond the list shrink to an empty range: 7 to 9 of
    // five steps gives none.
    const std::span<const Step> all(*m_steps);
    const size_t last = std::min(end, all.size());
    const size_t first = std::min(begin, last);
    return all.subspan(first, last - first);
}

RGB Prepared::curveInput(const RGB& rgb) const
{
    if (m_steps)
        return runAll(stepRange(0, size_t(std::max(m_curveIndex, 0))), rgb);
    RGB decoded = rgb;
    if (!m_bypassInput)
        decoded = m_inputMatrix * m_inputCurve->decode(rgb);
    else if (m_usesIntermediate)
        decoded = decodeDI(rgb);
    return preCurve(decoded);
}

RGB Prepared::outputFromCurves(const RGB& input) const
{
    if (m_steps)
        return runAll(stepRange(size_t(std::max(m_curveIndex, 0)), m_steps->size()), input);
    RGB rgb = postCurve(input);
    // postCurve has already decoded to linear light, so a bypassed output must be encoded again to
    // leave in Intermediate.
    if (m_bypassOutput)
        return m_usesIntermediate ? encodeDI(rgb) : rgb;
    rgb = m_outputMatrix * rgb;
    if (m_displayOutput) {
        // Compression has to precede the clamp, which would otherwise flatten everything above 1
        // first.
        if (m_softHighlights)
            rgb = compressHighlights(rgb);
        rgb = clamp01(rgb);
    }
    return m_outputCurve->encode(rgb);
}

RGB Prepared::outputRGB(const RGB& rgb) const
{
    // The steps run in one pass rather than through curveInput and outputFromCurves, because a
    // bracket spanning the curve index would lose its source at the split.
    if (m_steps)
        return runAll(*m_steps, rgb);
    return outputFromCurves(curveInput(rgb));
}

RGB Prepared::outputRGB(const RGB& rgb, const PicturePlace& place) const
{
    if (m_steps)
        return runAll(*m_steps, rgb, &place);
    return outputFromCurves(curveInput(rgb));
}

RGB Prepared::apply(const RGB& rgb) const { return previewRGB(outputRGB(rgb)); }

RGB Prepared::previewRGB(const RGB& rgb) const
{
    if (!m_preview)
        return rgb;
    return encodeSRGB(m_preview->matrix * m_preview->decode->decode(rgb));
}

} // namespace ColorEngine
