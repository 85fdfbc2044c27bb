/*
 * Sorts a pixel into an exposure band by its distance in stops from a skin target, and tests by
 * hue and saturation whether a colour looks like skin. The two tests are independent: the band
 * lookup does not consult skinOnly or the skin test, so combining them is up to the caller. The
 * settings are stored as JSON through one field list used for both reading and writing.
 */
#include "core/model/SkinFalseColorSettings.hpp"

#include <algorithm>
#include <cmath>

#include "core/model/JsonFields.hpp"

namespace {

constexpr double kMiddleGray = 0.18;
// Keeps log2 away from zero and negative luminance, which would give minus infinity or NaN.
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
    // Clipping is tested first and wins over any exposure band. Here and below, a band that is
    // switched off yields noBand and does not fall through to a neighbour.
    if (clipped)
        return showClipped ? clippedBand : noBand;
    // Distance from the target in stops. With the default target of 1, luminance 0.36 is one stop
    // above 0.18 and gives d = 0, the target band; 0.18 gives d = -1, the under band. A NaN
    // luminance fails every comparison below and ends as noBand.
    const double d = std::log2(std::max(luminance, kLeastLuminance) / kMiddleGray) - target;
    if (std::fabs(d) <= zone)
        return showTarget ? targetBand : noBand;
    if (d >= -zone - band && d < -zone)
        return showUnder ? under : noBand;
    if (d > zone && d <= zone + band)
        return showOver ? over : noBand;
    // With the default zone and band this covers d from -3.33 up to, but not including, -1.33.
    // Anything darker, or brighter than the over band, gets no band.
    if (d >= -zone - band - farUnderWidth && d < -zone - band)
        return farUnder() ? farUnderBand : noBand;
    return noBand;
}

bool SkinFalseColorSettings::isSkin(const RGB& rgb)
{
    const double high = std::max({rgb.x, rgb.y, rgb.z});
    const double low = std::min({rgb.x, rgb.y, rgb.z});
    const double chroma = high - low;
    // Red must be the largest channel, ties included, because the hue formula below holds only for
    // that sector. The other two tests keep the divisions away from zero; they are written negated
    // so that NaN is rejected too.
    if (!(high > kLeastMaximum) || rgb.x != high || !(chroma > kLeastChroma))
        return false;
    // Hue in degrees, from -60 to 60. For (0.8, 0.6, 0.5) the chroma is 0.3, the hue 20 and the
    // saturation 0.375, which counts as skin.
    const double hue = (rgb.y - rgb.z) * 60.0 / chroma;
    const double saturation = chroma / high;
    return hue >= kSkinHueLow && hue <= kSkinHueHigh && saturation >= kSkinSaturationLow &&
        saturation <= kSkinSaturationHigh;
}

namespace {

// The stored fields, in the order they are read.
constexpr auto kSkinFalseColorSettingsFields = std::tuple{
    json::required("target", &SkinFalseColorSettings::target),
    json::required("zone", &SkinFalseColorSettings::zone),
    json::required("band", &SkinFalseColorSettings::band),
    json::required("grayBackground", &SkinFalseColorSettings::grayBackground),
    json::required("skinOnly", &SkinFalseColorSettings::skinOnly),
    json::required("showUnder", &SkinFalseColorSettings::showUnder),
    json::required("showTarget", &SkinFalseColorSettings::showTarget),
    json::required("showOver", &SkinFalseColorSettings::showOver),
    json::required("showClipped", &SkinFalseColorSettings::showClipped),
    json::optional("showFarUnder", &SkinFalseColorSettings::showFarUnder),
    json::optional("showLegend", &SkinFalseColorSettings::showLegend),
    json::optional("transfer", &SkinFalseColorSettings::transfer),
};

} // namespace

json::Value json::Coding<SkinFalseColorSettings>::encode(const SkinFalseColorSettings& s)
{
    return encodeFields(s, kSkinFalseColorSettingsFields);
}

SkinFalseColorSettings json::Coding<SkinFalseColorSettings>::decode(const Value& value)
{
    return decodeFields<SkinFalseColorSettings>(value, kSkinFalseColorSettingsFields);
}
