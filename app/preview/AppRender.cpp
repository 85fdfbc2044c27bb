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

} // namespace

preview::RenderScheduler& AppDelegate::renderScheduling()
{
    if (renderScheduler)
        return *renderScheduler;
    QPointer<AppDelegate> weak(this);
    preview::RenderScheduler::Hooks hooks;
    // Every change that renders is also one the host editor's effects should see.
    hooks.onRequest = [this] { scheduleFinalCutPush(); };
    hooks.ready = [this] {
        return source && !project.clips.empty() && sourceID == project.clips[size_t(current())].id;
    };
    hooks.snapshot = [this] {
        if (!sourcePicture || source->cacheKey() != sourcePictureKey) {
            sourcePicture = preview::sourceOf(*source);
            sourcePictureKey = source->cacheKey();
        }
        preview::RenderSnapshot s;
        s.source = sourcePicture;
        s.before = before->isChecked();
        s.bypass = bypass->isChecked();
        s.grade = hoverGrade ? *hoverGrade : project.clips[size_t(current())].grade;
        if (s.before)
            s.grade = s.grade.withoutCorrections();
        s.scopes = preview::withoutHistogram(activeScopeModes);
        s.histogramScope = std::find(activeScopeModes.begin(), activeScopeModes.end(),
                                     preview::VideoScope::histogram) != activeScopeModes.end();
        s.style = scopeStyle;
        s.brightness = float(waveformBrightness->doubleValue());
        s.inspecting = selectedFlow;
        s.serial = sourceSerial;
        return s;
    };
    hooks.toRenderQueue = [this](preview::RenderScheduler::Task task) { queue.async(std::move(task)); };
    hooks.toMain = [weak](preview::RenderScheduler::Task task) {
        platform::dispatch::mainAsync([weak, task = std::move(task)] {
            if (weak)
                task();
        });
    };
    hooks.render = [](const preview::RenderSnapshot& s) {
        return preview::runRenderJob(s, preview::GPUPreview::shared().get());
    };
    hooks.controls = [this] {
        return preview::RenderControls{sourceSerial, preview::withoutHistogram(activeScopeModes), bypass->isChecked(),
                                       before->isChecked()};
    };
    hooks.install = [this](const preview::RenderResult& result) { installRender(result); };
    renderScheduler = std::make_unique<preview::RenderScheduler>(std::move(hooks), *this);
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
