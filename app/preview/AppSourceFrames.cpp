// The selected clip's source frame: where it comes from, the scrubber's range and the time label.

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "app/preview/ClipInfoController.hpp"
#include "app/preview/ClipThumbnail.hpp"
#include "app/preview/PopoverPlacement.hpp"
#include "app/preview/Preview.hpp"
#include "app/preview/SourceFrame.hpp"
#include "app/shell/App.hpp"
#include "app/shell/Diagnostics.hpp"
#include "platform/dispatch/Task.hpp"

namespace {

using preview::SourceFrame;

// A finished read: the frame, or the description of what stopped it.
struct FrameOutcome {
    std::optional<SourceFrame> frame;
    std::string failure;
};

constexpr double kScrubTolerance = 0.25;
// Without a window the picture is sized for a 2x display.
constexpr double kDefaultScale = 2.0;

QString seconds(double value) { return QString::number(value, 'f', 2); }

// `done` runs on the main thread while the controller lives.
void readFrame(AppDelegate& app, const ClipRecord& clip, int maxSize, double tolerance,
               std::function<void(FrameOutcome)> done)
{
    QPointer<AppDelegate> weak(&app);
    platform::dispatch::background<FrameOutcome>(
        [clip, maxSize, tolerance](const platform::dispatch::Task&) {
            try {
                return FrameOutcome{preview::readSourceFrame(clip, maxSize, tolerance), {}};
            } catch (const std::exception& error) {
                return FrameOutcome{std::nullopt, error.what()};
            }
        },
        [weak, done = std::move(done)](FrameOutcome outcome) {
            if (weak)
                done(std::move(outcome));
        });
}

// The project's clip of this id, looked for first where the job's list had it; none once it is gone.
const ClipRecord* clipWithID(const Project& project, const Uuid& id, std::size_t where)
{
    const auto& clips = project.clips;
    if (where < clips.size() && clips[where].id == id)
        return &clips[where];
    const auto found = std::find_if(clips.begin(), clips.end(), [&](const ClipRecord& c) { return c.id == id; });
    return found == clips.end() ? nullptr : &*found;
}

// Makes the thumbnails of the clips ids[from...] names one at a time, skipping clips without a file,
// those already cached and those gone from the project, until the job is cancelled. The job keeps
// the clips' ids, not copies of the clips: a timeline of thousands of graded clips is not held twice
// for as long as its thumbnails take, and an edited grade restarts the job anyway.
void thumbnailsFrom(AppDelegate& app, const platform::dispatch::TaskHandle& job,
                    std::shared_ptr<const std::vector<Uuid>> ids, std::size_t from)
{
    const ClipRecord* clip = nullptr;
    for (; from < ids->size(); ++from) {
        clip = clipWithID(app.project, (*ids)[from], from);
        if (clip && clip->path && !app.thumbnails.count(clip->id))
            break;
    }
    if (from >= ids->size() || job->isCancelled())
        return;
    QPointer<AppDelegate> weak(&app);
    platform::dispatch::background<std::optional<QImage>>(
        [clip = *clip](const platform::dispatch::Task&) { return preview::clipThumbnail(clip); },
        [weak, job, ids, from](std::optional<QImage> picture) {
            if (!weak || job->isCancelled())
                return;
            const Uuid id = (*ids)[from];
            if (picture && !picture->isNull() && !weak->thumbnails.count(id) && clipWithID(weak->project, id, from)) {
                weak->thumbnails[id] = QPixmap::fromImage(*picture);
                weak->updateCardThumbnail(id);
            }
            thumbnailsFrom(*weak, job, ids, from + 1);
        });
}

void installLinkedFrame(AppDelegate& app, const ClipRecord& clip, const QImage& picture)
{
    app.source = picture;
    app.sourceID = clip.id;
    const double minimum = clip.sourceIn.value_or(0.0);
    const std::optional<double> length = clip.sourceLength();
    double maximum = minimum;
    if (length && *length - preview::kRangeEpsilon >= 0.0)
        maximum = minimum + (*length - preview::kRangeEpsilon);
    app.scrubber->setRange(minimum, maximum);
    app.scrubber->setDoubleValue(clip.seconds);
    app.scrubber->setEnabled(minimum < maximum);
    app.timeLabel->setText(seconds(clip.seconds - minimum) + " / " + seconds(length.value_or(0.0)) + " s · Final Cut");
    app.player()->setSourcePixels(QSizeF(picture.size()));
    app.requestRender();
}

// Another clip's picture is on its way: nothing of the previous clip stays on screen.
void clearPicture(AppDelegate& app)
{
    app.installedRender.reset();
    app.curveView->setHistogram(std::nullopt);
    for (const auto& view : app.scopeViews)
        view->show(std::nullopt, {});
    app.source.reset();
    app.sourceID.reset();
    app.imageView->setImage(QImage());
    app.player()->layoutPicture();
}

// The player's percentages follow the clip's true size once it is known.
void showPixelSize(AppDelegate& app, const ClipRecord& clip, int serial, QSize picture)
{
    QPointer<AppDelegate> weak(&app);
    platform::dispatch::background<std::optional<QSize>>(
        [clip](const platform::dispatch::Task&) { return preview::pixelSize(clip); },
        [weak, serial, picture](std::optional<QSize> size) {
            if (weak && weak->sourceSerial == serial)
                weak->player()->setSourcePixels(QSizeF(size.value_or(picture)));
        });
}

void showLoading(AppDelegate& app, const ClipRecord& clip)
{
    clearPicture(app);
    app.scrubber->setEnabled(false);
    app.status->setText(QString::fromStdString("Loading " + clip.name + "\u2026"));
}

void installFrame(AppDelegate& app, const ClipRecord& clip, const SourceFrame& frame, bool scrubbing)
{
    app.frameLoading = false;
    app.source = frame.image;
    app.sourceID = clip.id;
    app.scrubber->setRange(frame.minimum, frame.maximum);
    if (!scrubbing)
        app.scrubber->setDoubleValue(frame.time);
    const bool ranged = frame.minimum < frame.maximum;
    app.scrubber->setEnabled(ranged);
    app.timeLabel->setText(ranged ? seconds(frame.time - frame.minimum) + " / " + seconds(frame.length) + " s"
                                  : QString("Still Image"));
    app.requestRender();
}

} // namespace

