/*
 * Builds the legend for the false colour tool in use and switches that legend on or off.
 * zoneLegendState reads the flows and setLegendShown changes them; both pass over bypassed flows
 * and prefer a skin flow to a colour flow, and must keep the same choice so that the switch acts
 * on the legend being shown. The row builders turn settings into names, ranges and colours.
 */
#include "app/preview/ZoneLegendRows.hpp"

#include <algorithm>
#include <charconv>

namespace {

constexpr int kMaskBits = 64;

// As "%+.1f", whatever the locale.
QString signedTenths(double value)
{
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
    const QString number = QString::fromLatin1(text, int(end.ptr - text));
    // to_chars writes a minus but never a plus: 3 gives "+3.0", and -0.04 keeps its sign as
    // "-0.0".
    return number.startsWith('-') ? number : "+" + number;
}

QString rangeOf(double low, double high) { return signedTenths(low) + " to " + signedTenths(high); }

QColor colorOf(double r, double g, double b) { return QColor::fromRgbF(float(r), float(g), float(b)); }

bool uses(const Flow& flow, const char* tool)
{
    return std::find(flow.tools.begin(), flow.tools.end(), tool) != flow.tools.end();
}

// The first flow that is not bypassed and uses the tool.
std::vector<Flow>::iterator firstUsing(std::vector<Flow>& flows, const char* tool)
{
    return std::find_if(flows.begin(), flows.end(),
                        [tool](const Flow& flow) { return !flow.isBypassed() && uses(flow, tool); });
}

// The settings (their defaults when absent) with the legend switched.
template<class Settings> void showLegend(std::optional<Settings>& settings, bool on)
{
    // Works on a copy and stores it back, so absent settings come into being with their defaults
    // and the legend set.
    Settings changed = settings.value_or(Settings{});
    changed.setLegend(on);
    settings = changed;
}

} // namespace

std::vector<LegendZone> skinLegendRows(const SkinFalseColorSettings& s)
{
    // Rows run from the highest zone to the lowest, and neighbours share an edge. Target 0, zone
    // 0.5 and band 1 give Over +0.5 to +1.5, On Target -0.5 to +0.5 and Under -1.5 to -0.5.
    const double t = s.target;
    const double z = s.zone;
    const double b = s.band;
    std::vector<LegendZone> rows;
    if (s.showClipped)
        rows.push_back({"Clipped", "output 100%", colorOf(1, 0, 0)});
    if (s.showOver)
        rows.push_back({"Over", rangeOf(t + z, t + z + b), colorOf(1, 1, 0)});
    if (s.showTarget)
        rows.push_back({"On Target", rangeOf(t - z, t + z), colorOf(1, 0.55, 0.75)});
    if (s.showUnder)
        rows.push_back({"Under", rangeOf(t - z - b, t - z), colorOf(0, 0.3, 1)});
    if (s.farUnder())
        rows.push_back({"Far Under", rangeOf(t - z - b - SkinFalseColorSettings::farUnderWidth, t - z - b),
                        colorOf(0.55, 0, 0.75)});
    return rows;
}

std::vector<LegendZone> falseColorLegendRows(const FalseColorSettings& settings, const ZoneRangeText& rangeText)
{
    const bool scene = settings.mode == FalseColorSettings::Mode::scene;
    std::vector<LegendZone> rows;
    const std::vector<FalseColorSettings::Zone> zones = settings.zones();
    for (std::size_t i = 0; i < zones.size(); ++i) {
        // A set bit i hides zone i: a mask of 5 hides zones 0 and 2. The bound comes first because
        // shifting a 64-bit value by 64 or more is undefined; zones past it are always listed.
        if (i < kMaskBits && (std::uint64_t(settings.zonesOff) >> i & 1u))
            continue;
        const FalseColorSettings::Zone& zone = zones[i];
        rows.push_back({QString::fromStdString(zone.name), rangeText(zone, scene),
                        colorOf(zone.color.x, zone.color.y, zone.color.z)});
    }
    return rows;
}

ZoneLegendState zoneLegendState(const std::vector<Flow>& flows, bool bypass, const ZoneRangeText& rangeText)
{
    const Flow* skinFlow = nullptr;
    const Flow* colorFlow = nullptr;
    // With everything bypassed both pointers stay null and the default state is returned.
    if (!bypass)
        for (const Flow& flow : flows) {
            if (flow.isBypassed())
                continue;
            // Both tools are looked for in the same pass, each keeping its first flow, so a skin
            // flow late in the list still wins over an earlier colour flow.
            if (!skinFlow && uses(flow, Flow::skinFalseColor))
                skinFlow = &flow;
            if (!colorFlow && uses(flow, Flow::falseColor))
                colorFlow = &flow;
        }
    ZoneLegendState state;
    if (skinFlow) {
        const SkinFalseColorSettings settings = skinFlow->settings.skinFalseColor.value_or(SkinFalseColorSettings{});
        // A legend that is switched off still gives true as the first member, with no rows, so the
        // caller can tell it from a tool not in use.
        state = {true, settings.legend(), settings.legend() ? skinLegendRows(settings) : std::vector<LegendZone>{}};
    } else if (colorFlow) {
        const FalseColorSettings settings = colorFlow->settings.falseColor.value_or(FalseColorSettings{});
        state = {true, settings.legend(),
                 settings.legend() ? falseColorLegendRows(settings, rangeText) : std::vector<LegendZone>{}};
    }
    return state;
}

bool sameLegendText(const std::vector<LegendZone>& a, const std::vector<LegendZone>& b)
{
    // Colours are left out of the comparison. The sizes are compared first because std::equal
    // would otherwise read past a shorter b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
               return x.name == y.name && x.range == y.range;
           });
}

bool setLegendShown(std::vector<Flow>& flows, bool on)
{
    // Only the first matching flow is changed; false means that no active flow uses either tool.
    if (const auto skin = firstUsing(flows, Flow::skinFalseColor); skin != flows.end()) {
        showLegend(skin->settings.skinFalseColor, on);
        return true;
    }
    if (const auto colour = firstUsing(flows, Flow::falseColor); colour != flows.end()) {
        showLegend(colour->settings.falseColor, on);
        return true;
    }
    return false;
}
