#include "model/JsonCoding.hpp"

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

Value parse(std::string_view text)
{
    Value value = Value::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded())
        throw DecodingError::corrupted("the text is not valid JSON");
    return value;
}

std::string compact(const Value& value)
{
    // nlohmann::json keeps object keys sorted; replace invalid UTF-8 rather than throw mid-write.
    return value.dump(-1, ' ', false, Value::error_handler_t::replace);
}

std::string pretty(const Value& value)
{
    return value.dump(2, ' ', false, Value::error_handler_t::replace);
}

} // namespace json
