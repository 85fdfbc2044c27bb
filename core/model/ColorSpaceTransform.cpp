/*
 * Holds the decisions and scalar curves behind a colour-space conversion. It tells whether the
 * forward OOTF and the gamut table apply, builds a transform from older tool settings, and
 * supplies the tone curve, the intermediate encoding and the highlight compression. The settings
 * are stored as JSON through one field table that serves both directions.
 */
#include "core/model/ColorSpaceTransform.hpp"

#include <algorithm>
#include <cmath>

#include "core/model/JsonFields.hpp"

namespace {

constexpr std::string_view kInputTool = "CST de entrada";

} // namespace

bool ColorSpaceTransform::appliesOOTF() const
{
    // An absent setting counts as off, and a set one has no effect unless the output transfer has
    // a display gamma.
    return transfer::displayGamma(outputTransfer) && forwardOOTF.value_or(false);
}

// A table that is not available becomes a null pointer, which makes the answer false whatever the
// settings are.
bool ColorSpaceTransform::usesGamutLUT() const
{
    const auto& lut = ResolveGamutLUT::values();
    return usesGamutLUT(lut ? &*lut : nullptr);
}

bool ColorSpaceTransform::usesGamutLUT(const ResolveGamutLUT::Table* lut) const
{
    return outputGamut == Gamut::rec709 && toneMapping == ToneMapping::davinci &&
        gamutMapping == GamutMapping::saturationCompression && transfer::displayGamma(outputTransfer) && lut != nullptr;
}

// Only gamuts and transfers trade places. Tone mapping, gamut mapping and OOTF are carried over,
// so this is not a numerical inverse, though swapping twice restores the original.
ColorSpaceTransform ColorSpaceTransform::swapped() const
{
    ColorSpaceTransform result = *this;
    std::swap(result.inputGamut, result.outputGamut);
    std::swap(result.inputTransfer, result.outputTransfer);
    return result;
}

bool ColorSpaceTransform::valid() const
{
    return gamut::matrix(inputGamut).has_value() && gamut::matrix(outputGamut).has_value();
}

ColorSpaceTransform ColorSpaceTransform::legacy(std::string_view tool, const LegacySource& source)
{
    // Anything other than davinci is taken as linear Rec.709.
    const bool davinci = source.workingSpace == WorkingSpace::davinci;
    const Gamut workingGamut = davinci ? Gamut::davinci : Gamut::rec709;
    const Transfer workingTransfer = davinci ? Transfer::intermediate : Transfer::linear;

    ColorSpaceTransform result;
    // The input tool goes from the source's space to the working space without tone mapping. Any
    // other tool name is treated as the output direction, with Rec.709 and sRGB filling in for
    // absent settings.
    if (tool == kInputTool) {
        result.inputGamut = source.gamut;
        result.inputTransfer = source.transfer;
        result.outputGamut = workingGamut;
        result.outputTransfer = workingTransfer;
        result.toneMapping = ToneMapping::none;
    } else {
        result.inputGamut = workingGamut;
        result.inputTransfer = workingTransfer;
        result.outputGamut = source.outputGamut.value_or(Gamut::rec709);
        result.outputTransfer = source.outputTransfer.value_or(Transfer::srgb);
        result.toneMapping = source.highlightMapping == HighlightMapping::soft ? ToneMapping::soft : ToneMapping::none;
    }
    return result;
}

double ColorSpaceTransform::davinciToneMap(double x)
{
    constexpr int last = int(davinciToneCurve.size()) - 1;
    // Written so that NaN fails the comparison and becomes 0 along with negatives, which keeps the
    // table index valid.
    const double code = ColorEngine::encodeIntermediate(x >= 0 ? x : 0.0);
    const double a = std::min(code, 1.0) * last;
    // Stopping one short of the end leaves a right-hand neighbour: at code 1 the fraction is 1 and
    // the last entry comes out exactly.
    const int i = std::min(int(a), last - 1);
    return davinciToneCurve[size_t(i)] + (a - i) * (davinciToneCurve[size_t(i + 1)] - davinciToneCurve[size_t(i)]);
}

double ColorSpaceTransform::applyForwardOOTF(double x)
{
    // Negatives are cut to 0 first, since a fractional power of a negative number is NaN.
    return std::pow(std::max(ResolveGamutLUT::oetf(x), 0.0), 2.4);
}

namespace {

// The stored fields, in the order they are read.
constexpr auto kColorSpaceTransformFields = std::tuple{
    json::required("inputGamut", &ColorSpaceTransform::inputGamut),
    json::required("inputTransfer", &ColorSpaceTransform::inputTransfer),
    json::required("outputGamut", &ColorSpaceTransform::outputGamut),
    json::required("outputTransfer", &ColorSpaceTransform::outputTransfer),
    json::required("toneMapping", &ColorSpaceTransform::toneMapping),
    json::optional("forwardOOTF", &ColorSpaceTransform::forwardOOTF),
    json::optional("gamutMapping", &ColorSpaceTransform::gamutMapping),
};

} // namespace

json::Value json::Coding<ColorSpaceTransform>::encode(const ColorSpaceTransform& t)
{
    return encodeFields(t, kColorSpaceTransformFields);
}

ColorSpaceTransform json::Coding<ColorSpaceTransform>::decode(const Value& value)
{
    return decodeFields<ColorSpaceTransform>(value, kColorSpaceTransformFields);
}

namespace ColorEngine {

double encodeIntermediate(double x)
{
    // The two pieces meet at the threshold, both giving about 0.0274. The straight one also takes
    // zero and negatives, where the logarithm could fail; an input of 1 gives about 0.514.
    return x > 0.00262409 ? (std::log2(x + 0.0075) + 7.0) * 0.07329248 : x * 10.44426855;
}

RGB compressHighlights(const RGB& rgb)
{
    constexpr double knee = 0.35;
    constexpr double range = 0.65;
    const double m = std::max({rgb.x, rgb.y, rgb.z});
    // Also true for a NaN peak, and it ensures that the division by m below is by a positive
    // number.
    if (!(m > knee))
        return rgb;
    const double over = m - knee;
    // One factor for all channels keeps their ratios. A peak of 1 gives over 0.65 and a new peak
    // of 0.35 + 0.65 * 0.65 / 1.3 = 0.675; larger peaks approach 1.
    return rgb * ((knee + range * over / (over + range)) / m);
}

} // namespace ColorEngine
