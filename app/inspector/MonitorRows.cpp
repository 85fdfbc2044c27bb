/*
 * Supplies the monitor tools' rows, menu titles, legend colours and explanatory texts, plus the
 * conversions between menu indexes and settings. The tables are static, built on first use and
 * returned by reference. Titles and index functions depend on each other's order, as do the skin
 * legend and its zone texts. Zone visibility is kept as a bit mask in which a set bit means
 * hidden.
 */
#include "app/inspector/MonitorRows.hpp"

#include <algorithm>
#include <cmath>

#include "core/model/TransferFunction.hpp"

namespace inspector {

namespace {

QString stops(double value, int decimals) { return rowText(value, decimals, true); }

} // namespace

const std::array<SliderSpec<MidGraySettings>, 4>& midGraySpecs()
{
    using M = MidGraySettings;
    // Each row names its field through a template argument, so one generic slider builder can read
    // and write any of them. The count in the type must match the rows: a larger count would leave
    // empty rows at the end, a smaller one does not compile.
    static const std::array<SliderSpec<M>, 4> specs{{
        {"Width", member<M, &M::width>(), {0.1, 1}, 0.01, 2, "Bar width, as a fraction of the picture"},
        {"Height", member<M, &M::height>(), {0.02, 0.5}, 0.01, 2, "Bar height, as a fraction of the picture"},
        {"Position",
         member<M, &M::position>(),
         {0.05, 0.95},
         0.01,
         2,
         "Where the bar's centre is, from the top of the picture"},
        {"Custom Value",
         member<M, &M::customValue>(),
         {0, 1},
         0.001,
         3,
         "Code value the bar shows when Custom Value is on"},
    }};
    return specs;
}

const std::array<CheckSpec<MidGraySettings>, 3>& midGrayChecks()
{
    using M = MidGraySettings;
    // The "Custom Value" check binds useCustom, a separate field from the customValue that the
    // slider of the same caption edits, so switching it off keeps the number.
    static const std::array<CheckSpec<M>, 3> checks{{
        {"Mid Gray Bar", option<M, &M::bar>(), "A bar of 18% gray, in the signal's own encoding at this flow"},
        {"Black Background", option<M, &M::blackBackground>(), "Everything outside the bar black"},
        {"Custom Value", option<M, &M::useCustom>(), "Show a code value of your own instead of the curve's 18%"},
    }};
    return checks;
}

const std::array<SliderSpec<SkinFalseColorSettings>, 3>& skinSpecs()
{
    using K = SkinFalseColorSettings;
    // These three fields are the target, half width and band from which skinZoneTexts computes the
    // limits it prints.
    static const std::array<SliderSpec<K>, 3> specs{{
        {"Target (stops)",
         member<K, &K::target>(),
         {-3, 3},
         0.05,
         2,
         "Skin target in stops above 18% gray: about +1 for light skin, 0 for dark skin"},
        {"Target Zone ± (stops)", member<K, &K::zone>(), {0.05, 1}, 0.01, 2, "Half width of the pink, on-target zone"},
        {"Under / Over Width (stops)",
         member<K, &K::band>(),
         {0.1, 3},
         0.05,
         2,
         "Width of the blue and yellow zones beyond the target zone"},
    }};
    return specs;
}

const std::array<CheckSpec<SkinFalseColorSettings>, 8>& skinChecks()
{
    using K = SkinFalseColorSettings;
    // Most rows bind a field directly. "Far Under" and "Show Legend" go through a getter and
    // setter pair instead, so reads and writes of those two must use the same methods.
    static const std::array<CheckSpec<K>, 8> checks{{
        {"Gray Background", option<K, &K::grayBackground>(), "The rest of the picture in gray, so the zones stand out"},
        {"Skin Hues Only", option<K, &K::skinOnly>(),
         "Colour only pixels with a skin hue; walls or sky of the same brightness stay gray"},
        {"Under", option<K, &K::showUnder>(), "Blue: skin under the target"},
        {"On Target", option<K, &K::showTarget>(), "Pink: skin on the target"},
        {"Over", option<K, &K::showOver>(), "Yellow: skin over the target"},
        {"Clipped", option<K, &K::showClipped>(), "Red: the output is at 100% (detail lost)"},
        {"Far Under",
         {[](const K& k) { return k.farUnder(); }, [](K& k, bool v) { k.setFarUnder(v); }},
         "Purple: skin far under the target, two stops below the blue zone"},
        {"Show Legend",
         {[](const K& k) { return k.legend(); }, [](K& k, bool v) { k.setLegend(v); }},
         "The zones and their ranges down the left of the player"},
    }};
    return checks;
}

const std::array<SliderSpec<FalseColorSettings>, 6>& falseColorSpecs()
{
    using F = FalseColorSettings;
    static const std::array<SliderSpec<F>, 6> specs{{
        {"Crushed Below (stops)",
         member<F, &F::black>(),
         {-10, -2},
         0.1,
         1,
         "Purple: darker than this, in stops from 18% gray"},
        {"Shadows Up To (stops)", member<F, &F::shadows>(), {-6, 0}, 0.1, 1, "Blue: from the crushed limit up to this"},
        {"18% Gray ± (stops)", member<F, &F::midZone>(), {0.05, 1}, 0.01, 2, "Green: 18% gray, plus or minus this"},
        {"Skin (stops)",
         member<F, &F::skin>(),
         {-3, 3},
         0.05,
         2,
         "Pink: centre, in stops above 18% gray (about +1 for light skin)"},
        {"Skin ± (stops)",
         member<F, &F::skinZone>(),
         {0.05, 1},
         0.01,
         2,
         "Pink: plus or minus this around the skin centre"},
        {"Highlights From (stops)", member<F, &F::highlights>(), {0.5, 8}, 0.1, 1, "Yellow: brighter than this"},
    }};
    return specs;
}

const std::array<LegendEntry, 5>& skinLegend()
{
    // Rows run in the order of skinZoneTexts: output at 100%, over, on target, under, far under.
    // The last three numbers are red, green and blue, and they agree with the colours named in the
    // skinChecks tooltips. Reordering one list without the other would put texts beside the wrong
    // colours.
    static const std::array<LegendEntry, 5> legend{{
        {5, 1, 0, 0},
        {4, 1, 1, 0},
        {3, 1, 0.55, 0.75},
        {2, 0, 0.3, 1},
        {6, 0.55, 0, 0.75},
    }};
    return legend;
}

const std::vector<QString>& measureTitles()
{
    static const std::vector<QString> titles = [] {
        // "Auto" takes index 0 and shifts each transfer up by one; measureIndex and measureChoice
        // rely on that shift.
        std::vector<QString> list{"Auto"};
        for (Transfer t : transfer::allCases())
            list.push_back(QString::fromUtf8(transfer::name(t)));
        return list;
    }();
    return titles;
}

const std::vector<QString>& rampTitles()
{
    static const std::vector<QString> titles{"No Ramp", "Linear Ramp", "Stops Ramp (−6 to +6)"};
    return titles;
}

const std::vector<QString>& skinPresetTitles()
{
    static const std::vector<QString> titles = [] {
        std::vector<QString> list;
        for (const auto& [name, target] : SkinFalseColorSettings::presets)
            list.push_back(QString(name) + " skin (" + rowText(target, 1, true) + " stops)");
        // "Custom" must stay last: its index equals the number of presets, which is what
        // presetIndex returns when none matches.
        list.push_back("Custom");
        return list;
    }();
    return titles;
}

const std::vector<QString>& falseColorModes()
{
    static const std::vector<QString> modes{"Scene (stops)", "Monitor: ARRI (IRE)", "Monitor: Extended (IRE)"};
    return modes;
}

int measureIndex(const std::optional<Transfer>& transfer)
{
    if (!transfer)
        return 0;
    const std::vector<Transfer> cases = transfer::allCases();
    const auto found = std::find(cases.begin(), cases.end(), *transfer);
    // The third transfer of allCases gives 3, its place in measureTitles. A transfer that is not
    // in the list falls back to 0, the same as unset.
    return found == cases.end() ? 0 : 1 + int(found - cases.begin());
}

std::optional<Transfer> measureChoice(int index)
{
    const std::vector<Transfer> cases = transfer::allCases();
    // Index 0 is "Auto" and means unset, as does anything out of range, such as the -1 of a menu
    // without a selection. For listed transfers this undoes measureIndex.
    if (index < 1 || index > int(cases.size()))
        return std::nullopt;
    return cases[std::size_t(index - 1)];
}

QString autoTitle(Transfer signal) { return "Auto (" + QString::fromUtf8(transfer::name(signal)) + ")"; }

int presetIndex(double target)
{
    const auto& presets = SkinFalseColorSettings::presets;
    // The comparison is exact, so a target moved slightly off a preset counts as custom. If two
    // presets shared a target, the first would be chosen.
    for (std::size_t i = 0; i < presets.size(); ++i)
        if (presets[i].second == target)
            return int(i);
    return int(presets.size());
}

// Encodes linear 0.18 with the curve, giving the code value that midGrayInfo prints.
double midGrayCode(Transfer curve) { return transfer::function(curve).encode(0.18); }

QString midGrayInfo(Transfer curve, bool afterLUTNote)
{
    QString text =
        "18% gray here: " + rowText(midGrayCode(curve), 3) + " (" + QString::fromUtf8(transfer::name(curve)) + ")";
    if (afterLUTNote)
        text += afterLUTLine;
    return text;
}

QString skinInfo(Transfer curve, bool afterLUTNote)
{
    QString text =
        "Measured in linear light from " + QString::fromUtf8(transfer::name(curve)) + "; zones in stops from 18% gray.";
    if (afterLUTNote)
        text += afterLUTLine;
    return text;
}

std::array<QString, 5> skinZoneTexts(const SkinFalseColorSettings& k)
{
    const double t = k.target;
    const double z = k.zone;
    const double b = k.band;
    const double w = SkinFalseColorSettings::farUnderWidth;
    // With target 1, zone 0.25 and band 1, over runs from 1.25 to 2.25, on target from 0.75 to
    // 1.25 and under from -0.25 to 0.75. Far under ends at -0.25 and begins farUnderWidth lower.
    // Neighbouring zones share a limit, so the ranges leave no gap.
    const auto range = [](double low, double high) { return stops(low, 1) + " to " + stops(high, 1); };
    return {"output 100%", range(t + z, t + z + b), range(t - z, t + z), range(t - z - b, t - z),
            range(t - z - b - w, t - z - b)};
}

QString rangeText(const FalseColorSettings::Zone& zone, bool scene)
{
    // Tested first because a clip zone is described by the output level, whatever its limits hold.
    if (zone.clip)
        return "output 100%";
    // Scene limits are already in stops, while monitor limits are fractions: 0.5 is shown as 50 on
    // the IRE scale.
    const auto number = [scene](double v) { return scene ? stops(v, 1) : rowText(v * 100, 1); };
    const QString unit = scene ? "" : " IRE";
    // An open-ended zone has an infinite limit, which must not reach the number formatting; only
    // its finite end is printed.
    if (std::isinf(zone.low) && zone.low < 0)
        return "below " + number(zone.high) + unit;
    if (std::isinf(zone.high) && zone.high > 0)
        return number(zone.low) + unit + " and up";
    return number(zone.low) + " to " + number(zone.high) + unit;
}

QString falseColorInfo(bool scene, Transfer measured, bool afterLUTNote, const QString& skinNote)
{
    QString text;
    if (scene) {
        text = "Measured in linear light from " + QString::fromUtf8(transfer::name(measured)) +
            "; zones in stops from 18% gray.";
        // The LUT line belongs to scene mode alone; skinNote is appended in both modes.
        if (afterLUTNote)
            text += afterLUTLine;
    } else {
        text = "Finished picture's luma: 100 IRE is the output at 100%.";
    }
    return text + skinNote;
}

int legendRowCount()
{
    std::size_t most = 0;
    // Takes the largest zone count over all modes, each with otherwise default settings, so a
    // legend with this many rows has room for any of those modes.
    for (FalseColorSettings::Mode mode : FalseColorSettings::allModes()) {
        FalseColorSettings settings;
        settings.mode = mode;
        most = std::max(most, settings.zones().size());
    }
    return int(most);
}

// A mask of 5 hides zones 0 and 2, and a mask of 0 shows all. The bounds are checked before the
// shift because shifting a 64-bit value by 64 or more is undefined. A zone outside 0 to 63 has no
// bit and counts as shown.
bool zoneShown(std::int64_t zonesOff, int zone) { return !(zone >= 0 && zone < 64 && (zonesOff >> zone) & 1); }

std::int64_t withZone(std::int64_t zonesOff, int zone, bool shown)
{
    // A zone without a bit cannot be hidden, so the mask is returned unchanged, in line with
    // zoneShown.
    if (zone < 0 || zone >= 64)
        return zonesOff;
    // The shift is done unsigned so that zone 63 can reach the top bit without signed overflow.
    // From a mask of 5, showing zone 2 gives 1 and hiding zone 1 gives 7; repeating either call
    // changes nothing more.
    const auto bit = std::int64_t(std::uint64_t(1) << zone);
    return shown ? (zonesOff & ~bit) : (zonesOff | bit);
}

} // namespace inspector
