/*
 * Converts a CustomLUT to and from JSON through one field table shared by both directions, so they
 * use the same keys; three fields must be present, and only the interpolation choice may be
 * absent.
 */
#include "core/model/CustomLUT.hpp"

#include "core/model/JsonFields.hpp"

namespace {

// The stored fields, in the order they are read.
constexpr auto kCustomLUTFields = std::tuple{
    json::required("file", &CustomLUT::file),
    json::required("name", &CustomLUT::name),
    json::required("intensity", &CustomLUT::intensity),
    json::optional("tetrahedral", &CustomLUT::tetrahedral),
};

} // namespace

json::Value json::Coding<CustomLUT>::encode(const CustomLUT& lut) { return encodeFields(lut, kCustomLUTFields); }

CustomLUT json::Coding<CustomLUT>::decode(const Value& value)
{
    return decodeFields<CustomLUT>(value, kCustomLUTFields);
}
