#pragma once
// A clip card's picture: the clip's source frame, small, graded with the clip's own grade on the
// CPU. Touches only its argument: safe off the main thread.

#include <QImage>
#include <optional>

#include "core/link/ClipRecord.hpp"

namespace preview {

// The longest side of the frame a thumbnail is made from.
inline constexpr int kThumbnailSize = 400;

// None when the frame cannot be read or the grade not rendered.
std::optional<QImage> clipThumbnail(const ClipRecord& clip);

} // namespace preview
