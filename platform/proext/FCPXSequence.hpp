#pragma once
// The sequence (project) that the editor's timeline shows.

#include <string>

#include "platform/proext/MediaTime.hpp"

namespace platform::proext {

struct FCPXSequence {
    std::string name;
    MediaTime startTime;     // the timecode of the sequence's first frame
    MediaTime frameDuration; // its timescale is the sequence's frame timescale
    MediaTime duration;

    friend bool operator==(const FCPXSequence&, const FCPXSequence&) = default;
};

} // namespace platform::proext
