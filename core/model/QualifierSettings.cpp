/*
 * Selects colours by hue, saturation and luminance, and derives those ranges from picked colours.
 * measure converts an RGB colour into the three scales, and matte multiplies the coverage of the
 * enabled ranges. picked measures its samples through summarise, then either replaces the ranges
 * or widens the current ones. Hue is a circle of 100 units, so its distances and means wrap
 * around. Stored ranges are meaningful only together with their units number, which decode checks.
 */
#include "core/model/QualifierSettings.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/model/SoftEdge.hpp"

namespace {

constexpr double kHueUnits = 100.0;
constexpr double kDegreesPerHueUnit = 3.6;
constexpr double kLumaR = 0.299;
constexpr double kLumaG = 0.587;
constexpr double kLumaB = 0.114;
constexpr double kCrScale = 1.402;
constexpr double kCbScale = 1.772;
constexpr double kLuminanceScale = 25.0;
constexpr double kLuminanceOffset = 50.0;

// Distance on the 100-unit hue circle, 0...50.
double hueDistance(double a, double b)
{
    // Adding 150 makes the inner remainder positive, so the outer one falls in 0 to 100. For 95
    // and 5 the steps are 90, 240, 40 and -10, giving a distance of 10.
    return std::fabs(std::fmod(std::fmod(a - b, kHueUnits) + 150.0, kHueUnits) - 50.0);
}

// A soft edge centred on its bound, or a hard, inclusive one.
double lowerEdge(double value, double low, double soft)
{
    // With low 20 and soft 10, the ramp runs from 15 to 25 and passes 0.5 to smooth at 20.
    if (soft > QualifierSettings::hardEdge)
        return QualifierSettings::smooth((value - (low - soft / 2.0)) / soft);
    return value >= low ? 1.0 : 0.0;
}

double upperEdge(double value, double high, double soft)
{
    if (soft > QualifierSettings::hardEdge)
        return QualifierSettings::smooth((high + soft / 2.0 - value) / soft);
    return value <= high ? 1.0 : 0.0;
}

// x rounded to one decimal, halves away from zero.
double tenth(double x) { return std::round(x * 10.0) / 10.0; }

double degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

struct Picks {
    double meanHue = 0.0;
    double spread = 0.0;
    double satMin = 0.0;
    double satMax = 0.0;
    double lumMin = 0.0;
    double lumMax = 0.0;
};

// Needs at least one colour, since the extremes start from the first measure; picked returns early
// on an empty list.
Picks summarise(const std::vector<RGB>& colours)
{
    std::vector<QualifierSettings::Measure> measures;
    measures.reserve(colours.size());
    for (const RGB& c : colours)
        measures.push_back(QualifierSettings::measure(c));

    double sumSin = 0.0;
    double sumCos = 0.0;
    for (const auto& m : measures) {
        // Averages hues as unit vectors, because a plain mean fails across the wrap: 95 and 5
        // should average to 0, not 50.
        const double theta = m.hue * kDegreesPerHueUnit * std::numbers::pi / 180.0;
        sumSin += std::sin(theta);
        sumCos += std::cos(theta);
    }
    Picks picks;
    picks.meanHue = degrees(std::atan2(sumSin, sumCos)) / kDegreesPerHueUnit;
    if (picks.meanHue < 0.0)
        picks.meanHue += kHueUnits;
    picks.satMin = picks.satMax = measures.front().saturation;
    picks.lumMin = picks.lumMax = measures.front().luminance;
    for (const auto& m : measures) {
        picks.spread = std::max(picks.spread, hueDistance(m.hue, picks.meanHue));
        picks.satMin = std::min(picks.satMin, m.saturation);
        picks.satMax = std::max(picks.satMax, m.saturation);
        picks.lumMin = std::min(picks.lumMin, m.luminance);
        picks.lumMax = std::max(picks.lumMax, m.luminance);
    }
    return picks;
}

} // namespace

double QualifierSettings::smooth(double t) { return softEdge::smooth(t); }

double QualifierSettings::range(double value, double low, double high, double lowSoft, double highSoft)
{
    return lowerEdge(value, low, lowSoft) * upperEdge(value, high, highSoft);
}

QualifierSettings::Measure QualifierSettings::measure(const RGB& rgb)
{
    const double y = kLumaR * rgb.x + kLumaG * rgb.y + kLumaB * rgb.z;
    // R - Y and B - Y written as channel differences, so grey measures exactly hue 0 and
    // saturation 0 whatever the rounding of Y.
    const double cr = (kLumaG * (rgb.x - rgb.y) + kLumaB * (rgb.x - rgb.z)) / kCrScale;
    const double cb = (kLumaR * (rgb.z - rgb.x) + kLumaG * (rgb.z - rgb.y)) / kCbScale;
    // The angle is taken from the blue-difference axis. Pure red has cr 0.5 and cb about -0.169,
    // so it lies near 108.6 degrees, or 30.2 hue units.
    double hue = degrees(std::atan2(cr, cb));
    if (hue < 0.0)
        hue += 360.0;
    // Luminance maps Y = 0 to 50 and Y = 1 to 75; values outside that range are not clamped.
    return {hue / kDegreesPerHueUnit, std::sqrt(cb * cb + cr * cr) / satUnit, kLuminanceScale * y + kLuminanceOffset};
}