void AppDelegate::loadSource()
{
    const int serial = ++sourceSerial;
    renderPending = false;
    if (project.clips.empty())
        return;
    const ClipRecord clip = project.clips[size_t(current())];
    if (std::optional<QImage> linked = finalCutFrame(clip)) {
        installLinkedFrame(*this, clip, *linked);
        return;
    }
    if (sourceID != clip.id)
        showLoading(*this, clip);
    frameLoading = true;
    updatePreviewSize();
    const bool wasScrubbing = scrubbing;
    readFrame(*this, clip, preview::Preview::waveformMaxSize(), wasScrubbing ? kScrubTolerance : 0.0,
              [this, serial, clip, wasScrubbing](FrameOutcome outcome) {
                  if (sourceSerial != serial)
                      return;
                  if (!outcome.frame) {
                      frameLoading = false;
                      status->setText(QString::fromStdString(
                          Diagnostics::problem(preview::loadFailureText(clip, outcome.failure))));
                      return;
                  }
                  installFrame(*this, clip, *outcome.frame, wasScrubbing);
                  if (pendingScrub) {
                      pendingScrub = false;
                      loadSource();
                      return;
                  }
                  showPixelSize(*this, clip, serial, outcome.frame->image.size());
              });
}

void AppDelegate::reloadFrame()
{
    if (project.clips.empty())
        return;
    updatePreviewSize();
    const int serial = sourceSerial;
    const ClipRecord clip = project.clips[size_t(current())];
    readFrame(*this, clip, preview::Preview::waveformMaxSize(), 0.0,
              [this, serial, id = clip.id](FrameOutcome outcome) {
                  if (!outcome.frame || sourceSerial != serial || project.clips.empty() ||
                      project.clips[size_t(current())].id != id)
                      return;
                  source = outcome.frame->image;
                  sourceID = id;
                  scrubber->setDoubleValue(outcome.frame->time);
                  requestRender();
              });
}

void AppDelegate::updatePreviewSize()
{
    const QWidget* viewport = imageView.get();
    const double points = std::max(viewport->width(), viewport->height());
    const double scale = viewport->window()->isVisible() ? viewport->devicePixelRatioF() : kDefaultScale;
    preview::Preview::setWaveformMaxSize(preview::previewMaxSize(points, scale, player()->zoom()));
}

void AppDelegate::loadThumbnails()
{
    if (thumbnailTask)
        thumbnailTask->cancel();
    thumbnailTask = std::make_shared<platform::dispatch::Task>();
    std::vector<Uuid> ids;
    ids.reserve(project.clips.size());
    for (const ClipRecord& clip : project.clips)
        ids.push_back(clip.id);
    thumbnailsFrom(*this, thumbnailTask, std::make_shared<const std::vector<Uuid>>(std::move(ids)), 0);
}

QWidget* AppDelegate::showClipInfo(int index, QWidget* view)
{
    if (!view || index < 0 || std::size_t(index) >= project.clips.size())
        return nullptr;
    auto* popover = new QWidget(view->window(), Qt::Popup);
    popover->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(popover);
    auto* content = new ClipInfoController(project.clips[std::size_t(index)], popover);
    layout->addWidget(content);
    content->loadView();
    popover->show();
    // Placed once shown, when the content has its size, and again as the read's rows change it.
    popover->adjustSize();
    new PopoverAnchor(popover, view);
    return popover;
}

std::optional<QImage> AppDelegate::finalCutFrame(const ClipRecord& clip) const
{
    if (!project.finalCutTimeline || !timelineFrame || !preview::linkedFrameShows(clip, timelineFrame->seconds))
        return std::nullopt;
    return timelineFrame->image;
}
