#pragma once
// The text of one defaults domain file: a JSON object with one member per key, each value tagged
// with its kind so that the kinds survive the round trip:
//   {"Volume": {"type": "double", "value": 0.5}, "Hidden": {"type": "bool", "value": false}}
// Kinds: "bool", "integer" (64-bit), "double" (non-finite ones as the texts "nan", "inf", "-inf"),
// "string", "data" (base64), "array" (of tagged values), "dictionary" (of tagged values).

#include <optional>
#include <string>
#include <string_view>

#include "platform/defaults/DefaultsValue.hpp"

namespace platform {

struct DefaultsDocument {
    DefaultsValue::Dictionary values;
    // Entries this program cannot read (an unknown kind, a value that does not fit its kind), kept
    // as their compact JSON text and written back unchanged, so that rewriting a file loses nothing.
    std::map<std::string, std::string, std::less<>> foreign;

    // Nested arrays and dictionaries deeper than this are refused.
    static constexpr int kMaxDepth = 64;
    // A text nested deeper than this, in JSON arrays and objects, is unreadable: foreign entries are
    // copied by walks that recurse once per level. Far above the depth kMaxDepth makes.
    static constexpr int kMaxTextDepth = 512;

    // None when the text is not a JSON object or is nested deeper than kMaxTextDepth.
    static std::optional<DefaultsDocument> decode(std::string_view text);
    // None when a key or a text is not UTF-8 or the nesting is deeper than kMaxDepth.
    std::optional<std::string> encode() const;

    bool operator==(const DefaultsDocument&) const = default;
};

} // namespace platform
