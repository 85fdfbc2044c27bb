#pragma once
// Display tone mapping of a colour-space transform.

#include "core/model/JsonCoding.hpp"

enum class ToneMapping { none, soft, davinci };

template<> struct json::EnumNames<ToneMapping> {
    static constexpr std::array<std::pair<ToneMapping, const char*>, 3> table{{
        {ToneMapping::none, "None"},
        {ToneMapping::soft, "Soft Shoulder"},
        {ToneMapping::davinci, "Quorin Pro"},
    }};
};

// Reading takes the older names "DaVinci" and "Mirandel" as "Quorin Pro" and fails with
// "Unknown tone mapping: " followed by any other unknown name.
template<> struct json::Coding<ToneMapping> {
    static Value encode(ToneMapping t) { return storedName(t); }
    static ToneMapping decode(const Value& value);
};
