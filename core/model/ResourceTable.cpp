#include "core/model/ResourceTable.hpp"

#include <fstream>
#include <system_error>

namespace resource_table {

std::optional<std::string> readExact(const std::filesystem::path& file, std::size_t byteCount)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error) || std::filesystem::file_size(file, error) != byteCount || error)
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::string bytes(byteCount, '\0');
    // The size is checked again on reading: the file may change in between.
    if (!in.read(bytes.data(), std::streamsize(byteCount)) || in.peek() != std::ifstream::traits_type::eof())
        return std::nullopt;
    return bytes;
}

} // namespace resource_table
