#pragma once
// A track's format in the vocabulary the application's media facts are written in: a
// four-character media subtype, a dictionary of extensions (colour tags, bit depth, the codec's
// configuration atoms) and, for sound, the basic stream description.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/media/MediaInfo.hpp"

namespace platform::media {

using Bytes = std::vector<std::uint8_t>;
// "SampleDescriptionExtensionAtoms": atom name to its payload, e.g. "avcC", "hvcC".
using ExtensionAtoms = std::map<std::string, Bytes>;
using ExtensionValue = std::variant<std::string, std::int64_t, double, bool, Bytes, ExtensionAtoms>;
using FormatExtensions = std::map<std::string, ExtensionValue>;

namespace extension {
inline constexpr const char* colorPrimaries = "CVImageBufferColorPrimaries";
inline constexpr const char* transferFunction = "CVImageBufferTransferFunction";
inline constexpr const char* yCbCrMatrix = "CVImageBufferYCbCrMatrix";
inline constexpr const char* fullRangeVideo = "FullRangeVideo";
inline constexpr const char* bitsPerComponent = "BitsPerComponent";
inline constexpr const char* sampleDescriptionExtensionAtoms = "SampleDescriptionExtensionAtoms";
inline constexpr const char* logTransferFunction = "LogTransferFunction";
} // namespace extension

struct StreamBasicDescription {
    double sampleRate = 0.0;
    std::uint32_t channelsPerFrame = 0;
    std::uint32_t bitsPerChannel = 0;

    bool operator==(const StreamBasicDescription&) const = default;
};

struct FormatDescription {
    std::uint32_t mediaSubtype = 0; // most significant byte first: 'a' of "avc1"
    std::optional<FormatExtensions> extensions;
    std::optional<StreamBasicDescription> streamBasicDescription;

    bool operator==(const FormatDescription&) const = default;
};

FormatDescription formatDescription(const VideoTrack& track);
FormatDescription formatDescription(const AudioTrack& track);

// The four characters of a code, most significant first, as a 32-bit number.
std::uint32_t fourCharCode(const char (&code)[5]);

} // namespace platform::media
