#include "core/model/ToneMapping.hpp"

ToneMapping json::Coding<ToneMapping>::decode(const Value& value)
{
    const std::string name = Coding<std::string>::decode(value);
    // Stored projects carry the earlier names of the product's own tone curve.
    if (name == "DaVinci" || name == "Mirandel")
        return ToneMapping::davinci;
    if (const auto found = fromStoredName<ToneMapping>(name))
        return *found;
    throw DecodingError(DecodingError::Kind::dataCorrupted, "Unknown tone mapping: " + name);
}
