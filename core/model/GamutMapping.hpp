#pragma once
// Gamut mapping of a colour-space transform with a display output.

#include "core/model/JsonCoding.hpp"

enum class GamutMapping { none, saturationCompression };

template<> struct json::EnumNames<GamutMapping> {
    static constexpr std::array<std::pair<GamutMapping, const char*>, 2> table{{
        {GamutMapping::none, "None"},
        {GamutMapping::saturationCompression, "Saturation Compression"},
    }};
};
