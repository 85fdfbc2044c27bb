#pragma once
// JSON coding of the grade model's records.
//
// The rules every record follows: field names are the keys; required fields are always written;
// optional fields are written only when they hold a value (never as null) and read as absent when
// missing or null; unknown keys are ignored; an integer is accepted where a double is expected (not
// the reverse); maps keyed by an enumeration are flat arrays alternating key and value (odd length
// fails, a repeated key keeps the later value); sets are arrays. Non-finite numbers cannot be
// written.
//
// A type joins by specialising json::Coding<T> with static encode/decode, or, for enumerations,
// by specialising json::EnumNames<E> with its table of stored names.

#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/model/JsonParser.hpp"

namespace json {

// A reading failure. what() is the user-facing description; context() says where it happened.
class DecodingError : public std::runtime_error {
public:
    enum class Kind { dataCorrupted, keyNotFound, typeMismatch };

    DecodingError(Kind kind, std::string description, std::string context = {})
        : std::runtime_error(std::move(description)), m_kind(kind), m_context(std::move(context))
    {
    }
    Kind kind() const { return m_kind; }
    const std::string& context() const { return m_context; }

    static DecodingError corrupted(std::string context);
    static DecodingError missingKey(std::string_view key);
    static DecodingError mismatch(std::string_view expected, std::string context = {});

private:
    Kind m_kind;
    std::string m_context;
};

// A writing failure (a NaN or an infinity has no JSON form).
class EncodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The platform's standard descriptions of the three reading failures.
inline constexpr const char* kCorruptedText =
    "The data couldn\u2019t be read because it isn\u2019t in the correct format.";
inline constexpr const char* kMissingText = "The data couldn\u2019t be read because it is missing.";

template<class T, class Enable = void> struct Coding;

template<class T> Value encode(const T& value) { return Coding<T>::encode(value); }

template<class T> T decode(const Value& value) { return Coding<T>::decode(value); }

// --- scalars ---------------------------------------------------------------

template<> struct Coding<double> {
    static Value encode(double value)
    {
        if (!std::isfinite(value))
            throw EncodingError("Unable to encode a non-finite number in JSON.");
        return value;
    }
    static double decode(const Value& value)
    {
        if (value.is_number_float() || value.is_number_integer())
            return value.get<double>();
        throw DecodingError::mismatch("number");
    }
};

template<> struct Coding<int> {
    static Value encode(int value) { return value; }
    static int decode(const Value& value)
    {
        if (!value.is_number_integer())
            throw DecodingError::mismatch("integer");
        const auto wide = value.get<std::int64_t>();
        if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(INT32_MAX))
            throw DecodingError::corrupted("integer out of range");
        if (wide < INT32_MIN || wide > INT32_MAX)
            throw DecodingError::corrupted("integer out of range");
        return int(wide);
    }
};

template<> struct Coding<std::int64_t> {
    static Value encode(std::int64_t value) { return value; }
    static std::int64_t decode(const Value& value)
    {
        if (!value.is_number_integer())
            throw DecodingError::mismatch("integer");
        if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(INT64_MAX))
            throw DecodingError::corrupted("integer out of range");
        return value.get<std::int64_t>();
    }
};

template<> struct Coding<bool> {
    static Value encode(bool value) { return value; }
    static bool decode(const Value& value)
    {
        if (!value.is_boolean())
            throw DecodingError::mismatch("boolean");
        return value.get<bool>();
    }
};

template<> struct Coding<std::string> {
    static Value encode(const std::string& value) { return value; }
    static std::string decode(const Value& value)
    {
        if (!value.is_string())
            throw DecodingError::mismatch("string");
        return value.get<std::string>();
    }
};

// --- enumerations ------------------------------------------------------------

// Specialise with `static constexpr std::array<std::pair<E, const char*>, N> table` listing every
// case with its stored name, in allCases order.
template<class E> struct EnumNames;

template<class E, class = void> struct HasEnumNames : std::false_type {
};
template<class E> struct HasEnumNames<E, std::void_t<decltype(EnumNames<E>::table)>> : std::true_type {
};

template<class E> const char* storedName(E value)
{
    for (const auto& [entry, name] : EnumNames<E>::table)
        if (entry == value)
            return name;
    return "";
}

// Exact, case-sensitive lookup; no legacy names.
template<class E> std::optional<E> fromStoredName(std::string_view name)
{
    for (const auto& [entry, stored] : EnumNames<E>::table)
        if (name == stored)
            return entry;
    return std::nullopt;
}

template<class E> std::vector<E> allCases()
{
    std::vector<E> cases;
    for (const auto& entry : EnumNames<E>::table)
        cases.push_back(entry.first);
    return cases;
}

// Enumerations with a name table code as their stored name; an unknown name is corrupted data.
// Enumerations that accept legacy names or fail with their own message specialise Coding instead.
template<class E> struct Coding<E, std::enable_if_t<std::is_enum_v<E> && HasEnumNames<E>::value>> {
    static Value encode(E value) { return storedName(value); }
    static E decode(const Value& value)
    {
        const std::string name = Coding<std::string>::decode(value);
        if (auto found = fromStoredName<E>(name))
            return *found;
        throw DecodingError::corrupted("unknown value \"" + name + "\"");
    }
};

// --- containers --------------------------------------------------------------

