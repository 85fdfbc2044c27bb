#pragma once
// Reading a whole data file.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace file_contents {

// The file's bytes; nothing and the system error when it cannot be read or exceeds maxBytes
// (EFBIG).
std::optional<std::string> read(const std::filesystem::path& file, std::error_code& error,
                                size_t maxBytes = size_t(1) << 30);

} // namespace file_contents
