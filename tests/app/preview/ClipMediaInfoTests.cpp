/*
 * Checks the titled text rows that describe a clip: codec, bit depth, chroma, colour tags, time
 * codes, file size and the complete sheet for real media. The helpers at the top build the input,
 * a clip record or a format description with a hand-made codec record, and pick values out of the
 * result. The first four tests feed single functions from tables of cases, so a new rule becomes a
 * new table entry. The later ones turn clip records into whole sheets and often compare the titles
 * too, because which rows appear depends on the clip.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "app/preview/ClipMediaInfo.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/TestMedia.hpp"

namespace {

using ClipMediaInfo::Depth;
using ClipMediaInfo::Row;
using ClipMediaInfo::Rows;
using platform::media::Bytes;
using platform::media::ExtensionAtoms;
using platform::media::FormatDescription;
using platform::media::FormatExtensions;
using platform::media::fourCharCode;
using namespace testing_support;

ClipRecord clipOf(const std::optional<std::filesystem::path>& path)
{
    ClipRecord clip;
    clip.name = "Take 3";
    if (path)
        clip.path = path->string();
    return clip;
}

// Gives the first row with the title. No such row gives nullopt, which differs from a row with an
// empty text: the Container of a file without an extension is "", while the Audio of a clip
// without sound is nullopt. Comparing the optional with plain text simply fails when the row is
// absent; reading it through * or -> needs the row to exist.
std::optional<std::string> valueOf(const Rows& rows, const std::string& title)
{
    for (const auto& row : rows)
        if (row.title == title)
            return row.value;
    return std::nullopt;
}

std::vector<std::string> titlesOf(const Rows& rows)
{
    std::vector<std::string> titles;
    for (const auto& row : rows)
        titles.push_back(row.title);
    return titles;
}

// A known code gives its name, and codes may share one, as avc1 and avc3 do. Others fall back to
// their own characters with the spaces at either end cut off, so "raw " gives "raw" and " dv "
// gives "dv".
TEST(ClipMediaInfo, CodecNames)
{
    const struct {
        const char* code;
        const char* name;
    } cases[] = {
        {"avc1", "H.264"},
        {"avc3", "H.264"},
        {"hvc1", "HEVC (H.265)"},
        {"hev1", "HEVC (H.265)"},
        {"apco", "Apple ProRes 422 Proxy"},
        {"apcs", "Apple ProRes 422 LT"},
        {"apcn", "Apple ProRes 422"},
        {"apch", "Apple ProRes 422 HQ"},
        {"ap4h", "Apple ProRes 4444"},
        {"ap4x", "Apple ProRes 4444 XQ"},
        {"aprn", "Apple ProRes RAW"},
        {"aprh", "Apple ProRes RAW HQ"},
        {"mp4v", "MPEG-4"},
        {"jpeg", "Motion JPEG"},
        {"dvh1", "Dolby Vision HEVC"},
        {"av01", "AV1"},
        {"vp09", "VP9"},
        {"ffv1", "ffv1"},
        {"raw ", "raw"},
        {" dv ", "dv"},
    };
    // fourCharCode takes a reference to an array of five chars, four and the closing zero, but the
    // table holds plain pointers. The cast gives the array type back, which holds only while each
    // code in the table is a literal of exactly four characters.
    for (const auto& c : cases)
        EXPECT_EQ(ClipMediaInfo::codecName(fourCharCode(*reinterpret_cast<const char(*)[5]>(c.code))), c.name)
            << c.code;
    // The first two bytes, C3 and A9, lie outside ASCII. The whole code then becomes a single
    // question mark, although the last two bytes are plain letters.
    EXPECT_EQ(ClipMediaInfo::codecName(0xC3A96162u), "?");
}

FormatDescription described(const char (&subtype)[5], FormatExtensions extensions = {})
{
    FormatDescription format;
    format.mediaSubtype = fourCharCode(subtype);
    format.extensions = std::move(extensions);
    return format;
}

FormatExtensions withAtom(const std::string& name, Bytes bytes)
{
    return {{platform::media::extension::sampleDescriptionExtensionAtoms, ExtensionAtoms{{name, std::move(bytes)}}}};
}

// Lays out an HEVC configuration record with just the bytes that matter here. The profile is in
// the low five bits of byte 1, the chroma format in the low two bits of byte 16 and the luma depth
// less 8 in the low three bits of byte 17. So 0x22, 0xFD and 0xFA read as profile 2, chroma 1
// (4:2:0) and 2 + 8 = 10 bits. Bytes 0 and 1 are written without a check, so size must be at least
// 2.
Bytes hvcC(std::uint8_t profile, std::uint8_t chroma, std::uint8_t depthByte, std::size_t size = 23)
{
    Bytes b(size, 0);
    b[0] = 1;
    b[1] = profile;
    if (size > 16)
        b[16] = chroma;
    if (size > 17)
        b[17] = depthByte;
    return b;
}

// An avcC record with one SPS of 4 bytes and one PPS of 2 bytes, then the tail given.
Bytes avcC(std::uint8_t profile, Bytes tail = {})
{
    // The low five bits of 0xE1 count the SPS, here 1, and the pair 0, 4 is its length; the PPS
    // follows in the same way. The 17 bytes end there, so the tail begins where the High profiles
    // keep chroma format, luma depth and chroma depth.
    Bytes b = {1, profile, 0, 40, 0xFF, 0xE1, 0, 4, 0x67, 1, 2, 3, 1, 0, 2, 0x68, 9};
    for (const std::uint8_t byte : tail)
        b.push_back(byte);
    return b;
}

// For H.264 the depth is taken from the bits the format states, else from the codec record, else
// from the profile: 8 for High, 10 for High 10 and High 4:2:2. ProRes 422 stays at 10 whatever is
// stated. A damaged avcC still yields its profile and these fallbacks, while an hvcC of 18 bytes
// yields nothing, although its profile byte is there.
TEST(ClipMediaInfo, DepthChromaAndProfile)
{
    using platform::media::extension::bitsPerComponent;
    const struct {
        const char* what;
        FormatDescription format;
        Depth expected;
    } cases[] = {
        {"HEVC Main 10", described("hvc1", withAtom("hvcC", hvcC(0x22, 0xFD, 0xFA))), {10, "4:2:0", "Main 10"}},
        {"HEVC Main 4:2:2 stated 12 bits",
         described("hvc1",
                   [] {
                       // The record alone says 8 bits (0xF8 has 0 in its low three bits), so the
                       // 12 expected can only have come from the stated depth.
                       auto x = withAtom("hvcC", hvcC(0x01, 0xFE, 0xF8));
                       x[bitsPerComponent] = std::int64_t{12};
                       return x;
                   }()),
         {12, "4:2:2", "Main"}},
        {"HEVC unknown profile",
         described("hev1", withAtom("hvcC", hvcC(0x09, 0xFF, 0xF8))),
         {8, "4:4:4", std::nullopt}},
        {"hvcC of 18 bytes is too short", described("hvc1", withAtom("hvcC", hvcC(2, 1, 2, 18))), {}},
        {"H.264 High with its extension block",
         described("avc1", withAtom("avcC", avcC(100, {0xFE, 0xFA, 0xF8, 0}))),
         {10, "4:2:2", "High"}},
        {"H.264 High without it", described("avc1", withAtom("avcC", avcC(100))), {8, "4:2:0", "High"}},
        {"H.264 High 4:2:2 without it", described("avc1", withAtom("avcC", avcC(122))), {10, "4:2:0", "High 4:2:2"}},
        {"H.264 Main ignores a tail",
         described("avc1", withAtom("avcC", avcC(77, {0xFF, 0xFA}))),
         {8, "4:2:0", "Main"}},
        {"H.264 Baseline", described("avc1", withAtom("avcC", avcC(66))), {8, "4:2:0", "Baseline"}},
        {"H.264 unknown profile", described("avc1", withAtom("avcC", avcC(99))), {8, "4:2:0", std::nullopt}},
        {"H.264 one byte of extension",
         described("avc1", withAtom("avcC", avcC(244, {0xFD}))),
         {10, "4:2:0", "High 4:4:4"}},
        {"H.264 stated depth wins",
         described("avc1",
                   [] {
                       auto x = withAtom("avcC", avcC(100, {0xFD, 0xF9}));
                       x[bitsPerComponent] = std::int64_t{8};
                       return x;
                   }()),
         {8, "4:2:0", "High"}},
        // Lengths running past the record are never read through.
        {"SPS length past the end",
         described("avc1", withAtom("avcC", Bytes{1, 100, 0, 40, 0xFF, 0xE1, 0x7F, 0xFF, 1})),
         {8, "4:2:0", "High"}},
        {"31 SPS in 9 bytes",
         described("avc1", withAtom("avcC", Bytes{1, 100, 0, 40, 0xFF, 0xFF, 0, 1, 7})),
         {8, "4:2:0", "High"}},
        {"PPS count with nothing after",
         described("avc1", withAtom("avcC", Bytes{1, 110, 0, 40, 0xFF, 0xE1, 0, 0, 5})),
         {10, "4:2:0", "High 10"}},
        {"ProRes 422 HQ", described("apch"), {10, "4:2:2", std::nullopt}},
        {"ProRes 422 Proxy ignores a stated depth",
         described("apco", {{bitsPerComponent, std::int64_t{12}}}),
         {10, "4:2:2", std::nullopt}},
        {"ProRes 4444", described("ap4h"), {12, "4:4:4", std::nullopt}},
        {"ProRes 4444 XQ stated",
         described("ap4x", {{bitsPerComponent, std::int64_t{16}}}),
         {16, "4:4:4", std::nullopt}},
        {"ProRes RAW", described("aprh"), {12, "RAW", std::nullopt}},
        {"other with stated depth",
         described("ffv1", {{bitsPerComponent, std::int64_t{10}}}),
         {10, std::nullopt, std::nullopt}},
        {"other with a depth of the wrong type", described("ffv1", {{bitsPerComponent, std::string("10")}}), {}},
        {"other without extensions",
         [] {
             FormatDescription f;
             f.mediaSubtype = fourCharCode("mjp2");
             return f;
         }(),
         {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClipMediaInfo::depth(c.format), c.expected) << c.what;
}

// The text is primaries, transfer and matrix, with a dash for one that is absent or not a string,
// and the range at the end when its value is a number or a flag. Names that are not known pass
// through as they are. A range alone gives no text at all.
TEST(ClipMediaInfo, ColorTagNames)
{
    using namespace platform::media::extension;
    // A log transfer function takes the place of the ordinary one. Apple Log 2 also covers the
    // primaries: P3_D65 and HLG both vanish from that case and two parts remain.
    const struct {
        FormatExtensions extensions;
        std::optional<std::string> expected;
    } cases[] = {
        {{}, std::nullopt},
        {{{colorPrimaries, std::string("ITU_R_709_2")},
          {transferFunction, std::string("ITU_R_709_2")},
          {yCbCrMatrix, std::string("ITU_R_709_2")}},
         "Rec.709 \u00B7 Rec.709 \u00B7 Rec.709"},
        {{{colorPrimaries, std::string("ITU_R_2020")},
          {yCbCrMatrix, std::string("ITU_R_2020")},
          {logTransferFunction, std::string("com.apple.log.apple-log")},
          {fullRangeVideo, true}},
         "Rec.2020 \u00B7 Apple Log \u00B7 Rec.2020 \u00B7 full range"},
        {{{colorPrimaries, std::string("ITU_R_2020")},
          {yCbCrMatrix, std::string("ITU_R_2020")},
          {logTransferFunction, std::string("com.apple.log.apple-log")},
          {fullRangeVideo, std::int64_t{0}}},
         "Rec.2020 \u00B7 Apple Log \u00B7 Rec.2020 \u00B7 video range"},
        {{{transferFunction, std::string("SMPTE_ST_2084_PQ")}}, "\u2014 \u00B7 PQ \u00B7 \u2014"},
        {{{colorPrimaries, std::string("P3_D65")},
          {transferFunction, std::string("ITU_R_2100_HLG")},
          {logTransferFunction, std::string("com.apple.log.apple-wide-gamut-log2")}},
         "Apple Log 2 \u00B7 \u2014"},
        {{{logTransferFunction, std::string("vendor-log")}, {yCbCrMatrix, std::string("ITU_R_601_4")}},
         "\u2014 \u00B7 vendor-log \u00B7 Rec.601"},
        {{{colorPrimaries, std::string("Custom_Primaries")}, {transferFunction, std::int64_t{1}}},
         "Custom_Primaries \u00B7 \u2014 \u00B7 \u2014"},
        {{{fullRangeVideo, true}}, std::nullopt},
        {{{colorPrimaries, std::string("DCI_P3")},
          {transferFunction, std::string("SMPTE_240M_1995")},
          {yCbCrMatrix, std::string("SMPTE_240M_1995")},
          {fullRangeVideo, 1.0}},
         "DCI-P3 \u00B7 SMPTE 240M \u00B7 SMPTE 240M \u00B7 full range"},
        {{{colorPrimaries, std::string("EBU_3213")},
          {transferFunction, std::string("IEC_sRGB")},
          {yCbCrMatrix, std::string("SMPTE_C")},
          {fullRangeVideo, std::string("yes")}},
         "EBU 3213 \u00B7 sRGB \u00B7 SMPTE-C"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClipMediaInfo::colorName(c.extensions), c.expected);
}

// Seconds are turned into a whole number of frames first and then split into fields, so rounding
// carries upwards: 59.99 s at 30 is 1799.7 frames, rounds to 1800 and reads as one minute.
// Negative and not-a-number times read as zero, and hours go on past 99.
TEST(ClipMediaInfo, Timecodes)
{
    const struct {
        double seconds;
        double fps;
        const char* expected;
    } cases[] = {
        {3661.5, 24, "01:01:01:12"},   {-3, 0, "00:00:00:00"},
        {1, 0.4, "00:00:01:00"},       {0, 24, "00:00:00:00"},
        {1.0 / 48, 24, "00:00:00:01"}, // half a frame rounds up
        {59.99, 30, "00:01:00:00"},    // rounding carries into the next second
        {10, 23.976, "00:00:10:00"},   // counted at 24
        {10, 29.97, "00:00:10:00"},    // counted at 30
        {2.5, 0, "00:00:02:15"},       // 30 when no rate is known
        {360000, 25, "100:00:00:00"},  {std::nan(""), 24, "00:00:00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClipMediaInfo::timecode(c.seconds, c.fps), c.expected) << c.seconds << " at " << c.fps;
}

TEST(ClipMediaInfo, ProResClip)
{
    // Half a second of timeline start must read as 12 frames and a quarter second of source in as
    // 6, which holds at the clip's own rate counted as 24; at the fallback of 30 the first would
    // be 15.
    ClipRecord clip = clipOf(testClip(TestClip::prores));
    clip.timelineStart = 3661.5;
    clip.sourceDuration = 2.0;
    clip.sourceIn = 0.25;
    const Rows rows = ClipMediaInfo::readRows(clip);
    const std::vector<std::string> titles = {"Name",        "File",           "Container",  "Codec",
                                             "Bit depth",   "Chroma",         "Resolution", "Frame rate",
                                             "Data rate",   "Media duration", "Audio",      "Timeline start",
                                             "Clip length", "Source in",      "File size",  "Location"};
    EXPECT_EQ(titlesOf(rows), titles);
    const auto folder = std::filesystem::absolute(testClip(TestClip::prores)).parent_path().string();
    // Data rate and file size depend on the encoded file, so they are copied from the result to
    // let the rest be compared in one go; the two checks at the end look at their units.
    const Rows expected = {{"Name", "Take 3"},
                           {"File", "prores-hq.mov"},
                           {"Container", "MOV"},
                           {"Codec", "Apple ProRes 422 HQ"},
                           {"Bit depth", "10-bit"},
                           {"Chroma", "4:2:2"},
                           {"Resolution", "1920 \u00D7 1080"},
                           {"Frame rate", "23.976 fps"},
                           {"Data rate", *valueOf(rows, "Data rate")},
                           {"Media duration", "00:00:00:12"},
                           {"Audio", "48.0 kHz \u00B7 2 ch"},
                           {"Timeline start", "01:01:01:12"},
                           {"Clip length", "00:00:02:00"},
                           {"Source in", "00:00:00:06"},
                           {"File size", *valueOf(rows, "File size")},
                           {"Location", folder}};
    EXPECT_EQ(rows, expected);
    EXPECT_TRUE(valueOf(rows, "Data rate")->ends_with(" Mb/s"));
    EXPECT_TRUE(valueOf(rows, "File size")->ends_with(" KB") || valueOf(rows, "File size")->ends_with(" MB"));
}

TEST(ClipMediaInfo, OtherClips)
{
    const auto h264 = ClipMediaInfo::readRows(clipOf(testClip(TestClip::h264)));
    EXPECT_EQ(valueOf(h264, "Codec"), "H.264");
    EXPECT_EQ(valueOf(h264, "Profile"), "High");
    EXPECT_EQ(valueOf(h264, "Bit depth"), "8-bit");
    EXPECT_EQ(valueOf(h264, "Chroma"), "4:2:0");
    EXPECT_EQ(valueOf(h264, "Frame rate"), "25 fps");
    EXPECT_EQ(valueOf(h264, "Resolution"), "160 \u00D7 90");
    EXPECT_EQ(valueOf(h264, "Media duration"), "00:00:02:00");
    EXPECT_EQ(valueOf(h264, "Color tags"), std::nullopt);
    EXPECT_EQ(valueOf(h264, "Audio"), std::nullopt);

    const auto hevc = ClipMediaInfo::readRows(clipOf(testClip(TestClip::hevc10)));
    EXPECT_EQ(valueOf(hevc, "Codec"), "HEVC (H.265)");
    EXPECT_EQ(valueOf(hevc, "Profile"), "Main 10");
    EXPECT_EQ(valueOf(hevc, "Bit depth"), "10-bit");
    EXPECT_EQ(valueOf(hevc, "Chroma"), "4:2:0");
    EXPECT_EQ(valueOf(hevc, "Color tags"), "Rec.2020 \u00B7 HLG \u00B7 Rec.2020 \u00B7 video range");

    // Stored 32 x 16 with a quarter turn: shown upright.
    const auto rotated = ClipMediaInfo::readRows(clipOf(testClip(TestClip::rotated)));
    EXPECT_EQ(valueOf(rotated, "Resolution"), "16 \u00D7 32");

    ClipRecord audio = clipOf(testClip(TestClip::audioOnly));
    // With no picture there is no rate to count by, so half a second of source in reads as 15
    // frames of 30.
    audio.sourceIn = 0.5;
    const auto sound = ClipMediaInfo::readRows(audio);
    // One Video row stands in for the codec, depth, resolution and frame rate rows. No Timeline
    // start appears because the test sets none.
    const std::vector<std::string> titles = {"Name",  "File",      "Container", "Video",   "Media duration",
                                             "Audio", "Source in", "File size", "Location"};
    EXPECT_EQ(titlesOf(sound), titles);
    EXPECT_EQ(valueOf(sound, "Container"), "M4A");
    EXPECT_EQ(valueOf(sound, "Video"), "No video track");
    EXPECT_EQ(valueOf(sound, "Source in"), "00:00:00:15");
    EXPECT_EQ(valueOf(sound, "Audio"), "48.0 kHz \u00B7 2 ch");
}

TEST(ClipMediaInfo, ClipsWithoutReadableMedia)
{
    EXPECT_EQ(ClipMediaInfo::readRows(clipOf(std::nullopt)),
              (Rows{{"Name", "Take 3"}, {"Source", "Built-in test chart"}}));

    const TempDir dir;
    ClipRecord missing = clipOf(dir / "gone.mxf");
    missing.timelineStart = 1.5;
    // Zero is a set value, unlike an unset one: the Source in row must appear and read
    // 00:00:00:00.
    missing.sourceIn = 0.0;
    const Rows rows = ClipMediaInfo::readRows(missing);
    // ASSERT, because the lines below index up to rows[6]. There is no File size among the seven,
    // as the file does not exist.
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[1], (Row{"File", "gone.mxf"}));
    EXPECT_EQ(rows[2], (Row{"Container", "MXF"}));
    EXPECT_EQ(rows[3].title, "Media");
    EXPECT_TRUE(rows[3].value.starts_with("Could not read: ")) << rows[3].value;
    EXPECT_NE(rows[3].value.find("gone.mxf"), std::string::npos);
    EXPECT_EQ(rows[4], (Row{"Timeline start", "00:00:01:15"})); // counted at 30
    EXPECT_EQ(rows[5], (Row{"Source in", "00:00:00:00"}));
    EXPECT_EQ(rows[6], (Row{"Location", dir.path().string()}));

    // The temporary stream closes at the end of this statement, so all 11 bytes are written before
    // the sheet is read.
    std::ofstream(dir / "notes") << "not a movie";
    const Rows garbage = ClipMediaInfo::readRows(clipOf(dir / "notes"));
    EXPECT_EQ(valueOf(garbage, "Container"), "");
    EXPECT_TRUE(valueOf(garbage, "Media")->starts_with("Could not read: "));
    EXPECT_EQ(valueOf(garbage, "File size"), "11 bytes");
}

// A still picture has no frame rate: none is shown and time codes count at 30.
TEST(ClipMediaInfo, StillPictureClip)
{
    const TempDir dir;
    const auto file = dir / "still.png";
    ffmpeg({"-f", "lavfi", "-i", "color=c=gray:s=8x4", "-frames:v", "1", file.string()});
    ClipRecord clip = clipOf(file);
    clip.timelineStart = 1.5;
    const Rows rows = ClipMediaInfo::readRows(clip);
    // Codec and Bit depth are still there, while Data rate and Media duration are gone along with
    // Frame rate.
    const std::vector<std::string> titles = {"Name",       "File",           "Container", "Codec",   "Bit depth",
                                             "Resolution", "Timeline start", "File size", "Location"};
    EXPECT_EQ(titlesOf(rows), titles);
    EXPECT_EQ(valueOf(rows, "Resolution"), "8 \u00D7 4");
    EXPECT_EQ(valueOf(rows, "Timeline start"), "00:00:01:15");
}

// Units step by 1000. KB are whole, MB have up to one decimal and GB up to two, with trailing
// zeros dropped. Rounding can lift a size into the next unit: 999,600 bytes would round to 1000 KB
// and so read as 1 MB.
TEST(ClipMediaInfo, FileSizes)
{
    const TempDir dir;
    const struct {
        std::uintmax_t bytes;
        const char* text;
    } cases[] = {
        {0, "Zero KB"},        {1, "1 byte"},           {999, "999 bytes"},         {1000, "1 KB"},
        {1499, "1 KB"},        {532'000, "532 KB"},     {999'600, "1 MB"},          {1'000'000, "1 MB"},
        {1'500'000, "1.5 MB"}, {12'340'000, "12.3 MB"}, {2'345'678'901, "2.35 GB"}, {3'000'000'000'000, "3 TB"},
    };
    for (const auto& c : cases) {
        const auto file = dir / ("size-" + std::to_string(c.bytes) + ".mov");
        // The empty file has to exist, and be closed, before it is resized. It is no readable
        // movie, but the File size row does not depend on that.
        std::ofstream{file};
        std::filesystem::resize_file(file, c.bytes); // sparse: costs no disk
        EXPECT_EQ(valueOf(ClipMediaInfo::readRows(clipOf(file)), "File size"), c.text) << c.bytes;
    }
}

TEST(ClipMediaInfo, ReadsOnAnotherThread)
{
    std::future<Rows> pending = ClipMediaInfo::rows(clipOf(testClip(TestClip::h264)));
    const Rows rows = pending.get();
    EXPECT_EQ(valueOf(rows, "Codec"), "H.264");
}

} // namespace
