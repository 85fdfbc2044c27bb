#pragma once
// What an extension learns from the editor's timeline. The host calls these on the main thread.

namespace platform::proext {

class FCPXTimelineObserver {
public:
    virtual ~FCPXTimelineObserver() = default;

    // Another sequence became active, or none is.
    virtual void activeSequenceChanged() = 0;
    // The playhead moved, by the user, by playback or on request.
    virtual void playheadTimeChanged() = 0;
    // An edit changed the active sequence's length.
    virtual void sequenceTimeRangeChanged() = 0;
};

} // namespace platform::proext
