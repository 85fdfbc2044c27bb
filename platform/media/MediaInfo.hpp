#pragma once
// The facts of a media file, as the container and the codec parameters state them.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::media {

// Colour tags as ITU-T H.273 code points (2 = unspecified); the names cover what files carry.
enum class ColorPrimaries : int {
    bt709 = 1,
    unspecified = 2,
    bt470m = 4,
    bt470bg = 5,
    smpte170m = 6,
    smpte240m = 7,
    film = 8,
    bt2020 = 9,
    smpte428 = 10,
    smpte431 = 11,
    smpte432 = 12,
    ebu3213 = 22,
};
enum class TransferCharacteristic : int {
    bt709 = 1,
    unspecified = 2,
    gamma22 = 4,
    gamma28 = 5,
    smpte170m = 6,
    smpte240m = 7,
    linear = 8,
    log100 = 9,
    log316 = 10,
    iec61966_2_4 = 11,
    bt1361 = 12,
    iec61966_2_1 = 13,
    bt2020_10 = 14,
    bt2020_12 = 15,
    smpte2084 = 16,
    smpte428 = 17,
    aribStdB67 = 18,
};
enum class MatrixCoefficients : int {
    rgb = 0,
    bt709 = 1,
    unspecified = 2,
    fcc = 4,
    bt470bg = 5,
    smpte170m = 6,
    smpte240m = 7,
    ycgco = 8,
    bt2020ncl = 9,
    bt2020cl = 10,
    smpte2085 = 11,
    chromaDerivedNcl = 12,
    chromaDerivedCl = 13,
    ictcp = 14,
};

struct ColorTags {
    ColorPrimaries primaries = ColorPrimaries::unspecified;
    TransferCharacteristic transfer = TransferCharacteristic::unspecified;
    MatrixCoefficients matrix = MatrixCoefficients::unspecified;
    std::optional<bool> fullRange; // absent when the file does not say

    bool operator==(const ColorTags&) const = default;
};

// The track's display transform as an affine matrix (x' = a x + c y, y' = b x + d y), rows going
// down; a quarter turn is {0, 1, -1, 0}.
struct DisplayTransform {
    double a = 1.0, b = 0.0, c = 0.0, d = 1.0;

    bool isIdentity() const { return a == 1.0 && b == 0.0 && c == 0.0 && d == 1.0; }
    bool operator==(const DisplayTransform&) const = default;
};

struct VideoTrack {
    int streamIndex = -1;
    std::string codec;          // the decoder's short name: "prores", "h264", "hevc", ...
    std::uint32_t codecTag = 0; // the container's four-character code, most significant byte first; 0 when none
    std::optional<int> profile; // the codec's profile number
    std::string profileName;    // the decoder's name for it, empty when unknown
    int width = 0;              // stored frame size
    int height = 0;
    double pixelAspect = 1.0;
    DisplayTransform transform;
    double frameRate = 0.0; // nominal frames per second, 0 when unknown
    double dataRate = 0.0;  // bits per second, 0 when unknown
    int bitDepth = 0;       // bits per component of the decoded picture, 0 when unknown
    std::string chroma;     // "4:2:0", "4:2:2", "4:4:4", "4:0:0", ... empty when not YUV
    ColorTags color;
    std::vector<std::uint8_t> extradata; // the codec's configuration record (avcC, hvcC, ...)
    std::optional<double> duration;      // seconds

    bool operator==(const VideoTrack&) const = default;
};

struct AudioTrack {
    int streamIndex = -1;
    std::string codec;
    std::uint32_t codecTag = 0;
    double sampleRate = 0.0;
    int channels = 0;
    int bitsPerSample = 0; // 0 when the format has no fixed sample size
    double dataRate = 0.0;
    std::optional<double> duration;

    bool operator==(const AudioTrack&) const = default;
};

struct MediaInfo {
    std::string container;          // the demuxer's short name, e.g. "mov,mp4,m4a,3gp,3g2,mj2"
    std::optional<double> duration; // seconds, absent when unknown
    std::vector<VideoTrack> video;
    std::vector<AudioTrack> audio;

    bool operator==(const MediaInfo&) const = default;
};

} // namespace platform::media
