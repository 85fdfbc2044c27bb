/*
 * Converts the four integer codes to and from JSON through one shared field table, so that reading
 * and writing use the same names and order; each field is listed as required.
 */
#include "core/model/CSTTransform.hpp"

#include "core/model/JsonFields.hpp"

namespace {

// The stored fields, in the order they are read.
constexpr auto kCSTTransformFields = std::tuple{
    json::required("inputGamut", &CSTTransform::inputGamut),
    json::required("inputTransfer", &CSTTransform::inputTransfer),
    json::required("outputGamut", &CSTTransform::outputGamut),
    json::required("outputTransfer", &CSTTransform::outputTransfer),
};

} // namespace

json::Value json::Coding<CSTTransform>::encode(const CSTTransform& t) { return encodeFields(t, kCSTTransformFields); }

CSTTransform json::Coding<CSTTransform>::decode(const Value& value)
{
    return decodeFields<CSTTransform>(value, kCSTTransformFields);
}
