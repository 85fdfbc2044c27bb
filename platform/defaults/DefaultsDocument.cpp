/*
 * Turns the text of a domain file into typed values and back. Decoding parses the JSON, then walks
 * each top-level entry recursively; an entry that fails anywhere inside goes whole into the
 * foreign map as text, while the others still load. Encoding gathers the foreign entries and the
 * freshly tagged values in one JSON object and prints it. Both directions count open containers
 * against the same limit, so nesting that one accepts the other accepts too.
 */
#include "platform/defaults/DefaultsDocument.hpp"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/defaults/Base64.hpp"

namespace platform {
namespace {

using Json = nlohmann::json;

// JSON has no number for these three, and the library would print them as null, which decodeDouble
// refuses. Both directions use the same constants.
constexpr std::string_view kNaN = "nan";
constexpr std::string_view kInfinity = "inf";
constexpr std::string_view kMinusInfinity = "-inf";

struct Encoder {
    // Containers open on the current path. It is back at 0 after each top-level value, so one
    // encoder serves them all.
    int depth = 0;
    // Stays true once set; the output is then incomplete and encode() must discard it.
    bool tooDeep = false;

    static Json tagged(const char* type, Json value) { return Json{{"type", type}, {"value", std::move(value)}}; }

    static Json number(double d)
    {
        if (std::isnan(d))
            return std::string(kNaN);
        if (std::isinf(d))
            return std::string(d > 0 ? kInfinity : kMinusInfinity);
        return d;
    }

    Json operator()(bool b) { return tagged("bool", b); }
    Json operator()(std::int64_t i) { return tagged("integer", i); }
    Json operator()(double d) { return tagged("double", number(d)); }
    Json operator()(const std::string& s) { return tagged("string", s); }
    Json operator()(const DefaultsValue::Data& data) { return tagged("data", base64::encode(data)); }
    Json operator()(const DefaultsValue::Array& array)
    {
        Json items = Json::array();
        descend([&] {
            for (const DefaultsValue& item : array)
                items.push_back(encode(item));
        });
        return tagged("array", std::move(items));
    }
    Json operator()(const DefaultsValue::Dictionary& dictionary)
    {
        Json members = Json::object();
        descend([&] {
            for (const auto& [key, item] : dictionary)
                members[key] = encode(item);
        });
        return tagged("dictionary", std::move(members));
    }

    // Leaves a container beyond the limit empty instead of recursing, which bounds the stack. The
    // 64th nested container is still written; the 65th raises depth to 65 and sets the flag.
    template<typename Body> void descend(Body body)
    {
        if (++depth > DefaultsDocument::kMaxDepth)
            tooDeep = true;
        else
            body();
        --depth;
    }

