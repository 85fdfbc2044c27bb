#pragma once
// The in-process peer of our readers: libavformat and libavcodec decoding (libav's own thread
// choice) with swscale converting each picture into planar float RGBA (16 bytes a pixel, as ours)
// on as many threads as the process may use.

#include <filesystem>
#include <memory>

namespace bench {

class LibavPeer {
public:
    enum class Convert { no, yes };

    LibavPeer(const std::filesystem::path& path, Convert convert);
    ~LibavPeer();

    // Decodes (and converts) the next frame; false at the end of the file.
    bool next();
    // Seeks to the key frame before `seconds`, decodes on to the frame on screen then and converts
    // it. False when no frame could be decoded.
    bool frameAt(double seconds);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace bench
