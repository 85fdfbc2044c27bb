#pragma once
// A UUID value: clip, group and plug-in instance identities. Written as the canonical 36-character
// upper-case hyphenated text; parsing accepts either letter case.

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/model/JsonCoding.hpp"

struct Uuid {
    std::array<std::uint8_t, 16> bytes{};

    static Uuid random();
    // Exactly the 36-character hyphenated form; anything else gives no UUID.
    static std::optional<Uuid> parse(std::string_view text);

    std::string string() const;

    auto operator<=>(const Uuid&) const = default;
};

template<> struct std::hash<Uuid> {
    size_t operator()(const Uuid& id) const noexcept
    {
        size_t h = 0;
        for (const std::uint8_t b : id.bytes)
            h = h * 131 + b;
        return h;
    }
};

template<> struct json::Coding<Uuid> {
    static Value encode(const Uuid& id) { return id.string(); }
    static Uuid decode(const Value& value)
    {
        const std::string text = Coding<std::string>::decode(value);
        if (auto id = Uuid::parse(text))
            return *id;
        throw DecodingError::corrupted("Attempted to decode UUID from invalid UUID string.");
    }
};
