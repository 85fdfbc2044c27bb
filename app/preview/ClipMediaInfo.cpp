/*
 * Turns a clip record and its media file into titled rows of text. readRows adds the name, file
 * and container, then has appendMediaRows read the tracks, and ends with times, size and location;
 * a failure while reading the tracks costs only the remaining media rows. The frame rate found on
 * the way is handed on to the time codes, so the tracks have to be read before the timeline rows
 * are made. Codec, depth and colour texts come from the format description, whose lookups treat a
 * missing key and a value of the wrong type alike, as absent.
 */
#include "app/preview/ClipMediaInfo.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <map>
#include <string_view>
#include <system_error>

#include "platform/media/MediaError.hpp"
#include "platform/media/MediaFile.hpp"

namespace ClipMediaInfo {
namespace {

using platform::media::Bytes;
using platform::media::ExtensionAtoms;
using platform::media::ExtensionValue;
using platform::media::FormatDescription;
using platform::media::FormatExtensions;
namespace extension = platform::media::extension;

constexpr std::string_view kDot = " \u00B7 ";
constexpr std::string_view kTimes = " \u00D7 ";
constexpr std::string_view kAbsent = "\u2014";
constexpr double kDefaultTimecodeRate = 30.0;
// Time codes of absurd rates or times would overflow; no stored project comes near these.
constexpr double kMaxTimecodeRate = 1.0e6;
// Just below 2 to the power 53, so a whole number of frames up to this limit is held exactly by a
// double and fits a long long.
constexpr double kMaxTimecodeFrames = 9.0e15;

// std::to_chars ignores the locale, so the decimal sign is a dot, which byteCount searches for. A
// number too long for the buffer gives "0".
std::string fixed(double value, int precision)
{
    std::array<char, 64> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, precision);
    return result.ec == std::errc() ? std::string(buffer.data(), result.ptr) : std::string("0");
}

// Pads but does not cut: 7 gives "07", 125 stays "125".
std::string twoDigits(long long value)
{
    std::string text = std::to_string(value);
    return text.size() < 2 ? "0" + text : text;
}

std::string trimmed(std::string_view text)
{
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

// Reads the code from its highest byte down: 0x61766331 gives "avc1". One byte outside ASCII turns
// the whole code into "?".
std::string fourCharacters(std::uint32_t code)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto byte = static_cast<unsigned char>((code >> shift) & 0xFF);
        if (byte >= 0x80)
            return "?";
        text.push_back(static_cast<char>(byte));
    }
    return text;
}

const std::map<std::string, std::string, std::less<>>& codecNames()
{
    static const std::map<std::string, std::string, std::less<>> names = {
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
    };
    return names;
}

const std::map<std::string, std::string, std::less<>>& colorNames()
{
    static const std::map<std::string, std::string, std::less<>> names = {
        {"ITU_R_709_2", "Rec.709"},
        {"ITU_R_2020", "Rec.2020"},
        {"P3_D65", "P3 D65"},
        {"DCI_P3", "DCI-P3"},
        {"SMPTE_C", "SMPTE-C"},
        {"EBU_3213", "EBU 3213"},
        {"ITU_R_2100_HLG", "HLG"},
        {"SMPTE_ST_2084_PQ", "PQ"},
        {"IEC_sRGB", "sRGB"},
        {"sRGB", "sRGB"},
        {"Linear", "Linear"},
        {"ITU_R_601_4", "Rec.601"},
        {"SMPTE_240M_1995", "SMPTE 240M"},
    };
    return names;
}

// Takes the two-bit chroma format of an avcC or hvcC record, where 0 means a picture without
// chroma. An index outside the table gives nothing.
std::optional<std::string> chromaName(int index)
{
    static constexpr std::array<const char*, 4> kNames = {"4:0:0", "4:2:0", "4:2:2", "4:4:4"};
    if (index < 0 || index >= static_cast<int>(kNames.size()))
        return std::nullopt;
    return kNames[index];
}

std::optional<std::string> hevcProfileName(int index)
{
    switch (index) {
    case 1: return "Main";
    case 2: return "Main 10";
    case 3: return "Main Still Picture";
    case 4: return "Range Extensions";
    default: return std::nullopt;
    }
}

