#pragma once
// The host object the extension is handed: the video editor with its timeline, or, to see how the
// extension copes, a host that is some other application.

#include "platform/proext/FCPXHost.hpp"
#include "platform/proext/FCPXTimeline.hpp"

namespace proexthost {

class HostEditor final : public platform::proext::ProExtensionHost, public platform::proext::FCPXHost {
public:
    HostEditor(platform::proext::FCPXTimeline& timeline, bool videoEditor)
        : m_timeline(timeline), m_videoEditor(videoEditor)
    {
    }

    platform::proext::FCPXHost* asFCPXHost() override { return m_videoEditor ? this : nullptr; }
    platform::proext::FCPXTimeline* timeline() override { return &m_timeline; }

private:
    platform::proext::FCPXTimeline& m_timeline;
    bool m_videoEditor;
};

} // namespace proexthost
