#pragma once
// One render at a time and at most one more remembered: requests during a render set a pending
// flag, and the result's installation starts the next render from the state of that moment. The
// scheduler lives on the main thread; the render itself runs on the render queue.

#include <functional>

#include "app/preview/RenderJob.hpp"

namespace preview {

// The two flags of the scheduling, kept by the scheduler's owner (the controller's state).
struct RenderFlags {
    // A job was sent to the render queue and its result has not been handled yet.
    bool isRendering = false;
    // A request came while a render ran.
    bool renderPending = false;
};

class RenderScheduler {
public:
    using Task = std::function<void()>;

    // What the scheduler asks of its owner: the controller implements every member, and so do the
    // tests' recording fakes. `render` runs on the render queue and touches no controller state;
    // everything else runs on the main thread.
    class Host {
    public:
        virtual ~Host() = default;
        // Runs on every request first (zone legend, the pushes to Final Cut).
        virtual void renderRequested() = 0;
        // False when there is no source, no clip, or the source belongs to another clip.
        virtual bool readyToRender() = 0;
        // Everything the render needs, copied.
        virtual RenderSnapshot snapshot() = 0;
        // Runs a task on the serial render queue.
        virtual void toRenderQueue(Task task) = 0;
        // Runs a task on the main thread; tasks must be dropped once the scheduler's owner is gone.
        virtual void toMain(Task task) = 0;
        // The render job.
        virtual RenderResult render(const RenderSnapshot& snapshot) = 0;
        // The controls now, to drop stale results.
        virtual RenderControls controls() = 0;
        // Installs a current result (picture or error).
        virtual void install(const RenderResult& result) = 0;
    };

    // The host outlives the scheduler and every job it sent to the render queue.
    RenderScheduler(Host& host, RenderFlags& flags) : m_host(host), m_flags(flags) { }

    // Main thread only.
    void requestRender();
    // The source loading clears the pending request when it starts a frame load.
    void clearPending() { m_flags.renderPending = false; }

    bool isRendering() const { return m_flags.isRendering; }
    bool renderPending() const { return m_flags.renderPending; }

private:
    void finish(const RenderResult& result);

    Host& m_host;
    RenderFlags& m_flags;
};

} // namespace preview
