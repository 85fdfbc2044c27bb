#include "core/model/JsonCoding.hpp"

#include <algorithm>

namespace json {

DecodingError DecodingError::corrupted(std::string context)
{
    return DecodingError(Kind::dataCorrupted, kCorruptedText, std::move(context));
}

DecodingError DecodingError::missingKey(std::string_view key)
{
    return DecodingError(Kind::keyNotFound, kMissingText, "no value for key \"" + std::string(key) + "\"");
}

DecodingError DecodingError::mismatch(std::string_view expected, std::string context)
{
    std::string where = "expected " + std::string(expected);
    if (!context.empty())
        where += ": " + context;
    return DecodingError(Kind::typeMismatch, kCorruptedText, std::move(where));
}

namespace {

// The deepest nesting of arrays and objects in the text, brackets inside strings not counted.
// Stops counting once the limit is passed.
size_t nestingDepth(std::string_view text)
{
    size_t depth = 0;
    size_t deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size() && deepest <= kMaximumDepth; ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

Value parseStreaming(std::string_view text, std::string_view key, ElementSink* sink)
{
    if (nestingDepth(text) > kMaximumDepth)
        throw DecodingError::corrupted("the text nests more than " + std::to_string(kMaximumDepth) + " levels deep");
    std::optional<Value> value = detail::parseText(text, kMaximumDepth, key, sink);
    if (!value)
        throw DecodingError::corrupted("the text is not valid JSON");
    return std::move(*value);
}

} // namespace

Value parse(std::string_view text) { return parseStreaming(text, {}, nullptr); }

Value parseStreaming(std::string_view text, std::string_view key, ElementSink& sink)
{
    return parseStreaming(text, key, &sink);
}

std::string compact(const Value& value)
{
    // nlohmann::json keeps object keys sorted; replace invalid UTF-8 rather than throw mid-write.
    return value.dump(-1, ' ', false, Value::error_handler_t::replace);
}

std::string pretty(const Value& value) { return value.dump(2, ' ', false, Value::error_handler_t::replace); }

} // namespace json
