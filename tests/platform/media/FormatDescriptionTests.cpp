/*
 * Checks how formatDescription turns a track's fields into a media subtype, an extension map and,
 * for sound, a basic stream description. The tracks are filled in by hand, so no media file is
 * opened. Video cases start from trackOf and set only the fields they are about, leaving the rest
 * at their defaults, because the extension tests compare whole maps and a stray field would show
 * up there.
 */
#include <gtest/gtest.h>

#include "platform/media/FormatDescription.hpp"

namespace {

using namespace platform::media;

VideoTrack trackOf(const char* codec, std::optional<int> profile = std::nullopt)
{
    VideoTrack track;
    track.codec = codec;
    track.profile = profile;
    return track;
}

TEST(FormatDescription, SubtypeWithoutAContainerCode)
{
    // ProRes is told apart by profile: 0, 3 and 5 expect codes of their own, while 9, outside the
    // known profiles, expects apcn.
    const struct {
        VideoTrack track;
        const char* subtype;
    } cases[] = {
        {trackOf("h264"), "avc1"},      {trackOf("hevc"), "hvc1"},      {trackOf("prores", 0), "apco"},
        {trackOf("prores", 3), "apch"}, {trackOf("prores", 5), "ap4x"}, {trackOf("prores", 9), "apcn"},
        {trackOf("mjpeg"), "jpeg"},     {trackOf("av1"), "av01"},       {trackOf("vp9"), "vp09"},
        {trackOf("mpeg4"), "mp4v"},     {trackOf("dv"), "dv  "},        {trackOf("mpeg2video"), "mpeg"},
    };
    // fourCharCode takes an array of five chars, which the table's pointers no longer are, hence
    // the cast. It holds only while every subtype is exactly four characters and a terminator, so
    // "dv" is padded with two spaces.
    for (const auto& c : cases)
        EXPECT_EQ(formatDescription(c.track).mediaSubtype, fourCharCode(*reinterpret_cast<const char(*)[5]>(c.subtype)))
            << c.track.codec;

    VideoTrack tagged = trackOf("h264");
    // A code from the container wins over the one derived from the codec name, which would be
    // avc1.
    tagged.codecTag = fourCharCode("avc3");
    EXPECT_EQ(formatDescription(tagged).mediaSubtype, fourCharCode("avc3"));
}

TEST(FormatDescription, Extensions)
{
    VideoTrack track = trackOf("h264");
    // With nothing to state the result is no map at all, not an empty one.
    EXPECT_EQ(formatDescription(track).extensions, std::nullopt);

    track.color = {ColorPrimaries::smpte432, TransferCharacteristic::smpte2084, MatrixCoefficients::smpte170m, true};
    track.extradata = {1, 100, 0, 40, 0xFF, 0xE0, 0};
    // The expected map has no depth entry, so for h264 this value must not appear.
    track.bitDepth = 8;
    const FormatExtensions expected = {
        {extension::colorPrimaries, std::string("P3_D65")},
        {extension::transferFunction, std::string("SMPTE_ST_2084_PQ")},
        {extension::yCbCrMatrix, std::string("ITU_R_601_4")},
        {extension::fullRangeVideo, true},
        {extension::sampleDescriptionExtensionAtoms, ExtensionAtoms{{"avcC", track.extradata}}},
    };
    EXPECT_EQ(formatDescription(track).extensions, expected);

    // Annex B parameter sets (start codes) are no configuration atom; codecs that do not state
    // their depth elsewhere get it here.
    VideoTrack other = trackOf("ffv1");
    other.extradata = {0, 0, 0, 1, 0x67};
    other.bitDepth = 12;
    const FormatExtensions depthOnly = {{extension::bitsPerComponent, std::int64_t{12}}};
    EXPECT_EQ(formatDescription(other).extensions, depthOnly);
}

// Early HEVC files carry their configuration record with version 0; only start codes mark Annex B.
TEST(FormatDescription, HevcConfigurationOfAnyVersion)
{
    // Pads each head to 23 bytes, the length of the fixed part of an HEVC configuration record, so
    // that the start code cases are refused for their first bytes and not for being short.
    const auto record = [](std::vector<std::uint8_t> head) {
        head.resize(23, 0xF0);
        return head;
    };
    const struct {
        const char* what;
        std::vector<std::uint8_t> extradata;
        bool atom;
    } cases[] = {
        {"version 1", record({1, 0x22}), true},
        {"version 0", record({0, 0x22}), true},
        {"four-byte start code", record({0, 0, 0, 1, 0x40}), false},
        {"three-byte start code", record({0, 0, 1, 0x40}), false},
        {"too short", {1, 0x22, 0, 0}, false},
    };
    for (const auto& c : cases) {
        VideoTrack track = trackOf("hevc");
        track.extradata = c.extradata;
        const auto extensions = formatDescription(track).extensions;
        // The map itself may be absent when the extradata is refused, so it is tested before the
        // lookup.
        const bool hasAtom = extensions && extensions->contains(extension::sampleDescriptionExtensionAtoms);
        EXPECT_EQ(hasAtom, c.atom) << c.what;
        if (hasAtom) {
            EXPECT_EQ(std::get<ExtensionAtoms>(extensions->at(extension::sampleDescriptionExtensionAtoms)),
                      (ExtensionAtoms{{"hvcC", c.extradata}}))
                << c.what;
        }
    }
}

TEST(FormatDescription, SoundHasABasicDescription)
{
    AudioTrack track;
    track.codec = "pcm_s24le";
    track.sampleRate = 96000;
    track.channels = 6;
    track.bitsPerSample = 24;
    EXPECT_EQ(formatDescription(track).streamBasicDescription, (StreamBasicDescription{96000, 6, 24}));
    // A zero rate drops the whole description, even though channels and bits are still set.
    track.sampleRate = 0;
    EXPECT_EQ(formatDescription(track).streamBasicDescription, std::nullopt);
}

} // namespace
