#pragma once
// The editor's timeline, simulated: one sequence (or none) and a playhead that stays on the
// sequence, from its start to its end.

#include <functional>
#include <optional>
#include <vector>

#include "platform/proext/FCPXTimeline.hpp"

namespace proexthost {

class SimulatedTimeline final : public platform::proext::FCPXTimeline {
public:
    using Moved = std::function<void(const platform::proext::MediaTime& playhead)>;

    // The playhead starts at the sequence's start.
    explicit SimulatedTimeline(std::optional<platform::proext::FCPXSequence> sequence);

    std::optional<platform::proext::FCPXSequence> activeSequence() const override { return m_sequence; }
    platform::proext::MediaTime playheadTime() const override { return m_playhead; }
    // Clamps the time into the sequence; tells the observers whenever the playhead moved.
    bool movePlayheadTo(const platform::proext::MediaTime& time) override;
    void addTimelineObserver(platform::proext::FCPXTimelineObserver* observer) override;
    void removeTimelineObserver(platform::proext::FCPXTimelineObserver* observer) override;

    // Moves by whole frames; false at the sequence's end (or start), or without a sequence.
    bool step(int frames);
    // An edit that gives the sequence another length; the playhead stays within it.
    bool changeLength(const platform::proext::MediaTime& duration);

    // Called after every move of the playhead, before the observers.
    void setMoved(Moved moved) { m_moved = std::move(moved); }

private:
    template<typename Call> void notify(Call call);
    platform::proext::MediaTime clamped(const platform::proext::MediaTime& time) const;

    std::optional<platform::proext::FCPXSequence> m_sequence;
    platform::proext::MediaTime m_playhead;
    std::vector<platform::proext::FCPXTimelineObserver*> m_observers;
    Moved m_moved;
};

} // namespace proexthost
