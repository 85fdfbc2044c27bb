/*
 * Translates a track's facts into the subtype code, extension dictionary and, for sound, basic
 * stream description of a FormatDescription. The container's own code is preferred for the
 * subtype, and the codec name is used where there is none. Colour tags go through lookup switches
 * that give no value for what they don't cover, so such a tag leaves its key out of the dictionary
 * instead of writing a placeholder. Codec configuration is passed on only when its first bytes and
 * length fit the atom it would be labelled as.
 */
#include "platform/media/FormatDescription.hpp"

#include <algorithm>
#include <cctype>

namespace platform::media {
namespace {

// Packs four characters with the first in the top byte, so "avc1" gives 0x61766331. Shorter text
// is padded with spaces ("av1" becomes "av1 ") and longer text is cut after four characters.
std::uint32_t codeOf(std::string_view text)
{
    std::uint32_t code = 0;
    // The cast to an unsigned byte keeps a negative char from sign-extending over the characters
    // already shifted up.
    for (std::size_t i = 0; i < 4; ++i)
        code = (code << 8) | static_cast<std::uint8_t>(i < text.size() ? text[i] : ' ');
    return code;
}

// The subtype a file without a container code would be given.
std::uint32_t subtypeOf(const VideoTrack& track)
{
    // The tag is passed on unchanged, so it must already have its first character in the top byte,
    // as codeOf produces.
    if (track.codecTag != 0)
        return track.codecTag;
    if (track.codec == "h264")
        return codeOf("avc1");
    if (track.codec == "hevc")
        return codeOf("hvc1");
    if (track.codec == "prores") {
        // The position in the table is the profile number: 3 gives "apch". A missing profile
        // counts as 2, and one outside 0 to 5 also ends up as "apcn".
        static constexpr const char* kByProfile[] = {"apco", "apcs", "apcn", "apch", "ap4h", "ap4x"};
        const int profile = track.profile.value_or(2);
        return codeOf(profile >= 0 && profile < 6 ? kByProfile[profile] : "apcn");
    }
    if (track.codec == "mjpeg")
        return codeOf("jpeg");
    if (track.codec == "mpeg4")
        return codeOf("mp4v");
    if (track.codec == "av1")
        return codeOf("av01");
    if (track.codec == "vp9")
        return codeOf("vp09");
    // Other codecs use the start of their name, so "vp8" becomes "vp8 ".
    return codeOf(track.codec);
}

std::optional<std::string> primariesName(ColorPrimaries value)
{
    switch (value) {
    case ColorPrimaries::bt709: return "ITU_R_709_2";
    case ColorPrimaries::bt2020: return "ITU_R_2020";
    case ColorPrimaries::smpte432: return "P3_D65";
    case ColorPrimaries::smpte431: return "DCI_P3";
    case ColorPrimaries::smpte170m:
    case ColorPrimaries::smpte240m: return "SMPTE_C";
    case ColorPrimaries::bt470bg:
    case ColorPrimaries::ebu3213: return "EBU_3213";
    default: return std::nullopt;
    }
}

std::optional<std::string> transferName(TransferCharacteristic value)
{
    // Values that share a name here define the same curve under different numbers, so the
    // dictionary can't tell them apart afterwards.
    switch (value) {
    case TransferCharacteristic::bt709:
    case TransferCharacteristic::smpte170m: return "ITU_R_709_2";
    case TransferCharacteristic::bt2020_10:
    case TransferCharacteristic::bt2020_12: return "ITU_R_2020";
    case TransferCharacteristic::smpte240m: return "SMPTE_240M_1995";
    case TransferCharacteristic::smpte2084: return "SMPTE_ST_2084_PQ";
    case TransferCharacteristic::aribStdB67: return "ITU_R_2100_HLG";
    case TransferCharacteristic::linear: return "Linear";
    case TransferCharacteristic::iec61966_2_1: return "IEC_sRGB";
    default: return std::nullopt;
    }
}

std::optional<std::string> matrixName(MatrixCoefficients value)
{
    switch (value) {
    case MatrixCoefficients::bt709: return "ITU_R_709_2";
    case MatrixCoefficients::bt470bg:
    case MatrixCoefficients::smpte170m: return "ITU_R_601_4";
    case MatrixCoefficients::smpte240m: return "SMPTE_240M_1995";
    case MatrixCoefficients::bt2020ncl:
    case MatrixCoefficients::bt2020cl: return "ITU_R_2020";
    default: return std::nullopt;
    }
}

// An avcC record starts with version 1. An hvcC record may also have version 0 (early files);
// only a start code marks Annex B parameter sets, which are no atom.
std::optional<std::string> configurationAtom(const VideoTrack& track)
{
    const Bytes& b = track.extradata;
    if (track.codec == "h264" && b.size() >= 7 && b[0] == 1)
        return "avcC";
    // Accepting 0 or 1 in the third byte covers both start code lengths, 00 00 01 and 00 00 00 01.
    const bool startCode = b.size() >= 3 && b[0] == 0 && b[1] == 0 && b[2] <= 1;
    if (track.codec == "hevc" && b.size() >= 23 && !startCode)
        return "hvcC";
    return std::nullopt;
}

} // namespace

// The parameter type admits only four characters plus the terminator, so a literal of another
// length doesn't compile; the view leaves the terminator out.
std::uint32_t fourCharCode(const char (&code)[5]) { return codeOf(std::string_view(code, 4)); }

FormatDescription formatDescription(const VideoTrack& track)
{
    FormatDescription description;
    description.mediaSubtype = subtypeOf(track);
    FormatExtensions extensions;
    if (auto name = primariesName(track.color.primaries))
        extensions[extension::colorPrimaries] = *name;
    if (auto name = transferName(track.color.transfer))
        extensions[extension::transferFunction] = *name;
    if (auto name = matrixName(track.color.matrix))
        extensions[extension::yCbCrMatrix] = *name;
    // Tests whether the range is known, not whether it is full: a known false is written, an
    // unknown range leaves the key out.
    if (track.color.fullRange)
        extensions[extension::fullRangeVideo] = *track.color.fullRange;
    // H.264, HEVC and ProRes state their depth in their own configuration; others only here.
    const bool selfDescribing = track.codec == "h264" || track.codec == "hevc" || track.codec == "prores";
    if (!selfDescribing && track.bitDepth > 0)
        extensions[extension::bitsPerComponent] = static_cast<std::int64_t>(track.bitDepth);
    if (auto atom = configurationAtom(track))
        extensions[extension::sampleDescriptionExtensionAtoms] = ExtensionAtoms{{*atom, track.extradata}};
    // With nothing known the optional stays unset; an empty dictionary would compare unequal to
    // that.
    if (!extensions.empty())
        description.extensions = std::move(extensions);
    return description;
}

FormatDescription formatDescription(const AudioTrack& track)
{
    FormatDescription description;
    // Unlike for video there is no table of codec names: without a tag, "aac" simply becomes "aac
    // ".
    description.mediaSubtype = track.codecTag != 0 ? track.codecTag : codeOf(track.codec);
    // A rate without channels, or the reverse, gives no description at all. Negative bits per
    // sample are raised to 0 first, since the unsigned cast would turn -1 into 4294967295.
    if (track.sampleRate > 0 && track.channels > 0)
        description.streamBasicDescription =
            StreamBasicDescription{track.sampleRate, static_cast<std::uint32_t>(track.channels),
                                   static_cast<std::uint32_t>(std::max(track.bitsPerSample, 0))};
    return description;
}

} // namespace platform::media
