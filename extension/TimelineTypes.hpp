#pragma once
// The pasteboard types under which the video editor's browser offers a dragged project, most
// preferred first.

#include <QString>
#include <QStringList>

namespace extension {

// The versioned XML types from version 20 down to 8, then the unversioned one: 14 types.
QStringList TimelineTypes();

inline constexpr int kNewestTimelineVersion = 20;
inline constexpr int kOldestTimelineVersion = 8;

} // namespace extension
