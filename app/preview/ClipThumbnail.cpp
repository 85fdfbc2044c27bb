/*
 * Shrinks a clip's source frame before grading it on the CPU, so the renderer works on few pixels,
 * and turns a standard exception from any step, or a null picture, into an empty result.
 */
#include "app/preview/ClipThumbnail.hpp"

#include <algorithm>
#include <exception>
#include <vector>

#include "app/preview/Preview.hpp"
#include "app/preview/QtPictures.hpp"
#include "app/preview/SourceFrame.hpp"

namespace preview {

std::optional<QImage> clipThumbnail(const ClipRecord& clip)
{
    try {
        QImage frame = readSourceFrame(clip, kThumbnailSize, 0.0).image;
        // Charts and stills come whole; a card needs no more pixels than a video frame gives it.
        if (std::max(frame.width(), frame.height()) > kThumbnailSize)
            frame = frame.scaled(kThumbnailSize, kThumbnailSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        RenderOptions options;
        options.grade = clip.grade;
        // The renderer takes these two alongside the options; a card has no use for them, so they
        // are dropped on return.
        std::vector<ScopeTrace> traces;
        std::optional<CurveHistogram> histogram;
        QImage picture = imageOf(Preview::renderOnCpu(sourceOf(frame), options, traces, histogram));
        if (picture.isNull())
            return std::nullopt;
        return picture;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace preview
