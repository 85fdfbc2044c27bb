/*
 * Decides whether sharpening settings have any effect and whether their numbers are usable, and
 * converts them to and from JSON. Both directions of the conversion run over one field list, so a
 * field added there is written and read alike.
 */
#include "core/model/SharpenSettings.hpp"

#include <cmath>

#include "core/model/JsonFields.hpp"

bool SharpenSettings::isNeutral() const
{
    // Any one of these is enough: no amount, no blend, or all three bands at zero. Size, chroma
    // and coring do not count. A NaN compares unequal to 0, so it does not make the settings
    // neutral by itself.
    return amount == 0 || blend == 0 || (fine == 0 && medium == 0 && large == 0);
}

bool SharpenSettings::valid() const
{
    // Checks only for NaN and infinity; negative or very large numbers pass.
    for (const double v : {amount, size, fine, medium, large, chroma, coringLevel, coringSoftness, blend})
        if (!std::isfinite(v))
            return false;
    return true;
}

namespace {

// The stored fields, in the order they are read.
constexpr auto kSharpenSettingsFields = std::tuple{
    json::required("amount", &SharpenSettings::amount),
    json::required("size", &SharpenSettings::size),
    json::required("fine", &SharpenSettings::fine),
    json::required("medium", &SharpenSettings::medium),
    json::required("large", &SharpenSettings::large),
    json::required("chroma", &SharpenSettings::chroma),
    json::required("coringLevel", &SharpenSettings::coringLevel),
    json::required("coringSoftness", &SharpenSettings::coringSoftness),
    json::required("blend", &SharpenSettings::blend),
};

} // namespace

json::Value json::Coding<SharpenSettings>::encode(const SharpenSettings& s)
{
    return encodeFields(s, kSharpenSettingsFields);
}

SharpenSettings json::Coding<SharpenSettings>::decode(const Value& value)
{
    // Decoding does not call valid(), so a caller that needs finite numbers has to ask for it.
    return decodeFields<SharpenSettings>(value, kSharpenSettingsFields);
}
