#include "app/preview/RenderScheduler.hpp"

#include <memory>

namespace preview {

void RenderScheduler::requestRender()
{
    if (m_hooks.onRequest)
        m_hooks.onRequest();
    if (!m_hooks.ready || !m_hooks.ready())
        return;
    if (m_flags.isRendering) {
        m_flags.renderPending = true;
        return;
    }
    m_flags.isRendering = true;
    m_flags.renderPending = false;
    auto job = std::make_shared<RenderSnapshot>(m_hooks.snapshot());
    m_hooks.toRenderQueue([render = m_hooks.render, toMain = m_hooks.toMain, job, this] {
        auto result = std::make_shared<RenderResult>(render(*job));
        toMain([this, result] { finish(*result); });
    });
}

void RenderScheduler::finish(const RenderResult& result)
{
    m_flags.isRendering = false;
    if (stillCurrent(result, m_hooks.controls()))
        m_hooks.install(result);
    if (m_flags.renderPending)
        requestRender();
}

} // namespace preview
