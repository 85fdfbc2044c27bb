/*
 * Turns a clip record into a picture together with the stretch of file seconds it was taken from.
 * readSourceFrame tries the sources in a fixed order and stops at the first that applies. A still
 * that can't be read comes back as an empty optional, so the same path goes on to the video
 * reader, whose errors reach the caller. The other functions answer smaller questions about a clip
 * or a picture. Nothing is kept between calls.
 */
#include "app/preview/SourceFrame.hpp"

#include <QFile>
#include <QImageReader>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <system_error>

#include <unistd.h>

#include "app/preview/FrameImages.hpp"
#include "app/preview/Preview.hpp"
#include "app/preview/QtPictures.hpp"
#include "core/link/FrameFile.hpp"
#include "core/model/DomainError.hpp"
#include "platform/media/FrameReader.hpp"
#include "platform/media/MediaError.hpp"
#include "platform/media/MediaFile.hpp"
#include "platform/paths/Files.hpp"

namespace preview {
namespace {

constexpr int kWaitingForLinkCode = 3;
constexpr int kSmallestPreview = 1280;
constexpr int kLargestPreview = 3840;

QImage demoImage(int index)
{
    const Bitmap chart = Preview::demo(index);
    return imageOf(chart);
}

// A DomainError of whatever code becomes code 3 here, so the caller sees one waiting state; other
// exceptions pass through.
QImage linkedFrame(const std::string& instance)
{
    try {
        return frameImage(FinalCutLink::readFrame(instance));
    } catch (const DomainError&) {
        throw DomainError(kProductErrorDomain, kWaitingForLinkCode,
                          "waiting for the frame from Final Cut. Move the playhead over the clip.");
    }
}

// The file at a document's path, opened only as a regular file and without waiting: a FIFO or a
// device would block the reading thread for good. Null for anything else.
std::unique_ptr<QFile> openRegularFile(const std::string& path)
{
    std::error_code error;
    const int fd = platform::files::openRegular(path, error);
    if (fd < 0)
        return nullptr;
    // Named as well, so that the reader tries the format of the file's suffix first, as it does for a path.
    auto file = std::make_unique<QFile>(QString::fromStdString(path));
    // AutoCloseHandle hands the descriptor to the QFile once it is open. Until then it belongs to
    // this function, so the failure path closes it.
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    return file;
}

std::optional<QImage> stillImage(const std::string& path)
{
    const std::unique_ptr<QFile> file = openRegularFile(path);
    if (!file)
        return std::nullopt;
    QImageReader reader(file.get());
    // Orientation stored in the file is ignored by default; with this the picture comes out turned
    // as it should be shown.
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return std::nullopt;
    // canRead only recognises the format, so a damaged file can still give a null picture here.
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

SourceFrame videoFrame(const ClipRecord& clip, const std::string& path, int maxSize, double tolerance)
{
    platform::media::FrameReader reader(path);
    const double duration = reader.info().duration.value_or(0.0);
    // A missing duration counts as 0. This also stops NaN and infinity before they reach the range
    // arithmetic.
    if (!std::isfinite(duration) || duration <= 0.0)
        throw file_error::corrupt(path);
    SourceFrame frame;
    // For a 10 s file with sourceIn 4 and a source length of 3, minimum is 4, length is min(6, 3)
    // = 3 and maximum about 6.998. A sourceIn of 12 is pulled back to about 9.998, just before the
    // end of the file.
    frame.minimum = std::min(std::max(duration - kRangeEpsilon, 0.0), clip.sourceIn.value_or(0.0));
    frame.length = std::min(duration - frame.minimum, clip.sourceLength().value_or(duration));
    // The max with 0 keeps maximum from falling below minimum, which std::clamp on the next line
    // requires.
    frame.maximum = frame.minimum + std::max(frame.length - kRangeEpsilon, 0.0);
    frame.time = std::clamp(clip.seconds, frame.minimum, frame.maximum);
    const platform::media::FrameRequest request{frame.time, tolerance, maxSize, true};
    frame.image = imageOf(reader.frame(request).image);
    return frame;
}

} // namespace

std::optional<QSize> pixelSize(const ClipRecord& clip)
{
    if (clip.demo || !clip.path)
        return std::nullopt;
    if (const std::unique_ptr<QFile> file = openRegularFile(*clip.path)) {
        QImageReader still(file.get());
        if (still.canRead() && still.size().isValid())
            return still.size();
    }
    try {
        const platform::media::MediaInfo info = platform::media::readInfo(*clip.path);
        if (info.video.empty())
            return std::nullopt;
        const platform::media::VideoTrack& track = info.video.front();
        const platform::media::DisplayTransform& t = track.transform;
        // Only the size is wanted, so the signs of the matrix are dropped. A quarter turn (a 0, b
        // 1, c -1, d 0) of 1920 by 1080 gives |-1080| by |1920|, thus 1080 by 1920.
        const double width = std::abs(t.a * track.width + t.c * track.height);
        const double height = std::abs(t.b * track.width + t.d * track.height);
        return QSize(int(std::lround(width)), int(std::lround(height)));
    } catch (const platform::media::MediaError&) {
        return std::nullopt;
    }
}

SourceFrame readSourceFrame(const ClipRecord& clip, int maxSize, double tolerance)
{
    if (clip.demo)
        return {demoImage(*clip.demo)};
    // A linked clip never falls back to its path: without a frame this throws.
    if (clip.finalCutInstance)
        return {linkedFrame(*clip.finalCutInstance)};
    if (!clip.path)
        throw DomainError(file_error::kDomain, file_error::noSuchFile, "The file doesn\u2019t exist.");
    if (auto still = stillImage(*clip.path))
        return {std::move(*still)};
    return videoFrame(clip, *clip.path, maxSize, tolerance);
}

int previewMaxSize(double viewportPoints, double scale, double zoom)
{
    // A zoom below 1 counts as 1: 900 points at scale 2 and zoom 0.5 give 1800. At zoom 4 the 7200
    // is cut to 3840.
    const double size = std::round(viewportPoints * scale * std::max(zoom, 1.0));
    return int(std::clamp(size, double(kSmallestPreview), double(kLargestPreview)));
}

bool linkedFrameShows(const ClipRecord& clip, double timelineSeconds)
{
    const std::optional<double> fileTime = clip.fileSecondsAtTimeline(timelineSeconds);
    return fileTime && std::abs(*fileTime - clip.seconds) < kLinkedFrameTolerance;
}

std::string loadFailureText(const ClipRecord& clip, const std::string& description)
{
    return "Could not load " + clip.name + ": " + description;
}

QImage imageOfBgra(const unsigned char* bytes, int width, int height, int bytesPerRow)
{
    // A row shorter than width * 4 bytes would make the copy below read past it.
    if (!bytes || width <= 0 || height <= 0 || bytesPerRow < width * 4)
        return {};
    // Little-endian 0xffRRGGBB words are B, G, R, X bytes; the X byte is set to opaque.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        // Source rows may be padded, so each is found by its stride and only its pixels are
        // copied. The casts keep the offset from overflowing int.
        std::memcpy(row, bytes + std::size_t(y) * std::size_t(bytesPerRow), std::size_t(width) * 4);
        // Bytes 10 20 30 00 (hex) become the word 0xff302010.
        for (int x = 0; x < width; ++x)
            row[x] = qToLittleEndian(row[x]) | 0xff000000u;
    }
    return image;
}

} // namespace preview
