#include "app/preview/RenderScheduler.hpp"

#include <memory>

namespace preview {

void RenderScheduler::requestRender()
{
    if (m_hooks.onRequest)
        m_hooks.onRequest();
    if (!m_hooks.ready())
        return;
    if (m_rendering) {
        m_pending = true;
        return;
    }
    m_rendering = true;
    m_pending = false;
    auto job = std::make_shared<RenderSnapshot>(m_hooks.snapshot());
    m_hooks.toRenderQueue([this, job] {
        auto result = std::make_shared<RenderResult>(m_hooks.render(*job));
        m_hooks.toMain([this, result] { finish(*result); });
    });
}

void RenderScheduler::finish(const RenderResult& result)
{
    m_rendering = false;
    if (stillCurrent(result, m_hooks.controls()))
        m_hooks.install(result);
    if (m_pending)
        requestRender();
}

} // namespace preview
