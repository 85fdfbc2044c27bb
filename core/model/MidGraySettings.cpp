/*
 * Stores and restores the grey bar settings through one field table shared by encode and decode.
 * The ramp has its own decoder, which accepts only known numbers.
 */
#include "core/model/MidGraySettings.hpp"

#include "core/model/JsonFields.hpp"

namespace {

// The stored fields, in the order they are read.
constexpr auto kMidGraySettingsFields = std::tuple{
    json::required("bar", &MidGraySettings::bar),
    json::required("ramp", &MidGraySettings::ramp),
    json::required("width", &MidGraySettings::width),
    json::required("height", &MidGraySettings::height),
    json::required("position", &MidGraySettings::position),
    json::required("blackBackground", &MidGraySettings::blackBackground),
    json::required("useCustom", &MidGraySettings::useCustom),
    json::required("customValue", &MidGraySettings::customValue),
    json::optional("transfer", &MidGraySettings::transfer),
};

} // namespace

json::Value json::Coding<MidGraySettings>::encode(const MidGraySettings& s)
{
    return encodeFields(s, kMidGraySettingsFields);
}

// Looks the number up in allRamps instead of casting it, so 2 gives stops and 3 throws. A new ramp
// must also be added to allRamps, or its stored number is rejected.
MidGraySettings::Ramp json::Coding<MidGraySettings::Ramp>::decode(const Value& value)
{
    const int number = Coding<int>::decode(value);
    for (const MidGraySettings::Ramp ramp : MidGraySettings::allRamps())
        if (int(ramp) == number)
            return ramp;
    throw DecodingError::corrupted("unknown ramp " + std::to_string(number));
}

MidGraySettings json::Coding<MidGraySettings>::decode(const Value& value)
{
    return decodeFields<MidGraySettings>(value, kMidGraySettingsFields);
}
