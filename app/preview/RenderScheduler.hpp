#pragma once
// One render at a time and at most one more remembered: requests during a render set a pending
// flag, and the result's installation starts the next render from the state of that moment. The
// scheduler lives on the main thread; the render itself runs on the render queue.

#include <functional>
#include <optional>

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

    struct Hooks {
        // Runs on every request first (zone legend, the pushes to Final Cut).
        std::function<void()> onRequest;
        // False when there is no source, no clip, or the source belongs to another clip.
        std::function<bool()> ready;
        // Everything the render needs, copied.
        std::function<RenderSnapshot()> snapshot;
        // Runs a task on the serial render queue.
        std::function<void(Task)> toRenderQueue;
        // Runs a task on the main thread.
        std::function<void(Task)> toMain;
        // The render job (on the render queue).
        std::function<RenderResult(const RenderSnapshot&)> render;
        // The controls now, to drop stale results.
        std::function<RenderControls()> controls;
        // Installs a current result (picture or error).
        std::function<void(const RenderResult&)> install;
    };

    // A job holds copies of the render and toMain hooks only; the main-thread step calls back into
    // the scheduler, so toMain must drop tasks once the scheduler's owner is gone.
    RenderScheduler(Hooks hooks, RenderFlags& flags) : m_hooks(std::move(hooks)), m_flags(flags) { }

    // Main thread only.
    void requestRender();
    // The source loading clears the pending request when it starts a frame load.
    void clearPending() { m_flags.renderPending = false; }

    bool isRendering() const { return m_flags.isRendering; }
    bool renderPending() const { return m_flags.renderPending; }

private:
    void finish(const RenderResult& result);

    Hooks m_hooks;
    RenderFlags& m_flags;
};

} // namespace preview
