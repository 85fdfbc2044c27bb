// Render scheduling: the snapshot of the controller's state, the render job on the render queue and
// the installation of its result on the main thread.

#include <QPointer>

#include "app/preview/GPUPreview.hpp"
#include "app/preview/QtPictures.hpp"
#include "app/shell/App.hpp"
#include "app/shell/Diagnostics.hpp"
#include "platform/dispatch/MainQueue.hpp"

namespace {

// The system orange of the dark appearance: the project's clips carry timeline places but no
// timeline effect is linked.
const QColor kUnlinkedColour = QColor::fromRgbF(1.0f, 0.624f, 0.039f);

void setStatusColour(QLabel& status, const QColor& colour)
{
    QPalette palette = status.palette();
    palette.setColor(QPalette::WindowText, colour);
    status.setPalette(palette);
}

// The scheduler's needs met by the controller. The render queue is the controller's and drains
// before this host goes, so a job never outlives it.
class AppRenderHost : public preview::RenderScheduler::Host {
public:
    explicit AppRenderHost(AppDelegate& app) : m_app(app), m_weak(&app) { }

    // Every change that renders may change the legend, and is one the host editor's effects should see.
    void renderRequested() override
    {
        m_app.updateZoneLegend();
        m_app.scheduleFinalCutPush();
    }
    bool readyToRender() override
    {
        return m_app.source && !m_app.project.clips.empty() &&
            m_app.sourceID == m_app.project.clips[size_t(m_app.current())].id;
    }
    preview::RenderSnapshot snapshot() override
    {
        AppDelegate& a = m_app;
        if (!a.sourcePicture || a.source->cacheKey() != a.sourcePictureKey) {
            a.sourcePicture = preview::sourceOf(*a.source);
            a.sourcePictureKey = a.source->cacheKey();
        }
        preview::RenderSnapshot s;
        s.source = a.sourcePicture;
        s.before = a.before->isChecked();
        s.bypass = a.bypass->isChecked();
        s.grade = a.hoverGrade ? *a.hoverGrade : a.project.clips[size_t(a.current())].grade;
        if (s.before)
            s.grade = s.grade.withoutCorrections();
        s.scopes = preview::withoutHistogram(a.activeScopeModes);
        s.histogramScope = std::find(a.activeScopeModes.begin(), a.activeScopeModes.end(),
                                     preview::VideoScope::histogram) != a.activeScopeModes.end();
        s.style = a.scopeStyle;
        s.brightness = float(a.waveformBrightness->doubleValue());
        // The waveform and the parade trace at their views' pixel sizes; the vectorscope keeps its own.
        for (const preview::VideoScope mode : s.scopes)
            if (mode != preview::VideoScope::vectorscope) {
                const QSize size = a.scopeViews[std::size_t(mode)]->panelPixelSize();
                s.traceSizes[mode] = preview::PixelSize{size.width(), size.height()};
            }
        s.inspecting = a.selectedFlow;
        s.stage = a.hueCurvesShown() ? CorrectionStage::hueCurves : CorrectionStage::curves;
        s.serial = a.sourceSerial;
        return s;
    }
    void toRenderQueue(preview::RenderScheduler::Task task) override { m_app.queue.async(std::move(task)); }
    void toMain(preview::RenderScheduler::Task task) override
    {
        platform::dispatch::mainAsync([weak = m_weak, task = std::move(task)] {
            if (weak)
                task();
        });
    }
    preview::RenderResult render(const preview::RenderSnapshot& snapshot) override
    {
        return preview::runRenderJob(snapshot, preview::GPUPreview::shared().get());
    }
    preview::RenderControls controls() override
    {
        return preview::RenderControls{m_app.sourceSerial, preview::withoutHistogram(m_app.activeScopeModes),
                                       m_app.bypass->isChecked(), m_app.before->isChecked()};
    }
    void install(const preview::RenderResult& result) override { m_app.installRender(result); }

private:
    AppDelegate& m_app;
    // Read on the render queue: a copy of the pointer, never the controller itself.
    const QPointer<AppDelegate> m_weak;
};

} // namespace

preview::RenderScheduler& AppDelegate::renderScheduling()
{
    if (renderScheduler)
        return *renderScheduler;
    renderHost = std::make_unique<AppRenderHost>(*this);
    renderScheduler = std::make_unique<preview::RenderScheduler>(*renderHost, *this);
    return *renderScheduler;
}

void AppDelegate::requestRender() { renderScheduling().requestRender(); }

void AppDelegate::installRender(const preview::RenderResult& result)
{
    if (result.failed()) {
        status->setText(QString::fromStdString(preview::statusText(result, timelineNotice)));
        return;
    }
    const QImage image = preview::imageOf(std::get<preview::Bitmap>(result.picture));
    const QPixmap picture = QPixmap::fromImage(image);
    imageView->setImage(image);
    curveView->setHistogram(result.stage == CorrectionStage::curves ? result.curveHistogram : std::nullopt);
    hueCurveView->setHistogram(result.stage == CorrectionStage::hueCurves ? result.curveHistogram : std::nullopt);
    player()->layoutPicture();
    installScopes(result);
    installedRender = result;
    status->setText(QString::fromStdString(preview::statusText(result, timelineNotice)));
    if (result.bypass)
        return;
    if (!result.before && !project.clips.empty()) {
        const Uuid shown = project.clips[size_t(current())].id;
        thumbnails[shown] = picture;
        updateCardThumbnail(shown);
    }
    const bool placed = std::any_of(project.clips.begin(), project.clips.end(),
                                    [](const ClipRecord& c) { return c.timelineStart.has_value(); });
    setStatusColour(*status,
                    !project.finalCutTimeline && placed ? kUnlinkedColour : platform::ui::secondaryLabelColor());
}
