/*
 * Searches the strings of a binary property list for a NUL character without building any objects.
 * holdsNulText checks the trailer and walks the offset table, stringAt finds the extent of each
 * string, and holdsNul scans it. Each step checks its bounds before reading, because the bytes
 * have not been parsed yet.
 */
#include "core/model/BinaryPlistText.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace binary_plist {
namespace {

constexpr std::string_view kMagic = "bplist00";
constexpr std::size_t kTrailerBytes = 32;
constexpr unsigned kAsciiString = 0x5;
constexpr unsigned kUtf16String = 0x6;
constexpr unsigned kInteger = 0x1;

std::optional<std::uint64_t> bigEndian(std::string_view bytes, std::uint64_t at, std::uint64_t count)
{
    // Subtracting from the size instead of adding to the position keeps a huge position from
    // wrapping round. More than 8 bytes would not fit the result.
    if (count == 0 || count > 8 || at > bytes.size() || bytes.size() - at < count)
        return std::nullopt;
    std::uint64_t value = 0;
    for (std::uint64_t i = 0; i < count; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The string object at `at`: where its characters start and how many bytes they take; none when it
// is no string or does not fit in the bytes.
struct Characters {
    std::uint64_t start = 0;
    std::uint64_t bytes = 0;
    std::uint64_t width = 1;
};

std::optional<Characters> stringAt(std::string_view bytes, std::uint64_t at)
{
    if (at >= bytes.size())
        return std::nullopt;
    const auto marker = static_cast<unsigned char>(bytes[at]);
    const unsigned type = marker >> 4;
    if (type != kAsciiString && type != kUtf16String)
        return std::nullopt;
    Characters characters;
    characters.width = type == kUtf16String ? 2 : 1;
    std::uint64_t count = marker & 0xF;
    characters.start = at + 1;
    // For the bytes 5F 10 14 the low half of the marker is 15, the size marker 10 announces a
    // one-byte integer, the count is 20, and the characters start at the third byte after the
    // marker.
    if (count == 0xF) {
        // The count follows as an integer object of 1, 2, 4 or 8 bytes.
        const auto sizeMarker = bigEndian(bytes, at + 1, 1);
        if (!sizeMarker || (*sizeMarker >> 4) != kInteger || (*sizeMarker & 0xF) > 3)
            return std::nullopt;
        const std::uint64_t sizeBytes = std::uint64_t(1) << (*sizeMarker & 0xF);
        const auto extended = bigEndian(bytes, at + 2, sizeBytes);
        if (!extended)
            return std::nullopt;
        count = *extended;
        characters.start = at + 2 + sizeBytes;
    }
    // The count is in characters, and dividing the room left by the width avoids the overflow that
    // multiplying a huge count could cause.
    if (characters.start > bytes.size() || count > (bytes.size() - characters.start) / characters.width)
        return std::nullopt;
    characters.bytes = count * characters.width;
    return characters;
}

bool holdsNul(std::string_view bytes, const Characters& characters)
{
    const std::string_view text = bytes.substr(characters.start, characters.bytes);
    // Steps over whole characters: UTF-16 "A" is 00 41 and must not count, nor may two zero bytes
    // that belong to neighbouring characters, as in 01 00 00 41.
    for (std::size_t i = 0; i + characters.width <= text.size(); i += characters.width)
        if (text[i] == '\0' && (characters.width == 1 || text[i + 1] == '\0'))
            return true;
    return false;
}

} // namespace

bool holdsNulText(std::string_view bytes)
{
    if (bytes.size() < kMagic.size() + kTrailerBytes || bytes.substr(0, kMagic.size()) != kMagic)
        return false;
    const std::uint64_t trailer = bytes.size() - kTrailerBytes;
    const auto offsetBytes = bigEndian(bytes, trailer + 6, 1);
    const auto objectCount = bigEndian(bytes, trailer + 8, 8);
    const auto tableStart = bigEndian(bytes, trailer + 24, 8);
    // The zero test must come before the division. Together these checks prove that the whole
    // table ends before the trailer.
    if (!offsetBytes || !objectCount || !tableStart || *offsetBytes == 0 || *offsetBytes > 8 || *tableStart > trailer ||
        *objectCount > (trailer - *tableStart) / *offsetBytes)
        return false;
    // The table lists every object, dictionary keys included, so no references need following.
    // Objects that are not strings are passed over.
    for (std::uint64_t i = 0; i < *objectCount; ++i) {
        const auto offset = bigEndian(bytes, *tableStart + i * *offsetBytes, *offsetBytes);
        if (!offset)
            return false;
        if (const auto characters = stringAt(bytes, *offset); characters && holdsNul(bytes, *characters))
            return true;
    }
    return false;
}

} // namespace binary_plist
