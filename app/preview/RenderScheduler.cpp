/*
 * Passes a snapshot to the render queue and its result back to the main thread, where finish
 * closes the cycle. Both methods touch the flags on the main thread, so no lock is used.
 */
#include "app/preview/RenderScheduler.hpp"

#include <memory>

namespace preview {

void RenderScheduler::requestRender()
{
    m_host.renderRequested();
    if (!m_host.readyToRender())
        return;
    if (m_flags.isRendering) {
        m_flags.renderPending = true;
        return;
    }
    m_flags.isRendering = true;
    m_flags.renderPending = false;
    auto job = std::make_shared<RenderSnapshot>(m_host.snapshot());
    m_host.toRenderQueue([this, job] {
        auto result = std::make_shared<RenderResult>(m_host.render(*job));
        m_host.toMain([this, result] { finish(*result); });
    });
}

void RenderScheduler::finish(const RenderResult& result)
{
    // Cleared before requestRender below, which would otherwise take the render as still running
    // and only set the pending flag again.
    m_flags.isRendering = false;
    if (stillCurrent(result, m_host.controls()))
        m_host.install(result);
    if (m_flags.renderPending)
        requestRender();
}

} // namespace preview
