#pragma once
// A grade's reference to an installed LUT file.

#include <optional>
#include <string>

#include "core/model/JsonCoding.hpp"

struct CustomLUT {
    // Name of the installed file inside the LUT folder.
    std::string file;
    // Name shown to the user.
    std::string name;
    // 0 or less skips the LUT; above 1 counts as 1.
    double intensity = 1.0;
    // True selects tetrahedral interpolation; false or absent trilinear.
    std::optional<bool> tetrahedral;

    friend bool operator==(const CustomLUT&, const CustomLUT&) = default;
};

template<> struct json::Coding<CustomLUT> {
    static Value encode(const CustomLUT& lut);
    static CustomLUT decode(const Value& value);
};