    // The encoder itself is the visitor, passed by reference, so nested calls share depth and
    // tooDeep.
    Json encode(const DefaultsValue& value) { return std::visit(*this, value.storage); }
};

std::optional<DefaultsValue> decodeValue(const Json& entry, int depth);

std::optional<double> decodeDouble(const Json& value)
{
    // Whole numbers are accepted as well: a value written as 1 becomes 1.0.
    if (value.is_number())
        return value.get<double>();
    if (!value.is_string())
        return std::nullopt;
    const std::string& text = value.get_ref<const std::string&>();
    if (text == kNaN)
        return std::numeric_limits<double>::quiet_NaN();
    if (text == kInfinity)
        return std::numeric_limits<double>::infinity();
    if (text == kMinusInfinity)
        return -std::numeric_limits<double>::infinity();
    return std::nullopt;
}

std::optional<std::int64_t> decodeInteger(const Json& value)
{
    // Must come before the general integer test, which is also true for unsigned numbers:
    // 9223372036854775808, one above the largest int64, would otherwise wrap to a negative value.
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return std::int64_t(u);
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    return std::nullopt;
}

std::optional<DefaultsValue> decodeArray(const Json& value, int depth)
{
    // The depth counts enclosing containers, so 0 to 63 pass, which makes 64 levels, as in the
    // encoder.
    if (!value.is_array() || depth >= DefaultsDocument::kMaxDepth)
        return std::nullopt;
    DefaultsValue::Array array;
    array.reserve(value.size());
    for (const Json& item : value) {
        std::optional<DefaultsValue> decoded = decodeValue(item, depth + 1);
        // One unreadable item fails the whole array; skipping it would drop it from the file at
        // the next rewrite.
        if (!decoded)
            return std::nullopt;
        array.push_back(std::move(*decoded));
    }
    return DefaultsValue(std::move(array));
}

std::optional<DefaultsValue> decodeDictionary(const Json& value, int depth)
{
    if (!value.is_object() || depth >= DefaultsDocument::kMaxDepth)
        return std::nullopt;
    DefaultsValue::Dictionary dictionary;
    for (const auto& [key, item] : value.items()) {
        std::optional<DefaultsValue> decoded = decodeValue(item, depth + 1);
        if (!decoded)
            return std::nullopt;
        dictionary.emplace(key, std::move(*decoded));
    }
    return DefaultsValue(std::move(dictionary));
}

std::optional<DefaultsValue> decodeValue(const Json& entry, int depth)
{
    if (!entry.is_object())
        return std::nullopt;
    const auto type = entry.find("type");
    const auto value = entry.find("value");
    if (type == entry.end() || value == entry.end() || !type->is_string())
        return std::nullopt;
    const std::string& kind = type->get_ref<const std::string&>();
    if (kind == "bool")
        return value->is_boolean() ? std::optional<DefaultsValue>(value->get<bool>()) : std::nullopt;
    if (kind == "integer") {
        const std::optional<std::int64_t> i = decodeInteger(*value);
        return i ? std::optional<DefaultsValue>(*i) : std::nullopt;
    }
    if (kind == "double") {
        const std::optional<double> d = decodeDouble(*value);
        return d ? std::optional<DefaultsValue>(*d) : std::nullopt;
    }
    if (kind == "string")
        return value->is_string() ? std::optional<DefaultsValue>(value->get<std::string>()) : std::nullopt;
    if (kind == "data") {
        if (!value->is_string())
            return std::nullopt;
        std::optional<DefaultsValue::Data> bytes = base64::decode(value->get_ref<const std::string&>());
        return bytes ? std::optional<DefaultsValue>(std::move(*bytes)) : std::nullopt;
    }
    if (kind == "array")
        return decodeArray(*value, depth);
    if (kind == "dictionary")
        return decodeDictionary(*value, depth);
    return std::nullopt;
}

} // namespace

std::optional<DefaultsDocument> DefaultsDocument::decode(std::string_view text)
{
    // Nothing deeper than the limit is built: the parser keeps no value once the limit is passed.
    bool tooDeep = false;
    const auto withinDepth = [&tooDeep](int enclosing, Json::parse_event_t event, Json&) {
        const bool opens = event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
        // The root arrives with 0 enclosing levels, so 512 levels pass and the 513th is refused.
        // The flag latches, so every later event is refused too.
        tooDeep = tooDeep || (opens && enclosing >= kMaxTextDepth);
        return !tooDeep;
    };
    // The last argument turns exceptions off: malformed text gives a discarded value, tested
    // below.
    const Json root = Json::parse(text, withinDepth, false);
    if (tooDeep || root.is_discarded() || !root.is_object())
        return std::nullopt;
    DefaultsDocument document;
    for (const auto& [key, entry] : root.items()) {
        if (std::optional<DefaultsValue> value = decodeValue(entry, 0))
            document.values.emplace(key, std::move(*value));
        else
            document.foreign.emplace(key, entry.dump());
    }
    return document;
}

std::optional<std::string> DefaultsDocument::encode() const
{
    Json root = Json::object();
    for (const auto& [key, text] : foreign)
        root[key] = Json::parse(text, nullptr, false);
    Encoder encoder;
    // Runs after the foreign entries, so a key present in both maps ends up with its typed value.
    for (const auto& [key, value] : values)
        root[key] = encoder.encode(value);
    if (encoder.tooDeep)
        return std::nullopt;
    // Invalid UTF-8 shows up only here, because the library checks strings while printing them.
    try {
        return root.dump(2) + "\n";
    } catch (const Json::type_error&) {
        return std::nullopt; // text that is not UTF-8
    }
}

} // namespace platform
