/*
 * Builds the dictionary that the round-trip tests store and compare whole. The helper process
 * builds the same one for itself, so neither side has to be told what to expect. The values lean
 * towards edges: both integer limits, a whole double, an infinity, empty values, and text with
 * quotes and a line break.
 */
#pragma once
// One value of every kind, shared by the tests and their helper process.

#include <cstdint>
#include <limits>

#include "platform/defaults/Defaults.hpp"

namespace defaults_samples {

inline platform::Defaults::Dictionary everyKind()
{
    using platform::Defaults;
    // Holds the byte values 0 to 255 once each, so zero bytes and bytes that are not valid text
    // are stored too.
    Defaults::Data bytes;
    for (int i = 0; i < 256; ++i)
        bytes.push_back(std::uint8_t(i));
    return {
        {"BoolFalse", false},
        {"BoolTrue", true},
        {"IntegerMin", std::numeric_limits<std::int64_t>::min()},
        {"IntegerMax", std::numeric_limits<std::int64_t>::max()},
        {"Double", 0.1},
        {"DoubleWhole", 2.0},
        {"Infinity", -std::numeric_limits<double>::infinity()},
        {"String", "Grüße, \"quoted\"\nsecond line"},
        {"EmptyString", ""},
        {"Data", bytes},
        {"EmptyData", Defaults::Data{}},
        {"Array", Defaults::Array{1, "two", Defaults::Array{false}, Defaults::Data{7}}},
        {"Dictionary", Defaults::Dictionary{{"width", 258.5}, {"inner", Defaults::Dictionary{{"on", true}}}}},
        {"EmptyArray", Defaults::Array{}},
    };
}

} // namespace defaults_samples
