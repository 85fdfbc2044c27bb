#pragma once
// The integer-coded transform of older project files (grade fields kolorInput, kolorOutput).
// It is never evaluated: the project reader converts or refuses it.

#include <cstdint>

#include "core/model/JsonCoding.hpp"

struct CSTTransform {
    std::int64_t inputGamut = 0;
    std::int64_t inputTransfer = 0;
    std::int64_t outputGamut = 0;
    std::int64_t outputTransfer = 0;

    friend bool operator==(const CSTTransform&, const CSTTransform&) = default;
};

template<> struct json::Coding<CSTTransform> {
    static Value encode(const CSTTransform& t);
    static CSTTransform decode(const Value& value);
};
