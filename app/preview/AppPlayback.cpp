// Playback quality and, to come, playback and scrubbing.

#include <QAction>

#include "app/shell/App.hpp"
#include "platform/defaults/Defaults.hpp"

void AppDelegate::updatePlaybackQualityItems()
{
    std::int64_t stored = platform::Defaults::standard().integerValue("PlaybackQuality").value_or(0);
    if (stored != 1 && stored != 2 && stored != 4)
        stored = 1;
    for (const QPointer<QAction>& item : playbackQualityMenuItems)
        if (item)
            item->setChecked(item->data().toInt() == stored);
}
