/*
 * Loads a table file whole and then compares its size, so that callers can index the bytes without
 * meeting a short file.
 */
#include "core/model/ResourceTable.hpp"

#include <system_error>

#include "platform/paths/Files.hpp"

namespace resource_table {

std::optional<std::string> readExact(const std::filesystem::path& file, std::size_t byteCount)
{
    std::string bytes;
    std::error_code error;
    if (!platform::files::readWhole(file, bytes, error, byteCount) || bytes.size() != byteCount)
        return std::nullopt;
    return bytes;
}

} // namespace resource_table
