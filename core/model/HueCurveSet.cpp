/*
 * Samples each useful hue curve into a table once, then applies the tables to colours. make()
 * skips curves that are invalid, empty or neutral, and apply() runs the remaining ones in a fixed
 * order: lumSat, hueLum, hueHue, hueSat. The three hue tables are read at one position taken from
 * the incoming colour, so an earlier step cannot change which hue a later one sees.
 */
#include "core/model/HueCurveSet.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Pure red lies at 30 degrees on the u and v axes, so subtracting this puts red at hue 0, green at
// 120 and blue at 240.
constexpr double kHueOrigin = 30.0;
constexpr double kNegativeHueSnap = 1e-4;

std::vector<double> sampled(const HueCurve& curve, HueCurveKind kind)
{
    const HueCurve::Spline spline(curve, kind);
    const double span = hueCurveKind::span(kind);
    const int last = HueCurveSet::samples - 1;
    std::vector<double> table(static_cast<size_t>(HueCurveSet::samples));
    for (int k = 0; k <= last; ++k)
        table[size_t(k)] = spline(span * double(k) / double(last));
    return table;
}

RGB scaledAroundLuma(const RGB& rgb, double y, double k) { return Vec3::splat(y) + (rgb - y) * k; }

} // namespace

std::optional<HueCurveSet> HueCurveSet::make(const std::optional<std::map<HueCurveKind, HueCurve>>& curves)
{
    if (!curves)
        return std::nullopt;
    HueCurveSet set;
    bool any = false;
    for (const HueCurveKind kind : hueCurveKind::allCases()) {
        const auto found = curves->find(kind);
        if (found == curves->end())
            continue;
        const HueCurve& curve = found->second;
        if (!curve.valid(kind) || curve.inputs.empty() || curve.isIdentity(kind))
            continue;
        set.tables[size_t(kind)] = sampled(curve, kind);
        any = true;
    }
    if (!any)
        return std::nullopt;
    return set;
}

double HueCurveSet::lookup(const std::vector<double>& table, double t)
{
    if (table.empty())
        return 0.0;
    if (table.size() == 1)
        return table.front();
    // Not-a-number counts as 0: it must never become an index.
    const double p = (t > 0.0 ? std::min(t, 1.0) : 0.0) * double(table.size() - 1);
    // The cap keeps i + 1 inside the table: at t = 1 with 1025 entries, p is 1024, i is 1023 and
    // the full fraction gives the last entry.
    const size_t i = std::min(size_t(std::floor(p)), table.size() - 2);
    return table[i] + (p - double(i)) * (table[i + 1] - table[i]);
}

// An x of 0.5 gives 511 / 1024, and 0 gives slightly less than 0, which is why apply() limits the
// result from below.
double HueCurveSet::resolveIndex(double x) { return (1023.0 * x - 0.5) / 1024.0; }

RGB HueCurveSet::apply(const RGB& input) const
{
    const auto& hueHue = tables[size_t(HueCurveKind::hueHue)];
    const auto& hueSat = tables[size_t(HueCurveKind::hueSat)];
    const auto& hueLum = tables[size_t(HueCurveKind::hueLum)];
    const auto& lumSat = tables[size_t(HueCurveKind::lumSat)];

    RGB rgb = input;
    // The hue of the incoming colour steers every step.
    const double phi = std::atan2(dot(v, rgb), dot(u, rgb));

    if (lumSat) {
        const double y = dot(luma, rgb);
        const double k = lookup(*lumSat, std::clamp(resolveIndex(y), 0.0, 1.0));
        rgb = scaledAroundLuma(rgb, y, k);
    }

    double hue = phi * 180.0 / std::numbers::pi - kHueOrigin;
    // Rounding can leave a red just under 0; it snaps to 0 instead of jumping to the far end of
    // the table.
    if (hue < -kNegativeHueSnap)
        hue += 360.0;
    else if (hue < 0.0)
        hue = 0.0;
    const double T = std::max(resolveIndex(hue / 360.0), 0.0);

    if (hueLum) {
        const double k = lookup(*hueLum, T);
        const double c = std::sqrt(((rgb.z - rgb.x) * (rgb.z - rgb.x) + (rgb.x - rgb.y) * (rgb.x - rgb.y) +
                                    (rgb.y - rgb.z) * (rgb.y - rgb.z)) /
                                   2.0);
        // Greys have c = 0 and stay unchanged; c = 0.25 gets half the change and c = 0.5 or more
        // gets all of it.
        const double q = std::clamp(2.0 * c, 0.0, 1.0);
        rgb = rgb + q * q * (3.0 - 2.0 * q) * dot(luma, rgb) * (k - 1.0);
    }

    if (hueHue) {
        const double rho = std::hypot(dot(u, rgb), dot(v, rgb));
        const double k = lookup(*hueHue, T);
        const double angle = (360.0 * T - k + kHueOrigin) * std::numbers::pi / 180.0;
        const RGB turned = rho * std::cos(angle) * u + rho * std::sin(angle) * v;
        // The turned colour has no grey part, so adding one equal amount to each channel restores
        // the luma without altering the new hue.
        rgb = turned + (dot(luma, rgb) - dot(luma, turned));
    }

    if (hueSat) {
        const double k = lookup(*hueSat, T);
        const double y = dot(luma, rgb);
        rgb = scaledAroundLuma(rgb, y, k);
    }
    return rgb;
}
