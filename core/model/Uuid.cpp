#include "core/model/Uuid.hpp"

#include <uuid/uuid.h>

Uuid Uuid::random()
{
    Uuid id;
    uuid_generate_random(id.bytes.data());
    return id;
}

std::optional<Uuid> Uuid::parse(std::string_view text)
{
    if (text.size() != 36)
        return std::nullopt;
    const std::string copy(text); // uuid_parse needs a terminated string
    Uuid id;
    if (uuid_parse(copy.c_str(), id.bytes.data()) != 0)
        return std::nullopt;
    return id;
}

std::string Uuid::string() const
{
    char text[37] = {};
    uuid_unparse_upper(bytes.data(), text);
    return text;
}