std::optional<std::string> h264ProfileName(int index)
{
    switch (index) {
    case 66: return "Baseline";
    case 77: return "Main";
    case 88: return "Extended";
    case 100: return "High";
    case 110: return "High 10";
    case 122: return "High 4:2:2";
    case 244: return "High 4:4:4";
    default: return std::nullopt;
    }
}

// The last resort for the depth, used when neither the format's extensions nor the end of the avcC
// record gives one.
int h264DefaultDepth(int index) { return index == 110 || index == 122 || index == 244 ? 10 : 8; }

// The pointer leads into the given map and is valid only as long as that map lives and keeps the
// entry.
const std::string* textAt(const FormatExtensions& extensions, const char* key)
{
    const auto found = extensions.find(key);
    return found == extensions.end() ? nullptr : std::get_if<std::string>(&found->second);
}

// Accepts only a stored integer; a bool or a double under the key counts as absent, unlike in
// numberAt.
std::optional<std::int64_t> integerAt(const FormatExtensions& extensions, const char* key)
{
    const auto found = extensions.find(key);
    if (found == extensions.end())
        return std::nullopt;
    if (const auto* value = std::get_if<std::int64_t>(&found->second))
        return *value;
    return std::nullopt;
}

// A number of any kind, read as a truth value.
std::optional<bool> numberAt(const FormatExtensions& extensions, const char* key)
{
    const auto found = extensions.find(key);
    if (found == extensions.end())
        return std::nullopt;
    if (const auto* flag = std::get_if<bool>(&found->second))
        return *flag;
    if (const auto* integer = std::get_if<std::int64_t>(&found->second))
        return *integer != 0;
    if (const auto* real = std::get_if<double>(&found->second))
        return *real != 0.0;
    return std::nullopt;
}

// Finds a named atom in the nested atom map of the sample description. As with textAt, the result
// points into the caller's extensions.
const Bytes* atomAt(const FormatExtensions& extensions, const char* name)
{
    const auto found = extensions.find(extension::sampleDescriptionExtensionAtoms);
    if (found == extensions.end())
        return nullptr;
    const auto* atoms = std::get_if<ExtensionAtoms>(&found->second);
    if (!atoms)
        return nullptr;
    const auto atom = atoms->find(name);
    return atom == atoms->end() ? nullptr : &atom->second;
}

// Skips `count` parameter sets of an avcC record: each a two-byte length and that many bytes. A
// length that is not wholly inside the record leaves the offset where it is.
std::size_t skipParameterSets(const Bytes& b, std::size_t offset, int count)
{
    for (int i = 0; i < count; ++i) {
        if (offset + 1 >= b.size())
            continue;
        // The length is stored high byte first: bytes 00 and 19 (hexadecimal) mean 25, so the
        // offset moves on by 27.
        const std::size_t length = (static_cast<std::size_t>(b[offset]) << 8) | b[offset + 1];
        offset += length + 2;
    }
    // May lie beyond the end when a set claims more bytes than the record has, so callers compare
    // it with the size before they index.
    return offset;
}

// Needs a record of at least seven bytes, which depth checks before the call, because bytes 1 and
// 5 are read without a test.
Depth h264Depth(const Bytes& b, std::optional<std::int64_t> stated)
{
    Depth result;
    const int profile = b[1];
    result.profile = h264ProfileName(profile);
    result.chroma = "4:2:0";
    std::optional<int> found;
    // The low five bits of byte 5 count the sequence parameter sets, which start at byte 6. With
    // one set of 25 bytes the offset becomes 33, where the number of picture parameter sets
    // stands; with one of those, 4 bytes long, the next offset is 40.
    std::size_t offset = skipParameterSets(b, 6, b[5] & 0x1F);
    if (offset < b.size()) {
        const int pictureSets = b[offset];
        offset = skipParameterSets(b, offset + 1, pictureSets);
        const bool extended = profile == 100 || profile == 110 || profile == 122 || profile == 244;
        // Only these profiles carry extra fields after the parameter sets, and a record may end
        // before them; then 4:2:0 stays and the depth comes from the profile.
        if (extended && offset + 1 < b.size()) {
            result.chroma = chromaName(b[offset] & 3);
            // The record stores the depth less 8, so a field of 2 means 10 bits.
            found = (b[offset + 1] & 7) + 8;
        }
    }
    // A depth stated in the extensions wins over the one in the record.
    if (stated)
        result.bits = static_cast<int>(*stated);
    else
        result.bits = found ? *found : h264DefaultDepth(profile);
    return result;
}

