/*
 * Reads a whole file into a string, turning the reader's success flag into an optional; bytes
 * gathered before a failure are dropped.
 */
#include "core/model/FileContents.hpp"

#include "platform/paths/Files.hpp"

namespace file_contents {

std::optional<std::string> read(const std::filesystem::path& file, std::error_code& error, size_t maxBytes)
{
    std::string bytes;
    if (!platform::files::readWhole(file, bytes, error, maxBytes))
        return std::nullopt;
    return bytes;
}

} // namespace file_contents