double QualifierSettings::matte(const RGB& rgb) const
{
    const Measure m = measure(rgb);
    double k = 1.0;
    // A width of 100 covers the full circle, so the hue test is skipped, its soft edge included.
    if (useHue && hueWidth < kHueUnits) {
        const double d = hueDistance(m.hue, hueCenter);
        const double half = hueWidth / 2.0;
        // With width 10 and softness 4, the argument is 1 at distance 3, 0.5 at 5 and 0 at 7.
        k *= hueSoft > hardEdge ? smooth((half + hueSoft / 2.0 - d) / hueSoft) : (d <= half ? 1.0 : 0.0);
    }
    if (useSaturation)
        k *= range(m.saturation, satLow, satHigh, satSoft, satHighSoftValue());
    if (useLuminance)
        k *= range(m.luminance, lumLow, lumHigh, lumSoft, lumHighSoftValue());
    // With no range enabled k stays 1, so the whole picture is selected, or nothing when inverted.
    return invert ? 1.0 - k : k;
}

QualifierSettings QualifierSettings::picked(const std::vector<RGB>& colours, bool adding) const
{
    if (colours.empty())
        return *this;
    const Picks p = summarise(colours);
    QualifierSettings result = *this;
    if (!adding) {
        result.hueCenter = tenth(p.meanHue);
        // A single pick has spread 0 and gets width 6, three units either side of its hue.
        result.hueWidth = tenth(std::min(2.0 * p.spread + 6.0, kHueUnits));
        result.hueSoft = startHueSoft;
        result.satLow = 0.0;
        // The margin grows with the saturation: a maximum of 20 gives 26, while a grey pick still
        // leaves a range up to 1.
        result.satHigh = tenth(std::max(1.25 * p.satMax + 1.0, 1.0));
        result.satSoft = 0.0;
        result.satHighSoft = 0.0;
        result.lumLow = tenth(p.lumMin - 5.0);
        result.lumHigh = tenth(p.lumMax + 5.0);
        result.lumSoft = startLumSoft;
        result.lumHighSoft = startLumSoft;
    } else {
        // Only the bounds derived from the picks are rounded, so a current bound never narrows.
        const double reach = hueDistance(hueCenter, p.meanHue) + p.spread;
        // The centre stays put, so the width must reach the farthest pick. With centre 30, mean 40
        // and spread 2, the reach is 12 and the width at least 26, one unit spare on each side.
        // The softness values are kept too.
        result.hueWidth = std::min(std::max(hueWidth, tenth(2.0 * reach + 2.0)), kHueUnits);
        result.satLow = std::min(satLow, tenth(p.satMin));
        result.satHigh = std::max(satHigh, tenth(p.satMax));
        result.lumLow = std::min(lumLow, tenth(p.lumMin));
        result.lumHigh = std::max(lumHigh, tenth(p.lumMax));
    }
    return result;
}

std::array<double, 12> QualifierSettings::shaderParameters() const
{
    // Packs the switches as a sum of bits: all three ranges on and inverted makes 15.
    const double flags =
        (useHue ? 1.0 : 0.0) + (useSaturation ? 2.0 : 0.0) + (useLuminance ? 4.0 : 0.0) + (invert ? 8.0 : 0.0);
    return {flags,   hueCenter,          hueWidth, hueSoft, satLow,  satHigh,
            satSoft, satHighSoftValue(), lumLow,   lumHigh, lumSoft, lumHighSoftValue()};
}

json::Value json::Coding<QualifierSettings>::encode(const QualifierSettings& q)
{
    return ObjectWriter()
        .required("useHue", q.useHue)
        .required("useSaturation", q.useSaturation)
        .required("useLuminance", q.useLuminance)
        .required("hueCenter", q.hueCenter)
        .required("hueWidth", q.hueWidth)
        .required("hueSoft", q.hueSoft)
        .required("satLow", q.satLow)
        .required("satHigh", q.satHigh)
        .required("satSoft", q.satSoft)
        .required("lumLow", q.lumLow)
        .required("lumHigh", q.lumHigh)
        .required("lumSoft", q.lumSoft)
        .optional("satHighSoft", q.satHighSoft)
        .optional("lumHighSoft", q.lumHighSoft)
        .required("invert", q.invert)
        .required("highlight", q.highlight)
        .optional("units", q.units)
        .optional("finesse", q.finesse)
        .take();
}

QualifierSettings json::Coding<QualifierSettings>::decode(const Value& value)
{
    const ObjectReader reader(value);
    QualifierSettings q;
    q.useHue = reader.optional("useHue", true);
    q.useSaturation = reader.optional("useSaturation", true);
    q.useLuminance = reader.optional("useLuminance", true);
    q.invert = reader.optional("invert", false);
    q.highlight = reader.optional("highlight", false);
    q.finesse = reader.optional<MatteFinesse>("finesse");
    // Ranges stored under other units are replaced by the defaults.
    const std::optional<int> units = reader.optional<int>("units");
    // An absent units number does not match either, so such data also keeps the default ranges.
    // The switches and finesse above are read whatever the units.
    if (units == QualifierSettings::currentUnits) {
        q.hueCenter = reader.required<double>("hueCenter");
        q.hueWidth = reader.required<double>("hueWidth");
        q.hueSoft = reader.required<double>("hueSoft");
        q.satLow = reader.required<double>("satLow");
        q.satHigh = reader.required<double>("satHigh");
        q.satSoft = reader.required<double>("satSoft");
        q.lumLow = reader.required<double>("lumLow");
        q.lumHigh = reader.required<double>("lumHigh");
        q.lumSoft = reader.required<double>("lumSoft");
        q.satHighSoft = reader.optional<double>("satHighSoft");
        q.lumHighSoft = reader.optional<double>("lumHighSoft");
    }
    // Marks the result as current, so encoding it again writes ranges that the next decode
    // accepts.
    q.units = QualifierSettings::currentUnits;
    return q;
}