// A tag missing from the table is shown as it is stored; nothing is returned only when the key has
// no text.
std::optional<std::string> colorTagName(const FormatExtensions& extensions, const char* key)
{
    const std::string* text = textAt(extensions, key);
    if (!text)
        return std::nullopt;
    const auto named = colorNames().find(*text);
    return named == colorNames().end() ? *text : named->second;
}

// One step of the size scale: the bytes in the unit, its suffix and the decimal places shown.
struct FileSize {
    double value = 0.0;
    const char* unit = "";
    int decimals = 0;
};

// Decimal units as file browsers show them: whole kilobytes, megabytes to one place, larger
// units to two, trailing zeros dropped.
std::string byteCount(std::uintmax_t bytes)
{
    if (bytes == 0)
        return "Zero KB";
    if (bytes == 1)
        return "1 byte";
    if (bytes < 1000)
        return std::to_string(bytes) + " bytes";
    static constexpr std::array<FileSize, 5> kUnits = {FileSize{1e3, "KB", 0}, FileSize{1e6, "MB", 1},
                                                       FileSize{1e9, "GB", 2}, FileSize{1e12, "TB", 2},
                                                       FileSize{1e15, "PB", 2}};
    std::size_t unit = 0;
    const auto rounded = [&](std::size_t u) {
        const double scale = std::pow(10.0, kUnits[u].decimals);
        return std::round(static_cast<double>(bytes) / kUnits[u].value * scale) / scale;
    };
    // Compares the rounded number, so that no size reads "1000 KB": 999,600 bytes round to 1000
    // KB, go up a unit and come out as "1 MB".
    while (unit + 1 < kUnits.size() && rounded(unit) >= 1000.0)
        ++unit;
    std::string text = fixed(rounded(unit), kUnits[unit].decimals);
    // Zeros are dropped only after a decimal point; without this test 200 KB would shrink to 2 KB.
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    }
    return text + " " + kUnits[unit].unit;
}

// Steps 4 to 6 of reading a clip: the video, duration and audio rows. Returns the frame rate
// reached; throws MediaError when the file cannot be read.
void appendMediaRows(const std::filesystem::path& file, Rows& rows, double& fps)
{
    // Reads before any row is added, so a file that cannot be opened leaves the rows as they were.
    const platform::media::MediaInfo info = platform::media::readInfo(file);
    if (!info.video.empty()) {
        // Further video tracks are ignored, as are audio tracks after the first.
        const platform::media::VideoTrack& track = info.video.front();
        const FormatDescription format = platform::media::formatDescription(track);
        rows.push_back({"Codec", codecName(format.mediaSubtype)});
        const Depth d = depth(format);
        if (d.profile)
            rows.push_back({"Profile", *d.profile});
        rows.push_back({"Bit depth", d.bits ? std::to_string(*d.bits) + "-bit" : "Unknown"});
        if (d.chroma)
            rows.push_back({"Chroma", *d.chroma});
        if (auto tags = colorName(format.extensions.value_or(FormatExtensions{})))
            rows.push_back({"Color tags", *tags});

        const auto& t = track.transform;
        // Applies the track's transform to its size, so the picture is described as it is
        // displayed. A quarter turn with a = d = 0, b = 1 and c = -1 makes 1080 × 1920 out of 1920
        // × 1080; the absolute value drops the sign left by turns and mirroring.
        const double width = std::abs(t.a * track.width + t.c * track.height);
        const double height = std::abs(t.b * track.width + t.d * track.height);
        rows.push_back(
            {"Resolution", fixed(std::round(width), 0) + std::string(kTimes) + fixed(std::round(height), 0)});
        const auto rate = static_cast<float>(track.frameRate);
        // A whole rate is written without decimals, any other with three: 25 gives "25 fps",
        // 30000/1001 gives "29.970 fps".
        if (rate > 0)
            rows.push_back({"Frame rate", fixed(rate, rate == std::floor(rate) ? 0 : 3) + " fps"});
        const auto dataRate = static_cast<float>(track.dataRate);
        if (dataRate > 0)
            rows.push_back({"Data rate", fixed(dataRate / 1'000'000.0, 1) + " Mb/s"});
        // Set even when the track gives no rate; timecode then falls back to 30, as it does for a
        // file without video.
        fps = rate;
    } else {
        rows.push_back({"Video", "No video track"});
    }
    if (info.duration && std::isfinite(*info.duration))
        rows.push_back({"Media duration", timecode(*info.duration, fps)});
    if (!info.audio.empty()) {
        const FormatDescription format = platform::media::formatDescription(info.audio.front());
        if (const auto& basic = format.streamBasicDescription)
            rows.push_back({"Audio",
                            fixed(basic->sampleRate / 1000.0, 1) + " kHz" + std::string(kDot) +
                                std::to_string(basic->channelsPerFrame) + " ch"});
    }
}

} // namespace

