#include "core/model/SkinFalseColorSettings.hpp"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMiddleGray = 0.18;
constexpr double kLeastLuminance = 0.000001;
constexpr double kLeastMaximum = 0.000001;
constexpr double kLeastChroma = 0.000000001;
constexpr double kSkinHueLow = 5.0;
constexpr double kSkinHueHigh = 40.0;
constexpr double kSkinSaturationLow = 0.12;
constexpr double kSkinSaturationHigh = 0.95;

} // namespace

int SkinFalseColorSettings::zoneFor(double luminance, bool clipped) const
{
    if (clipped)
        return showClipped ? clippedBand : noBand;
    const double d = std::log2(std::max(luminance, kLeastLuminance) / kMiddleGray) - target;
    if (std::fabs(d) <= zone)
        return showTarget ? targetBand : noBand;
    if (d >= -zone - band && d < -zone)
        return showUnder ? under : noBand;
    if (d > zone && d <= zone + band)
        return showOver ? over : noBand;
    if (d >= -zone - band - farUnderWidth && d < -zone - band)
        return farUnder() ? farUnderBand : noBand;
    return noBand;
}

bool SkinFalseColorSettings::isSkin(const RGB& rgb)
{
    const double high = std::max({rgb.x, rgb.y, rgb.z});
    const double low = std::min({rgb.x, rgb.y, rgb.z});
    const double chroma = high - low;
    if (!(high > kLeastMaximum) || rgb.x != high || !(chroma > kLeastChroma))
        return false;
    const double hue = (rgb.y - rgb.z) * 60.0 / chroma;
    const double saturation = chroma / high;
    return hue >= kSkinHueLow && hue <= kSkinHueHigh && saturation >= kSkinSaturationLow &&
        saturation <= kSkinSaturationHigh;
}

json::Value json::Coding<SkinFalseColorSettings>::encode(const SkinFalseColorSettings& s)
{
    return ObjectWriter()
        .required("target", s.target)
        .required("zone", s.zone)
        .required("band", s.band)
        .required("grayBackground", s.grayBackground)
        .required("skinOnly", s.skinOnly)
        .required("showUnder", s.showUnder)
        .required("showTarget", s.showTarget)
        .required("showOver", s.showOver)
        .required("showClipped", s.showClipped)
        .optional("showFarUnder", s.showFarUnder)
        .optional("showLegend", s.showLegend)
        .optional("transfer", s.transfer)
        .take();
}

SkinFalseColorSettings json::Coding<SkinFalseColorSettings>::decode(const Value& value)
{
    const ObjectReader reader(value);
    SkinFalseColorSettings s;
    s.target = reader.required<double>("target");
    s.zone = reader.required<double>("zone");
    s.band = reader.required<double>("band");
    s.grayBackground = reader.required<bool>("grayBackground");
    s.skinOnly = reader.required<bool>("skinOnly");
    s.showUnder = reader.required<bool>("showUnder");
    s.showTarget = reader.required<bool>("showTarget");
    s.showOver = reader.required<bool>("showOver");
    s.showClipped = reader.required<bool>("showClipped");
    s.showFarUnder = reader.optional<bool>("showFarUnder");
    s.showLegend = reader.optional<bool>("showLegend");
    s.transfer = reader.optional<Transfer>("transfer");
    return s;
}
