/*
 * Writes a Value as JSON text by walking it recursively and appending to the caller's string,
 * whose existing content is kept. One function serves both layouts: a negative indent gives the
 * compact form, and otherwise indent times depth gives the spaces before a line. Strings and
 * numbers go through small helpers, which leave the unusual strings and the formatting of doubles
 * to the library.
 */
#include "core/model/JsonWriter.hpp"

#include <charconv>
#include <cmath>
#include <string_view>

namespace json {
namespace {

using Value = nlohmann::json;

// True when every byte is printable ASCII that needs no escape: the common case, copied as is.
bool plainAscii(std::string_view text)
{
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x80 || c == '"' || c == '\\')
            return false;
    }
    return true;
}

// Empty text counts as plain and gives two quotes. The slower path builds a temporary Value, whose
// dump supplies the quotes itself.
void appendString(std::string& out, const std::string& text)
{
    if (plainAscii(text)) {
        out += '"';
        out += text;
        out += '"';
        return;
    }
    // Escapes and UTF-8 checks are rare in our documents: the library's own rules decide them.
    out += Value(text).dump(-1, ' ', false, Value::error_handler_t::replace);
}

void appendDouble(std::string& out, double value)
{
    // JSON has no form for NaN or infinity, and the library's to_chars accepts finite values only.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buffer[64];
    char* end = nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminator, so the returned end sets the length.
    out.append(buffer, end);
}

template<class Integer> void appendInteger(std::string& out, Integer value)
{
    // The longest 64-bit values, such as -9223372036854775808, take 20 characters, so the
    // conversion cannot run out of room.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// A negative count would turn into a huge size_t; callers therefore test indent >= 0 first.
void appendIndent(std::string& out, int spaces) { out.append(static_cast<size_t>(spaces), ' '); }

// indent < 0 writes the compact form.
void appendValue(std::string& out, const Value& value, int indent, int depth)
{
    switch (value.type()) {
    case Value::value_t::object: {
        // Handled apart so that an empty object stays {} in the indented form too, with no line
        // break inside.
        if (value.empty()) {
            out += "{}";
            return;
        }
        out += indent < 0 ? "{" : "{\n";
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            // The separator goes before each member but the first, so none trails the last.
            if (!first)
                out += indent < 0 ? "," : ",\n";
            first = false;
            if (indent >= 0)
                appendIndent(out, indent * (depth + 1));
            appendString(out, it.key());
            out += indent < 0 ? ":" : ": ";
            appendValue(out, it.value(), indent, depth + 1);
        }
        // The closing brace lines up with the line that opened the object, one level less than its
        // members.
        if (indent >= 0) {
            out += '\n';
            appendIndent(out, indent * depth);
        }
        out += '}';
        return;
    }
    case Value::value_t::array: {
        if (value.empty()) {
            out += "[]";
            return;
        }
        out += indent < 0 ? "[" : "[\n";
        bool first = true;
        for (const Value& element : value) {
            if (!first)
                out += indent < 0 ? "," : ",\n";
            first = false;
            if (indent >= 0)
                appendIndent(out, indent * (depth + 1));
            appendValue(out, element, indent, depth + 1);
        }
        if (indent >= 0) {
            out += '\n';
            appendIndent(out, indent * depth);
        }
        out += ']';
        return;
    }
    case Value::value_t::string: appendString(out, value.get_ref<const std::string&>()); return;
    case Value::value_t::boolean: out += value.get<bool>() ? "true" : "false"; return;
    // Signed and unsigned are kept apart because values above the signed maximum would come out
    // wrong through int64_t.
    case Value::value_t::number_integer: appendInteger(out, value.get<std::int64_t>()); return;
    case Value::value_t::number_unsigned: appendInteger(out, value.get<std::uint64_t>()); return;
    case Value::value_t::number_float: appendDouble(out, value.get<double>()); return;
    case Value::value_t::null: out += "null"; return;
    case Value::value_t::discarded: out += "<discarded>"; return;
    case Value::value_t::binary:
        // Never made by our coders; the library's form keeps the output defined.
        out += value.dump(indent, ' ', false, Value::error_handler_t::replace);
        return;
    }
}

} // namespace

void appendCompact(std::string& out, const nlohmann::json& value) { appendValue(out, value, -1, 0); }

// The level is the starting depth, and the first line gets no indent. At level 1, the member of
// {"a":1} is indented by 4 spaces and the closing brace by 2.
void appendPretty(std::string& out, const nlohmann::json& value, int level) { appendValue(out, value, 2, level); }

} // namespace json