// The future comes from std::async, so destroying it waits for the read to end. A caller that
// drops it at once blocks as if it had called readRows.
std::future<Rows> rows(ClipRecord clip)
{
    return std::async(std::launch::async, [clip = std::move(clip)] { return readRows(clip); });
}

Rows readRows(const ClipRecord& clip)
{
    Rows rows = {{"Name", clip.name}};
    if (!clip.path) {
        rows.push_back({"Source", "Built-in test chart"});
        return rows;
    }
    // Uses the overload that reports an error instead of throwing, since this step lies outside
    // the try block; on failure the path is used as given.
    std::error_code error;
    std::filesystem::path file = std::filesystem::absolute(*clip.path, error);
    if (error)
        file = *clip.path;
    if (!file.has_filename() && file.has_parent_path())
        file = file.parent_path(); // "/a/b/" names b
    std::string extension = file.extension().string();
    if (!extension.empty())
        extension.erase(0, 1);
    // Changes only the letters a to z, whatever the locale, and leaves the bytes of other
    // characters alone.
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c);
    });
    rows.push_back({"File", file.filename().string()});
    rows.push_back({"Container", extension});

    double fps = 0.0;
    try {
        // Rows and frame rate are passed by reference, so whatever was gathered before an
        // exception is kept and the failure is added below it.
        appendMediaRows(file, rows, fps);
    } catch (const std::exception& failure) {
        rows.push_back({"Media", std::string("Could not read: ") + failure.what()});
    }

    // Kept after the media step because these time codes count frames at the clip's own rate.
    // Times the clip does not have get no row.
    const std::pair<const char*, std::optional<double>> times[] = {
        {"Timeline start", clip.timelineStart}, {"Clip length", clip.sourceDuration}, {"Source in", clip.sourceIn}};
    for (const auto& [title, value] : times)
        if (value)
            rows.push_back({title, timecode(*value, fps)});

    // Without a throw again: a file that is gone simply has no size row, and the location still
    // follows.
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (!error)
        rows.push_back({"File size", byteCount(size)});
    std::string location = file.parent_path().string();
    rows.push_back({"Location", location.empty() ? "/" : location});
    return rows;
}

// An unknown code is shown as its own characters without the padding, so "raw " becomes "raw".
std::string codecName(std::uint32_t code)
{
    const std::string text = fourCharacters(code);
    const auto found = codecNames().find(text);
    return found == codecNames().end() ? trimmed(text) : found->second;
}

