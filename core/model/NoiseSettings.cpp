/*
 * Tells whether the noise settings have any effect and whether their numbers are finite, and codes
 * them through one field table.
 */
#include "core/model/NoiseSettings.hpp"

#include <cmath>

#include "core/model/JsonFields.hpp"

// Either no blend or no strength in both channels is enough; radius plays no part.
bool NoiseSettings::isNeutral() const { return blend == 0 || (luma == 0 && chroma == 0); }

bool NoiseSettings::valid() const { return std::isfinite(luma) && std::isfinite(chroma) && std::isfinite(blend); }

namespace {

// The stored fields, in the order they are read.
constexpr auto kNoiseSettingsFields = std::tuple{
    json::required("radius", &NoiseSettings::radius),
    json::required("luma", &NoiseSettings::luma),
    json::required("chroma", &NoiseSettings::chroma),
    json::required("blend", &NoiseSettings::blend),
};

} // namespace

json::Value json::Coding<NoiseSettings>::encode(const NoiseSettings& s)
{
    return encodeFields(s, kNoiseSettingsFields);
}

// Only reads the fields; finiteness is a separate question answered by valid().
NoiseSettings json::Coding<NoiseSettings>::decode(const Value& value)
{
    return decodeFields<NoiseSettings>(value, kNoiseSettingsFields);
}
