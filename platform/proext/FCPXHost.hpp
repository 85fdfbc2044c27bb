#pragma once
// The editor that loads an extension. ProExtensionHost is the object the host hands every extension;
// when the host is the video editor it also offers the FCPXHost face with its timeline.

namespace platform::proext {

class FCPXTimeline;

class FCPXHost {
public:
    virtual ~FCPXHost() = default;
    // The editor's timeline; lives as long as the host.
    virtual FCPXTimeline* timeline() = 0;
};

class ProExtensionHost {
public:
    virtual ~ProExtensionHost() = default;
    // Null when this host is not the video editor (another application may load the extension).
    virtual FCPXHost* asFCPXHost() = 0;
};

} // namespace platform::proext
