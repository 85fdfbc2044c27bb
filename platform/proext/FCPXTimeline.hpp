#pragma once
// The editor's timeline as an extension sees it. Used on the main thread only.

#include <optional>

#include "platform/proext/FCPXSequence.hpp"
#include "platform/proext/FCPXTimelineObserver.hpp"
#include "platform/proext/MediaTime.hpp"

namespace platform::proext {

class FCPXTimeline {
public:
    virtual ~FCPXTimeline() = default;

    // None while no sequence is open.
    virtual std::optional<FCPXSequence> activeSequence() const = 0;
    // In the sequence's own time (its start time is the first frame); not valid without a sequence.
    virtual MediaTime playheadTime() const = 0;
    // Asks the editor to move its playhead; false when it refuses (no sequence, a time that is
    // not valid). The editor may place it elsewhere, at a frame or within the sequence.
    virtual bool movePlayheadTo(const MediaTime& time) = 0;

    // The observer is called until it is removed; adding it twice adds it once. It must be removed
    // before it is destroyed.
    virtual void addTimelineObserver(FCPXTimelineObserver* observer) = 0;
    virtual void removeTimelineObserver(FCPXTimelineObserver* observer) = 0;
};

} // namespace platform::proext
