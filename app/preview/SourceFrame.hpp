#pragma once
// The picture the preview works on: a clip's source frame at its time, from the first source that
// has one (the demonstration chart, the linked effect's frame file, a still file, a video frame),
// with the range of file seconds the scrubber covers. Touches only its arguments: safe off the
// main thread.

#include <QImage>
#include <QSize>
#include <optional>
#include <string>

#include "core/link/ClipRecord.hpp"

namespace preview {

// Seconds in source-file time; all 0 for a still picture.
struct SourceFrame {
    QImage image;
    double minimum = 0.0; // first time of the clip's range in the file
    double maximum = 0.0; // last time of the range
    double time = 0.0;    // the time that was asked for, clamped into the range
    double length = 0.0;  // length of the range
};

// The smallest step of file time the range keeps clear of the file's end.
inline constexpr double kRangeEpsilon = 1.0 / 600.0;
// How far the link's last timeline frame may lie from the clip's time and still stand for it.
inline constexpr double kLinkedFrameTolerance = 0.05;

// Throws: DomainError (product domain, code 3) while a linked effect has sent no frame; DomainError
// (file domain) for a clip without a path or a video of no length; MediaError for a file that
// cannot be opened or decoded. The message is the description for the status line.
SourceFrame readSourceFrame(const ClipRecord& clip, int maxSize, double tolerance);

// The clip's true pixel size, upright (a portrait video gives its upright size); none for a
// demonstration clip, a clip without a file, or a file that cannot be read.
std::optional<QSize> pixelSize(const ClipRecord& clip);

// The longest side of the preview's pictures for a viewport whose longer side is `viewportPoints`
// on a display of `scale` pixels a point, at `zoom`: rounded and kept within 1280 ... 3840.
int previewMaxSize(double viewportPoints, double scale, double zoom);

// Whether the link's frame at `timelineSeconds` shows `clip` at its current time.
bool linkedFrameShows(const ClipRecord& clip, double timelineSeconds);

// The status line for a load that failed.
std::string loadFailureText(const ClipRecord& clip, const std::string& description);

// An opaque picture of 32-bit BGRA pixels (the fourth byte ignored), copied; null for no bytes.
QImage imageOfBgra(const unsigned char* bytes, int width, int height, int bytesPerRow);

} // namespace preview
