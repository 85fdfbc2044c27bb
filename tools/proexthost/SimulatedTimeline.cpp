/*
 * Keeps the playhead inside the sequence and tells observers of changes. Steps and length edits
 * both go through movePlayheadTo, the one place that clamps, stores and announces a move.
 * Observers are held as plain pointers and not owned, so each has to be removed before it is
 * destroyed.
 */
#include "tools/proexthost/SimulatedTimeline.hpp"

#include <algorithm>

namespace proexthost {

using platform::proext::FCPXTimelineObserver;
using platform::proext::MediaTime;

SimulatedTimeline::SimulatedTimeline(std::optional<platform::proext::FCPXSequence> sequence)
    : m_sequence(std::move(sequence))
{
    if (m_sequence)
        m_playhead = m_sequence->startTime;
}

// Each observer of the copy is looked up again before its call, so one removed during the round is
// not called. One added during it waits for the next change.
template<typename Call> void SimulatedTimeline::notify(Call call)
{
    // An observer may remove itself, or another, while it is called.
    const std::vector<FCPXTimelineObserver*> observers = m_observers;
    for (FCPXTimelineObserver* const observer : observers)
        if (std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end())
            call(*observer);
}

// Needs a sequence; callers check first. If the end is no valid time, there is no upper limit.
MediaTime SimulatedTimeline::clamped(const MediaTime& time) const
{
    const MediaTime end = m_sequence->startTime + m_sequence->duration;
    if (compare(time, m_sequence->startTime) < 0)
        return m_sequence->startTime;
    if (end.valid() && compare(time, end) > 0)
        return end;
    return time;
}

bool SimulatedTimeline::movePlayheadTo(const MediaTime& time)
{
    if (!m_sequence || !time.valid())
        return false;
    // A target equal to the present place succeeds without telling anyone.
    const MediaTime target = clamped(time);
    if (target == m_playhead)
        return true;
    m_playhead = target;
    if (m_moved)
        m_moved(m_playhead);
    notify([](FCPXTimelineObserver& observer) { observer.playheadTimeChanged(); });
    return true;
}

bool SimulatedTimeline::step(int frames)
{
    if (!m_sequence)
        return false;
    const MediaTime before = m_playhead;
    // With frames of 1001/30000 s, -2 gives an offset of -2002/30000 s.
    const MediaTime offset{m_sequence->frameDuration.value * frames, m_sequence->frameDuration.timescale};
    // A clamped move still returns true, so the places before and after are compared to notice the
    // end.
    return movePlayheadTo(m_playhead + offset) && !sameTime(before, m_playhead);
}

bool SimulatedTimeline::changeLength(const MediaTime& duration)
{
    if (!m_sequence || !duration.valid() || duration.value < 0)
        return false;
    m_sequence->duration = duration;
    // Observers hear of the new range first. Moving to the same place then clamps: at 8 s in a
    // sequence from 0 cut to 5 s, the playhead goes to 5 s and is announced.
    notify([](FCPXTimelineObserver& observer) { observer.sequenceTimeRangeChanged(); });
    movePlayheadTo(m_playhead);
    return true;
}

// Null and repeated observers are ignored, so each is called once per change and one removal is
// enough.
void SimulatedTimeline::addTimelineObserver(FCPXTimelineObserver* observer)
{
    if (observer && std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void SimulatedTimeline::removeTimelineObserver(FCPXTimelineObserver* observer) { std::erase(m_observers, observer); }

} // namespace proexthost
