#pragma once
// One render at a time and at most one more remembered: requests during a render set a pending
// flag, and the result's installation starts the next render from the state of that moment. The
// scheduler lives on the main thread; the render itself runs on the render queue.

#include <functional>
#include <optional>

#include "app/preview/RenderJob.hpp"

namespace preview {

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

    // The scheduler must outlive the jobs it sends (the controller owns it for its lifetime).
    explicit RenderScheduler(Hooks hooks) : m_hooks(std::move(hooks)) { }

    // Main thread only.
    void requestRender();
    // The source loading clears the pending request when it starts a frame load.
    void clearPending() { m_pending = false; }

    bool isRendering() const { return m_rendering; }
    bool renderPending() const { return m_pending; }

private:
    void finish(const RenderResult& result);

    Hooks m_hooks;
    bool m_rendering = false;
    bool m_pending = false;
};

} // namespace preview
