/*
 * Puts newer formats first, so a caller that stops at the first usable type gets the newest
 * version offered.
 */
#include "extension/TimelineTypes.hpp"

namespace extension {

QStringList TimelineTypes()
{
    QStringList types;
    for (int version = kNewestTimelineVersion; version >= kOldestTimelineVersion; --version)
        types << QStringLiteral("com.apple.finalcutpro.xml.v1-%1").arg(version);
    types << QStringLiteral("com.apple.finalcutpro.xml");
    return types;
}

} // namespace extension
