#pragma once
// The JSON text reader behind json::parse: the grammar and the values of nlohmann-json's strict
// parser (a leading UTF-8 byte-order mark skipped, strict UTF-8 in strings, integers as signed or
// unsigned 64-bit values when they fit and as doubles otherwise, a later duplicate key replacing an
// earlier one), written for speed, and able to hand over the elements of one large array as they
// are completed so that a caller never holds the whole document.

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace json {

using Value = nlohmann::json;

// Receives the elements of the array stored under one key of the root object.
class ElementSink {
public:
    virtual ~ElementSink() = default;
    // The key was met (again): whatever was received before belongs to a value since replaced.
    virtual void restart() = 0;
    virtual void element(Value&& value) = 0;
};

namespace detail {

// The value of the text, or none when it is not JSON or nests deeper than maxDepth. When sink is
// given and the root is an object, each element of an array under streamedKey goes to the sink,
// and the root keeps an empty array there.
std::optional<Value> parseText(std::string_view text, size_t maxDepth, std::string_view streamedKey = {},
                               ElementSink* sink = nullptr);

} // namespace detail

} // namespace json