// Prefers the codec's configuration record, then what is known of the subtype, then the stated
// depth alone. Fields that none of them settles stay empty.
Depth depth(const FormatDescription& format)
{
    const std::string subtype = fourCharacters(format.mediaSubtype);
    // The conditional makes a temporary, which the const reference keeps alive until the function
    // returns; the atom pointers taken from it below depend on that.
    const FormatExtensions& x = format.extensions ? *format.extensions : FormatExtensions{};
    const std::optional<std::int64_t> stated = integerAt(x, extension::bitsPerComponent);
    const auto statedOr = [&](int fallback) { return stated ? static_cast<int>(*stated) : fallback; };

    // The size test covers the fixed bytes read here: profile in byte 1, chroma in 16 and depth
    // less 8 in 17. A shorter record is passed over and the subtype decides.
    if (const Bytes* b = atomAt(x, "hvcC"); b && b->size() > 18) {
        Depth result;
        result.bits = statedOr(((*b)[17] & 7) + 8);
        result.chroma = chromaName((*b)[16] & 3);
        result.profile = hevcProfileName((*b)[1] & 0x1F);
        return result;
    }
    if (const Bytes* b = atomAt(x, "avcC"); b && b->size() > 6)
        return h264Depth(*b, stated);

    Depth result;
    // The 422 family is reported as 10-bit whatever the extensions state; for 4444 and RAW the 12
    // is only a fallback.
    if (subtype == "apco" || subtype == "apcs" || subtype == "apcn" || subtype == "apch") {
        result.bits = 10;
        result.chroma = "4:2:2";
    } else if (subtype == "ap4h" || subtype == "ap4x") {
        result.bits = statedOr(12);
        result.chroma = "4:4:4";
    } else if (subtype == "aprn" || subtype == "aprh") {
        result.bits = statedOr(12);
        result.chroma = "RAW";
    } else if (stated) {
        result.bits = static_cast<int>(*stated);
    }
    return result;
}

// Joins primaries, transfer function and matrix in that order. A log transfer function takes the
// place of the ordinary one.
std::optional<std::string> colorName(const FormatExtensions& extensions)
{
    std::vector<std::optional<std::string>> parts = {colorTagName(extensions, extension::colorPrimaries),
                                                     colorTagName(extensions, extension::transferFunction),
                                                     colorTagName(extensions, extension::yCbCrMatrix)};
    if (const std::string* log = textAt(extensions, extension::logTransferFunction)) {
        // This log format names both gamut and curve, so one entry replaces the first two and only
        // the matrix is kept beside it. It has to be tested before the plain ending, which would
        // change the transfer part alone.
        if (log->find("apple-wide-gamut") != std::string::npos)
            parts = {std::string("Apple Log 2"), parts[2]};
        else
            parts[1] = log->ends_with("apple-log") ? std::string("Apple Log") : *log;
    }
    // With no tag at all there is no text, even when the range flag is present.
    if (std::none_of(parts.begin(), parts.end(), [](const auto& part) { return part.has_value(); }))
        return std::nullopt;
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            text += kDot;
        // A missing tag keeps its place as a dash, so the position still tells which one is
        // absent: "Rec.709 · — · Rec.709".
        text += parts[i] ? *parts[i] : std::string(kAbsent);
    }
    if (const auto full = numberAt(extensions, extension::fullRangeVideo))
        text += *full ? " \u00B7 full range" : " \u00B7 video range";
    return text;
}

// Counts in whole frames at the rounded rate, so 29.97 runs as 30 and no frame numbers are
// dropped.
std::string timecode(double seconds, double fps)
{
    const double rate =
        std::isfinite(fps) && fps > 0 ? std::min(std::round(fps), kMaxTimecodeRate) : kDefaultTimecodeRate;
    // A rate such as 0.4 rounds to 0; the lower limit of 1 keeps the divisions below valid.
    const long long base = std::max(static_cast<long long>(rate), 1LL);
    const double clamped = std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0;
    // Rounds the total before splitting it, so the carry reaches every field: 59.99 s at 25 is
    // 1499.75 frames, rounded to 1500, which gives 00:01:00:00.
    const auto frames =
        static_cast<long long>(std::min(std::round(clamped * static_cast<double>(base)), kMaxTimecodeFrames));
    const long long s = frames / base;
    return twoDigits(s / 3600) + ":" + twoDigits(s / 60 - (s / 3600) * 60) + ":" + twoDigits(s % 60) + ":" +
        twoDigits(frames % base);
}

} // namespace ClipMediaInfo