template<class T> struct Coding<std::vector<T>> {
    static Value encode(const std::vector<T>& values)
    {
        Value array = Value::array();
        for (const T& value : values)
            array.push_back(Coding<T>::encode(value));
        return array;
    }
    static std::vector<T> decode(const Value& value)
    {
        if (!value.is_array())
            throw DecodingError::mismatch("array");
        std::vector<T> result;
        result.reserve(value.size());
        for (const Value& element : value)
            result.push_back(Coding<T>::decode(element));
        return result;
    }
};

template<class T, size_t N> struct Coding<std::array<T, N>> {
    static Value encode(const std::array<T, N>& values)
    {
        Value array = Value::array();
        for (const T& value : values)
            array.push_back(Coding<T>::encode(value));
        return array;
    }
    static std::array<T, N> decode(const Value& value)
    {
        if (!value.is_array())
            throw DecodingError::mismatch("array");
        if (value.size() != N)
            throw DecodingError::corrupted("expected " + std::to_string(N) + " elements");
        std::array<T, N> result{};
        for (size_t i = 0; i < N; ++i)
            result[i] = Coding<T>::decode(value[i]);
        return result;
    }
};

// Sets: an array in no fixed order; duplicates collapse.
template<class T> struct Coding<std::set<T>> {
    static Value encode(const std::set<T>& values)
    {
        Value array = Value::array();
        for (const T& value : values)
            array.push_back(Coding<T>::encode(value));
        return array;
    }
    static std::set<T> decode(const Value& value)
    {
        if (!value.is_array())
            throw DecodingError::mismatch("array");
        std::set<T> result;
        for (const Value& element : value)
            result.insert(Coding<T>::decode(element));
        return result;
    }
};

// Maps keyed by an enumeration: key 1, value 1, key 2, value 2, ...
template<class K, class V> struct Coding<std::map<K, V>, std::enable_if_t<std::is_enum_v<K>>> {
    static Value encode(const std::map<K, V>& map)
    {
        Value array = Value::array();
        for (const auto& [key, value] : map) {
            array.push_back(Coding<K>::encode(key));
            array.push_back(Coding<V>::encode(value));
        }
        return array;
    }
    static std::map<K, V> decode(const Value& value)
    {
        if (!value.is_array())
            throw DecodingError::mismatch("array");
        if (value.size() % 2 != 0)
            throw DecodingError::corrupted("a key-value array has an odd number of elements");
        std::map<K, V> result;
        for (size_t i = 0; i < value.size(); i += 2)
            result.insert_or_assign(Coding<K>::decode(value[i]), Coding<V>::decode(value[i + 1]));
        return result;
    }
};

// --- records -----------------------------------------------------------------

// The same failure, said to have happened under key.
inline DecodingError inKey(const char* key, const DecodingError& error)
{
    return DecodingError(error.kind(), error.what(),
                         std::string(key) + (error.context().empty() ? "" : ": " + error.context()));
}

// Reads the fields of one JSON object.
class ObjectReader {
public:
    explicit ObjectReader(const Value& value) : m_value(value)
    {
        if (!value.is_object())
            throw DecodingError::mismatch("object");
    }

    bool has(const char* key) const
    {
        auto it = m_value.find(std::string_view(key)); // no strlen at every node
        return it != m_value.end() && !it->is_null();
    }

    template<class T> T required(const char* key) const
    {
        auto it = m_value.find(std::string_view(key)); // no strlen at every node
        if (it == m_value.end() || it->is_null())
            throw DecodingError::missingKey(key);
        return decodeField<T>(key, *it);
    }

    // Missing or null gives an absent value.
    template<class T> std::optional<T> optional(const char* key) const
    {
        auto it = m_value.find(std::string_view(key)); // no strlen at every node
        if (it == m_value.end() || it->is_null())
            return std::nullopt;
        return decodeField<T>(key, *it);
    }

    // Missing or null gives the fallback (fields added later with a default).
    template<class T> T optional(const char* key, T fallback) const
    {
        auto value = optional<T>(key);
        return value ? std::move(*value) : std::move(fallback);
    }

    const Value& raw() const { return m_value; }

private:
    template<class T> static T decodeField(const char* key, const Value& value)
    {
        try {
            return Coding<T>::decode(value);
        } catch (const DecodingError& error) {
            throw inKey(key, error);
        }
    }

    const Value& m_value;
};

// Writes the fields of one JSON object.
class ObjectWriter {
public:
    template<class T> ObjectWriter& required(const char* key, const T& value)
    {
        m_value[key] = Coding<T>::encode(value);
        return *this;
    }

    template<class T> ObjectWriter& optional(const char* key, const std::optional<T>& value)
    {
        if (value)
            m_value[key] = Coding<T>::encode(*value);
        return *this;
    }

    Value take() { return std::move(m_value); }

private:
    Value m_value = Value::object();
};

// --- documents ---------------------------------------------------------------

// Deepest nesting of arrays and objects a document may have. Real documents stay far below it;
// decoding recurses once per level, so a document nested without bound would exhaust the stack.
inline constexpr size_t kMaximumDepth = 512;

// Parses text; malformed JSON, or JSON nested deeper than kMaximumDepth, is corrupted data.
Value parse(std::string_view text);
// As parse, except that the elements of an array under the root object's key go to sink one by one
// as they are read (that array is left empty in the result), so the whole document is never held.
Value parseStreaming(std::string_view text, std::string_view key, ElementSink& sink);
// Compact text with sorted keys (link files).
std::string compact(const Value& value);
// Two-space indented text with sorted keys (project files, stills indexes).
std::string pretty(const Value& value);

} // namespace json
