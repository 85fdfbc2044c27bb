#include "core/model/JsonCoding.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/model/JsonWriter.hpp"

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

// Where the text after p leaves the string that an opening quote at p begins; end when it never does.
// A quote closes the string unless an odd run of backslashes stands right before it.
const char* endOfString(const char* p, const char* end)
{
    for (const char* q = p + 1;; ++q) {
        q = static_cast<const char*>(std::memchr(q, '"', size_t(end - q)));
        if (!q)
            return end;
        size_t backslashes = 0;
        while (q - backslashes - 1 > p && q[-1 - std::ptrdiff_t(backslashes)] == '\\')
            ++backslashes;
        if (backslashes % 2 == 0)
            return q + 1;
    }
}

// The bytes that open strings or open and close arrays and objects.
constexpr std::array<bool, 256> kStructural = [] {
    std::array<bool, 256> table{};
    for (const unsigned char c : {'"', '[', ']', '{', '}'})
        table[c] = true;
    return table;
}();

// The deepest nesting of arrays and objects in the text, brackets inside strings not counted.
// Stops counting once the limit is passed.
size_t nestingDepth(std::string_view text)
{
    size_t depth = 0;
    size_t deepest = 0;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end && deepest <= kMaximumDepth) {
        while (p < end && !kStructural[static_cast<unsigned char>(*p)]) // most bytes: one load and test each
            ++p;
        if (p == end)
            break;
        switch (*p) {
        case '"': p = endOfString(p, end); continue;
        case '[':
        case '{': deepest = std::max(deepest, ++depth); break;
        case ']':
        case '}':
            if (depth > 0)
                --depth;
            break;
        default: break;
        }
        ++p;
    }
    return deepest;
}

Value parseStreaming(std::string_view text, std::string_view key, ElementSink* sink)
{
    std::optional<Value> value = detail::parseText(text, kMaximumDepth, key, sink);
    if (value)
        return std::move(*value);
    // The parser refuses both; only a failed text pays for telling them apart.
    if (nestingDepth(text) > kMaximumDepth)
        throw DecodingError::corrupted("the text nests more than " + std::to_string(kMaximumDepth) + " levels deep");
    throw DecodingError::corrupted("the text is not valid JSON");
}

} // namespace

Value parse(std::string_view text) { return parseStreaming(text, {}, nullptr); }

Value parseStreaming(std::string_view text, std::string_view key, ElementSink& sink)
{
    return parseStreaming(text, key, &sink);
}

// nlohmann::json keeps object keys sorted; invalid UTF-8 is replaced rather than thrown mid-write.
std::string compact(const Value& value)
{
    std::string out;
    appendCompact(out, value);
    return out;
}

std::string pretty(const Value& value)
{
    std::string out;
    appendPretty(out, value);
    return out;
}

} // namespace json
