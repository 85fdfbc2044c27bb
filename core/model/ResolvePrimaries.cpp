/*
 * Turns primaries settings into a per-colour function and stores them as JSON. Prepared checks the
 * list lengths, converts the settings into ready-made terms and selects one of sixteen instances
 * of applyPrimaries, so the work per colour has no tests for unused stages. That function runs
 * balance, lift/gain/offset/gamma, contrast, a luma shift, the log wheels and saturation, in that
 * order, each stage reading the result of the one before. The shadows, highlights and midDetail
 * strengths take no part in it and leave only through local() and the JSON.
 */
#include "core/model/ResolvePrimaries.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/model/ColorEngineGamuts.hpp"
#include "core/model/WhiteBalance.hpp"

namespace {

// Keeps the reciprocal of a zero or negative gain finite, at most 1e6.
constexpr double kMinGain = 1e-6;
constexpr double kNeutralOffset = 25.0;
constexpr double kNeutralSaturation = 50.0;
// Leaves at least 0.001 for 1 - high, which divides the highlight wheel's ramp.
constexpr double kMaxHighRange = 0.999;

bool allFinite(const std::vector<double>& values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

bool finiteOrAbsent(const std::optional<double>& value) { return !value || std::isfinite(*value); }

Vec3 triple(const std::vector<double>& values) { return {values[0], values[1], values[2]}; }

} // namespace

bool ResolvePrimaries::isNeutral() const { return *this == ResolvePrimaries(); }

bool ResolvePrimaries::valid() const
{
    // The lengths must match exactly here, while Prepared also accepts longer lists. No ranges are
    // tested: a negative gain or a contrast of 5 is valid.
    const bool counts = lift.size() == 4 && gamma.size() == 4 && gain.size() == 4 && offset.size() == 3 &&
        shadow.size() == 3 && midtone.size() == 3 && highlight.size() == 3;
    if (!counts)
        return false;
    for (const auto* list : {&lift, &gamma, &gain, &offset, &shadow, &midtone, &highlight})
        if (!allFinite(*list))
            return false;
    for (const double v : {contrast, pivot, saturation, lowRange, highRange})
        if (!std::isfinite(v))
            return false;
    return finiteOrAbsent(temperature) && finiteOrAbsent(tint) && finiteOrAbsent(shadows) &&
        finiteOrAbsent(highlights) && finiteOrAbsent(midDetail);
}

LocalContrastSettings ResolvePrimaries::local() const
{
    return {shadows.value_or(0.0), highlights.value_or(0.0), midDetail.value_or(0.0), true};
}

// --- scalar helpers ------------------------------------------------------------

double ResolvePrimaries::liftTerm(double lift) { return 2.0 * lift / std::max(1.0 - 2.0 * lift, 1e-6); }

double ResolvePrimaries::gammaPower(double gamma) { return gamma >= 0 ? 1.0 / (4.0 * gamma + 1.0) : 1.0 - 4.0 * gamma; }

double ResolvePrimaries::signedPow(double x, double power)
{
    // Skips pow for the neutral power. Otherwise the sign is set aside first, because pow of a
    // negative base with a fractional power is NaN: -0.25 to the power 0.5 gives -0.5.
    if (power == 1.0)
        return x;
    return std::copysign(std::pow(std::abs(x), power), x);
}

// A rounded max(x, 0). The parabola meets both straight parts in value and slope: it is 0 with
// slope 0 at -0.08, 0.02 at 0, and 0.08 with slope 1 at 0.08.
double ResolvePrimaries::ramp(double x)
{
    constexpr double knee = 0.08;
    if (x > knee)
        return x;
    if (x < -knee)
        return 0.0;
    return (x + knee) * (x + knee) / (4.0 * knee);
}

// --- built-in balance ------------------------------------------------------------

namespace {

constexpr double kMaxTemperature = 4000.0;
constexpr double kMaxTint = 100.0;
constexpr double kReferenceKelvin = 6500.0;
// The distance in uv for one tint unit, so the full tint of 100 moves the white by 0.01.
constexpr double kTintStep = 1e-4;
// The locus point at 6500 K without tint.
constexpr Vec3 kReferenceWhite{0.9685832298130608, 1.0, 1.1210545228883013};

// The Planckian locus by the cubic approximation of Kim et al.
ColorEngine::Chromaticity kimLocus(double t)
{
    const double t2 = t * t;
    const double t3 = t2 * t;
    // The temperature selects both polynomials, but y is then computed from x, so x has to come
    // first. whiteBalance asks for 2499 to 10501 K only.
    const double x = t < 4000 ? -0.2661239e9 / t3 - 234358.9 / t2 + 877.6956 / t + 0.17991
                              : -3.0258469e9 / t3 + 2107037.9 / t2 + 222.6347 / t + 0.24039;
    const double x2 = x * x;
    const double x3 = x2 * x;
    double y = 0.0;
    if (t < 2222)
        y = -1.1063814 * x3 - 1.3481102 * x2 + 2.18555832 * x - 0.20219683;
    else if (t < 4000)
        y = -0.9549476 * x3 - 1.37418593 * x2 + 2.09137015 * x - 0.16748867;
    else
        y = 3.081758 * x3 - 5.8733867 * x2 + 3.75112997 * x - 0.37001483;
    return {x, y};
}

} // namespace

Vec3 ResolvePrimaries::temperatureCorrectionAt(double temperature)
{
    const auto& rows = temperatureCorrection;
    // Starts at the second row so that a row below exists. A temperature of 250 falls halfway
    // between the rows 0 and 500 and gives a first factor of 1.0001025. Below -4000 the first two
    // rows would be extrapolated, above 4000 the last row holds; whiteBalance clamps to the table
    // before calling.
    for (size_t i = 1; i < rows.size(); ++i) {
        if (temperature <= rows[i].temperature) {
            const auto& lo = rows[i - 1];
            const auto& hi = rows[i];
            const double t = (temperature - lo.temperature) / (hi.temperature - lo.temperature);
            return lo.factors + (hi.factors - lo.factors) * t;
        }
    }
    return rows.back().factors;
}

std::optional<Mat3> ResolvePrimaries::whiteBalance(double temperature, double tint)
{
    // Only an exact pair of zeros leaves the balance out, which lets Prepared skip the matrix
    // altogether.
    if (temperature == 0 && tint == 0)
        return std::nullopt;
    const double clampedTemperature = std::clamp(temperature, -kMaxTemperature, kMaxTemperature);
    const double clampedTint = std::clamp(tint, -kMaxTint, kMaxTint);
    // A positive temperature lowers the kelvin of the source white: 1500 gives 5000 K. The clamp
    // keeps it within 2500 to 10500 K.
    const double kelvin = kReferenceKelvin - clampedTemperature;

    const ColorEngine::UV below = ColorEngine::uv(kimLocus(kelvin - 1));
    const ColorEngine::UV above = ColorEngine::uv(kimLocus(kelvin + 1));
    const ColorEngine::UV centre = ColorEngine::uv(kimLocus(kelvin));
    // The difference across 2 K approximates the direction of the locus, pointing to lower kelvin.
    // Divided by its length and turned a quarter, it gives a tint step whose size does not depend
    // on how densely the temperatures lie there.
    const double du = below.u - above.u;
    const double dv = below.v - above.v;
    const double length = std::hypot(du, dv);
    const double step = clampedTint * kTintStep;
    // A step perpendicular to the locus; positive tint leads away from green.
    const ColorEngine::UV source{centre.u + step * (dv / length), centre.v - step * (du / length)};

    // The table correction scales the gains before the matrix is built. It follows the temperature
    // alone, so tint with temperature 0 is left uncorrected.
    const Vec3 gains = ColorEngine::coneGains(ColorEngine::xyz(ColorEngine::xy(source)), kReferenceWhite) *
        temperatureCorrectionAt(clampedTemperature);
    return ColorEngine::coneGainMatrix(gains, ColorEngine::rec709);
}

// --- contrast ------------------------------------------------------------------

namespace {

constexpr double kNoContrast = 1e-9;
constexpr double kMinPivot = 0.001;
constexpr double kMaxPivot = 0.999;
// Contrasts from 1 to 2 are divided into ten steps of 0.1, each with a pair of curves, one per
// side of the pivot.
constexpr int kShapeSteps = 10;
constexpr int kLast = ContrastShapes::samples - 1;

using Response = std::array<double, ContrastShapes::samples>;

// The normalised response of one side: the blended curve inverted on the grid x = j/256.
Response response(const ContrastShapes& shapes, int step, double phi, int side)
{
    Response r{};
    for (int j = 0; j <= kLast; ++j) {
        // Curves lie in pairs, so 2 * step + side is this step and two further on is the next one.
        // The last step has no successor and fades towards 0, which makes the inverted response
        // ever steeper as contrast nears 2.
        const double next = step < kShapeSteps - 1 ? shapes.curves[size_t(2 * step + 2 + side)][size_t(j)] : 0.0;
        r[size_t(j)] = (1.0 - phi) * shapes.curves[size_t(2 * step + side)][size_t(j)] + phi * next;
    }
    Response inverse{};
    for (int k = 0; k <= kLast; ++k) {
        const double target = double(k) / kLast;
        if (target <= r[0]) {
            inverse[size_t(k)] = 0.0;
            continue;
        }
        // Finds the first sample that reaches the target. A target above all samples stops at the
        // last interval and extends it; this is the one case where the interval can be flat, and
        // the test below then avoids a division by zero.
        int j = 1;
        while (j < kLast && !(target <= r[size_t(j)]))
            ++j;
        const double x0 = double(j - 1) / kLast;
        const double x1 = double(j) / kLast;
        const double r0 = r[size_t(j - 1)];
        const double r1 = r[size_t(j)];
        inverse[size_t(k)] = r1 > r0 ? x0 + (target - r0) * (x1 - x0) / (r1 - r0) : x1;
    }
    return inverse;
}

double sampleResponse(const Response& t, double u)
{
    // Beyond the grid the last interval continues as a straight line, so values past 0 or 1 are
    // not clipped.
    if (u >= 1)
        return t[kLast] + (u - 1) * (t[kLast] - t[kLast - 1]) * kLast;
    // Negative and NaN positions read as 0, which keeps the conversion to int defined. The cap on
    // i keeps i + 1 inside the table.
    const double a = (u > 0 ? u : 0.0) * kLast;
    const int i = std::min(int(a), kLast - 1);
    return t[size_t(i)] + (a - i) * (t[size_t(i + 1)] - t[size_t(i)]);
}

struct ContrastApply {
    double pivot;
    double operator()(const ResolvePrimaries::Contrast::Linear& k, double x) const
    {
        return pivot + (x - pivot) * k.slope;
    }
    double operator()(const ResolvePrimaries::Contrast::Step&, double x) const
    {
        if (x < pivot)
            return 0.0;
        return x > pivot ? 1.0 : pivot;
    }
    double operator()(const ResolvePrimaries::Contrast::Table& k, double x) const
    {
        // Each side is scaled to run from 0 at the pivot to 1 at black or white. With pivot 0.4,
        // inputs 0.2 and 0.7 both sample at 0.5. The clamped pivot keeps both divisors at 0.001 or
        // more.
        if (x < pivot)
            return pivot - pivot * sampleResponse(k.low, (pivot - x) / pivot);
        return pivot + (1.0 - pivot) * sampleResponse(k.high, (x - pivot) / (1.0 - pivot));
    }
};

} // namespace

std::optional<ResolvePrimaries::Contrast> ResolvePrimaries::Contrast::make(double contrast, double pivot)
{
    const auto& shapes = contrastShapes();
    return make(contrast, pivot, shapes ? &*shapes : nullptr);
}

std::optional<ResolvePrimaries::Contrast> ResolvePrimaries::Contrast::make(double contrast, double pivot,
                                                                           const ContrastShapes* shapes)
{
    if (std::abs(contrast - 1.0) < kNoContrast)
        return std::nullopt;
    Contrast result;
    // Clamped before any kind is chosen, since the table form divides by the pivot and by 1 -
    // pivot.
    result.pivot = std::clamp(pivot, kMinPivot, kMaxPivot);
    if (contrast >= 2.0)
        result.kind = Step{};
    else if (contrast > 1.0 && shapes) {
        // Contrast 1.25 gives f = 2.5, so step 2 and phi 0.5: halfway between the third and fourth
        // curve pairs.
        const double f = (contrast - 1.0) * kShapeSteps;
        const int step = std::min(int(std::floor(f)), kShapeSteps - 1);
        const double phi = f - step;
        result.kind = Table{response(*shapes, step, phi, 0), response(*shapes, step, phi, 1)};
    } else if (contrast > 1.0)
        result.kind = Linear{contrast};
    else
        // Below 1, and NaN, which valid() keeps out of stored projects.
        result.kind = Linear{std::max(contrast, 0.0)};
    return result;
}

double ResolvePrimaries::Contrast::apply(double x) const
{
    return std::visit([&](const auto& k) { return ContrastApply{pivot}(k, x); }, kind);
}

// --- prepared primaries -----------------------------------------------------------

namespace {

constexpr double kWheelCentre = 0.456;
constexpr double kWheelWidth = 0.36;
constexpr double kMinWheelWidth = 1e-4;
constexpr double kMidtonePeak = 0.177;
constexpr double kWheelBias = 0.0075;

using Prepared = ResolvePrimaries::Prepared;

// One evaluation per combination of the optional stages, chosen once when preparing.
template<bool Balance, bool Contrast, bool Wheels, bool Saturation>
RGB applyPrimaries(const Prepared& p, const RGB& input)
{
    RGB rgb = input;
    if constexpr (Balance)
        rgb = *p.balance * rgb;
    RGB v;
    // With gain 1 this maps 0 to twice the lift setting and keeps 1 at 1: lift 0.1 becomes the
    // term 0.25, and 0.25 / 1.25 is 0.2. In general the input 1 / gain lands on 1, before offset
    // and power.
    for (size_t c = 0; c < 3; ++c)
        v[c] = ResolvePrimaries::signedPow(p.offset[c] + (rgb[c] + p.lift[c]) / (p.lift[c] + p.inverseGain[c]),
                                           p.power[c]);
    // The master controls run the same formula on the luma of the input, with the luma of the
    // three offsets added.
    double m = dot(ResolvePrimaries::lumaWeights, p.offset) +
        (dot(ResolvePrimaries::lumaWeights, rgb) + p.liftY) / (p.liftY + p.inverseGainY);
    m = ResolvePrimaries::signedPow(m, p.powerY);
    if constexpr (Contrast) {
        for (size_t c = 0; c < 3; ++c)
            v[c] = p.contrast->apply(v[c]);
        // The luma target needs the same contrast as the channels, or the shift below would undo
        // it.
        m = p.contrast->apply(m);
    }
    // Adds one amount to all channels so that their luma becomes m, which works because the
    // weights sum to 1. Channel lift, gamma and gain therefore change only the differences between
    // channels, while brightness follows the master.
    v = v + (m - dot(ResolvePrimaries::lumaWeights, v));
    if constexpr (Wheels) {
        const double low = p.lowRange;
        const double high = p.highRange;
        // The midtone bell sits inside the two ranges: 0.333 and 0.55 give a centre near 0.432 and
        // a width near 0.078. The minimum width covers equal or reversed ranges.
        const double centre = low + (high - low) * kWheelCentre;
        const double width = std::max((high - low) * kWheelWidth, kMinWheelWidth);
        for (size_t c = 0; c < 3; ++c) {
            // All three wheels read the value from before any of them acts. The bias is subtracted
            // everywhere, so a wheel also moves colours outside its own range slightly.
            const double x = v[c];
            const double z = (x - centre) / width;
            v[c] = x + p.shadow[c] * (ResolvePrimaries::ramp(low - x) - kWheelBias) +
                p.midtone[c] * (kMidtonePeak * std::exp(-0.5 * z * z) - kWheelBias) +
                p.highlight[c] * (ResolvePrimaries::ramp(x - high) / (1.0 - high) - kWheelBias);
        }
    }
    if constexpr (Saturation) {
        // Scales each channel's distance from a grey with its own set of weights; factor 0 leaves
        // just that grey.
        const double y = dot(ResolvePrimaries::saturationWeights, v);
        v = Vec3::splat(y) + (v - y) * p.saturation;
    }
    return v;
}

using ApplyPrimaries = RGB (*)(const Prepared&, const RGB&);

template<size_t... I> constexpr std::array<ApplyPrimaries, sizeof...(I)> primariesTable(std::index_sequence<I...>)
{
    // The bits of the index become the template flags: 1 balance, 2 contrast, 4 wheels, 8
    // saturation. The variant computed in Prepared must use the same bits.
    return {&applyPrimaries<(I & 1) != 0, (I & 2) != 0, (I & 4) != 0, (I & 8) != 0>...};
}

constexpr auto kApplyPrimaries = primariesTable(std::make_index_sequence<16>());

void requireCount(const std::vector<double>& list, size_t count, const char* name)
{
    if (list.size() < count)
        throw std::invalid_argument(std::string("primaries list \"") + name + "\" holds " +
                                    std::to_string(list.size()) + " values, needs " + std::to_string(count));
}

} // namespace

ResolvePrimaries::Prepared::Prepared(const ResolvePrimaries& p)
    : Prepared(p, contrastShapes() ? &*contrastShapes() : nullptr)
{
}

ResolvePrimaries::Prepared::Prepared(const ResolvePrimaries& p, const ContrastShapes* shapes)
{
    // These checks must precede everything below, which indexes the lists without bounds checks.
    requireCount(p.lift, 4, "lift");
    requireCount(p.gamma, 4, "gamma");
    requireCount(p.gain, 4, "gain");
    requireCount(p.offset, 3, "offset");
    requireCount(p.shadow, 3, "shadow");
    requireCount(p.midtone, 3, "midtone");
    requireCount(p.highlight, 3, "highlight");

    for (size_t c = 0; c < 3; ++c) {
        lift[c] = liftTerm(p.lift[c]);
        inverseGain[c] = 1.0 / std::max(p.gain[c], kMinGain);
        power[c] = gammaPower(p.gamma[c]);
        // Offset 35 is ten units above neutral and adds about 0.073.
        offset[c] = (p.offset[c] - kNeutralOffset) * offsetUnit;
    }
    liftY = liftTerm(p.lift[3]);
    inverseGainY = 1.0 / std::max(p.gain[3], kMinGain);
    powerY = gammaPower(p.gamma[3]);
    contrast = Contrast::make(p.contrast, p.pivot, shapes);
    shadow = triple(p.shadow);
    midtone = triple(p.midtone);
    highlight = triple(p.highlight);
    lowRange = p.lowRange;
    highRange = std::min(p.highRange, kMaxHighRange);
    saturation = p.saturation / kNeutralSaturation;
    balance = whiteBalance(p.temperature.value_or(0.0), p.tint.value_or(0.0));

    const bool wheels = !(shadow == Vec3() && midtone == Vec3() && highlight == Vec3());
    // The bits also guard the optionals: applyPrimaries dereferences balance and contrast without
    // testing them. Contrast with saturation alone gives 2 + 8 = 10.
    const size_t variant = (balance ? 1 : 0) | (contrast ? 2 : 0) | (wheels ? 4 : 0) | (saturation != 1.0 ? 8 : 0);
    m_apply = kApplyPrimaries[variant];
}

// The instance was fixed by the constructor, so emptying balance or contrast afterwards would
// break it, and filling them would have no effect. Copies work, as the object is passed in on each
// call.
RGB ResolvePrimaries::Prepared::apply(const RGB& rgb) const { return m_apply(*this, rgb); }

// --- JSON ------------------------------------------------------------------------

json::Value json::Coding<ResolvePrimaries>::encode(const ResolvePrimaries& p)
{
    // The keys must stay the same as those in decode.
    return ObjectWriter()
        .required("lift", p.lift)
        .required("gamma", p.gamma)
        .required("gain", p.gain)
        .required("offset", p.offset)
        .required("contrast", p.contrast)
        .required("pivot", p.pivot)
        .required("saturation", p.saturation)
        .required("shadow", p.shadow)
        .required("midtone", p.midtone)
        .required("highlight", p.highlight)
        .required("lowRange", p.lowRange)
        .required("highRange", p.highRange)
        .optional("temperature", p.temperature)
        .optional("tint", p.tint)
        .optional("shadows", p.shadows)
        .optional("highlights", p.highlights)
        .optional("midDetail", p.midDetail)
        .take();
}

ResolvePrimaries json::Coding<ResolvePrimaries>::decode(const Value& value)
{
    // Lists of any length are accepted here; valid() and Prepared do the counting.
    const ObjectReader reader(value);
    ResolvePrimaries p;
    p.lift = reader.required<std::vector<double>>("lift");
    p.gamma = reader.required<std::vector<double>>("gamma");
    p.gain = reader.required<std::vector<double>>("gain");
    p.offset = reader.required<std::vector<double>>("offset");
    p.contrast = reader.required<double>("contrast");
    p.pivot = reader.required<double>("pivot");
    p.saturation = reader.required<double>("saturation");
    p.shadow = reader.required<std::vector<double>>("shadow");
    p.midtone = reader.required<std::vector<double>>("midtone");
    p.highlight = reader.required<std::vector<double>>("highlight");
    p.lowRange = reader.required<double>("lowRange");
    p.highRange = reader.required<double>("highRange");
    p.temperature = reader.optional<double>("temperature");
    p.tint = reader.optional<double>("tint");
    p.shadows = reader.optional<double>("shadows");
    p.highlights = reader.optional<double>("highlights");
    p.midDetail = reader.optional<double>("midDetail");
    return p;
}
