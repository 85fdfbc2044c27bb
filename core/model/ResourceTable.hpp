#pragma once
// Reading the fixed-size binary tables of the bundle.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace resource_table {

// The whole file when it is a regular file of exactly byteCount bytes; nothing otherwise.
std::optional<std::string> readExact(const std::filesystem::path& file, std::size_t byteCount);

inline std::uint16_t littleEndian16(const std::string& bytes, std::size_t at)
{
    return std::uint16_t(std::uint8_t(bytes[at]) | (std::uint8_t(bytes[at + 1]) << 8));
}

inline std::uint32_t littleEndian32(const std::string& bytes, std::size_t at)
{
    return std::uint32_t(littleEndian16(bytes, at)) | (std::uint32_t(littleEndian16(bytes, at + 2)) << 16);
}

} // namespace resource_table
