// Playing the selected clip (reader playback paced by the media clock, or stepping on a timer),
// scrubbing and stepping, Final Cut's playhead, the playback quality and the two zoom commands.

#include <QAction>
#include <QApplication>
#include <algorithm>

#include "app/flow/FlowCanvasView.hpp"
#include "app/preview/PlaybackPacing.hpp"
#include "app/shell/App.hpp"
#include "core/link/LinkNotifications.hpp"
#include "platform/defaults/Defaults.hpp"
#include "platform/notify/Notifications.hpp"
#include "platform/ui/Colors.hpp"
#include "platform/ui/Symbols.hpp"

namespace {

using preview::ReaderPlayback;

// Moves the selected clip's time in two ways. A clip with a path that is neither a demo nor a
// Final Cut instance runs through reader playback, whose host writes each picture and time into
// the controller and asks for a render. Other clips, and a reader run that hands over, step on a
// repeating timer through advancePreview and scrub. The scrubber holds the current position for
// both and is copied into the clip's seconds. A run is live while playback or playbackTask is set,
// so a new one can start only after both are cleared.
constexpr double kPlayerZoomStep = 1.25;
constexpr double kPlayerZoomMaximum = 8;
constexpr double kPlayerZoomMinimum = 0.25;
constexpr double kCanvasZoomStep = 1.2;
constexpr double kCanvasZoomMinimum = 0.5;
constexpr double kCanvasZoomMaximum = 2.5;
constexpr double kButtonSymbol = 13;

// Formats a position against a length, so 1.5 of 4 reads "1.50 / 4.00 s".
QString timeText(double seconds, double length)
{
    return QString::number(seconds, 'f', 2) + " / " + QString::number(length, 'f', 2) + " s";
}

// Centred on the middle of the canvas's visible part.
void zoomCanvas(FlowCanvasView& canvas, double factor)
{
    // The limits apply to the resulting magnification, not to the factor: 2.4 × 1.2 = 2.88 is held
    // at 2.5.
    canvas.setMagnification(std::clamp(canvas.magnification() * factor, kCanvasZoomMinimum, kCanvasZoomMaximum),
                            QPointF(canvas.viewport()->rect().center()));
}

// One run of reader playback as the controller sees it; it does nothing once the controller is gone.
class PlaybackRunHost : public ReaderPlayback::Host {
public:
    PlaybackRunHost(AppDelegate* app, const Uuid& clip, std::function<void(ReaderPlayback::Outcome)> done)
        : m_app(app), m_clip(clip), m_done(std::move(done))
    {
    }

    double clock() override { return m_app ? m_app->mediaClock() : 0.0; }
    bool isRendering() override { return m_app && m_app->isRendering; }
    void skipped() override
    {
        if (m_app)
            ++m_app->playbackCounts.skipped;
    }
    void soundStarted(std::shared_ptr<preview::AudioPlayer> sound) override
    {
        if (!m_app)
            return;
        // The old sound is paused before it is replaced, because dropping one shared pointer does
        // not end a player that another owner still holds.
        if (m_app->audioPlayer)
            m_app->audioPlayer->pause();
        m_app->audioPlayer = std::move(sound);
    }
    void show(const QImage& picture, const preview::SourcePicture& pixels, double seconds) override
    {
        if (!m_app || m_app->project.clips.empty())
            return;
        AppDelegate& app = *m_app;
        ClipRecord& shown = app.project.clips[size_t(app.current())];
        // The selection can change during a run, so a picture for a clip that is no longer current
        // is dropped before it touches any state.
        if (shown.id != m_clip)
            return;
        // Counted only after the checks above, so a run whose pictures were all dropped counts as
        // having shown nothing.
        ++app.playbackCounts.shown;
        app.source = picture;
        app.sourceID = m_clip;
        // The render takes the decoded pixels as they are: no copy on the main thread.
        app.sourcePicture = pixels;
        // The key must go with the pixels: the render snapshot compares it with the key of source
        // and converts the picture again when they differ.
        app.sourcePictureKey = picture.cacheKey();
        app.scrubber->setDoubleValue(seconds);
        shown.seconds = seconds;
        // The label counts from the scrubber's minimum: with a range of 10 to 14, a picture at
        // 11.5 reads "1.50 / 4.00 s".
        const double minimum = app.scrubber->minValue();
        app.timeLabel->setText(timeText(seconds - minimum, app.scrubber->maxValue() - minimum));
        app.requestRender();
    }
    void finished(ReaderPlayback::Outcome outcome) override
    {
        if (!m_app)
            return;
        if (m_app->audioPlayer) {
            m_app->audioPlayer->pause();
            m_app->audioPlayer.reset();
        }
        if (outcome == ReaderPlayback::Outcome::handedOver) {
            QPointer<AppDelegate> weak = m_app;
            // The timer is set before the reader task is let go, so playing() stays true through
            // the handover.
            m_app->playback = std::make_unique<platform::dispatch::RepeatingTimer>();
            m_app->playback->start(preview::kPlaybackStep, [weak] {
                if (weak)
                    weak->advancePreview();
            });
            m_app->playbackTask.reset();
        }
        m_done(outcome);
    }

private:
    QPointer<AppDelegate> m_app;
    Uuid m_clip;
    std::function<void(ReaderPlayback::Outcome)> m_done;
};

} // namespace

bool AppDelegate::playing() const { return playback || playbackTask; }

int AppDelegate::playbackDivisor() const
{
    return preview::playbackDivisorOf(platform::Defaults::standard().integerValue("PlaybackQuality"));
}

void AppDelegate::setPlaybackDivisor(int divisor)
{
    platform::Defaults::standard().set("PlaybackQuality", divisor);
    updatePlaybackQualityItems();
}

void AppDelegate::updatePlaybackQualityItems()
{
    const int divisor = playbackDivisor();
    for (const QPointer<QAction>& item : playbackQualityMenuItems)
        if (item)
            item->setChecked(item->data().toInt() == divisor);
}

void AppDelegate::choosePlaybackQuality(const QAction* sender)
{
    if (!sender)
        return;
    setPlaybackDivisor(sender->data().toInt());
    // A reader run takes its divisor when it starts, so it is restarted to pick up the new one.
    // Stepping playback does not use the divisor and goes on undisturbed.
    if (playbackTask) {
        stopPlayback();
        playPreview();
    }
}

void AppDelegate::togglePlay()
{
    if (playing())
        stopPlayback();
    else
        playPreview();
}

void AppDelegate::playPreview()
{
    if (playing() || !scrubber->isEnabled() || project.clips.empty())
        return;
    // Written to the scrubber first, since the reader request and the timer's steps both take
    // their start from it.
    scrubber->setDoubleValue(preview::playStart(scrubber->doubleValue(), scrubber->minValue(), scrubber->maxValue()));
    const ClipRecord& clip = project.clips[size_t(current())];
    if (!clip.demo && !clip.finalCutInstance && clip.path) {
        // Cleared for each run, as the end of the run reads the shown count to decide whether to
        // loop.
        playbackCounts = {};
        QPointer<AppDelegate> weak(this);
        play(*clip.path, clip.id, scrubber->doubleValue(), scrubber->maxValue(),
             [weak](ReaderPlayback::Outcome outcome) {
                 // After a handover the timer is already playing on, so this must neither loop nor
                 // stop it.
                 if (!weak || outcome == ReaderPlayback::Outcome::handedOver)
                     return;
                 // A run that showed nothing would end again at once: looping stops there.
                 if (weak->loopButton->isChecked() && weak->playbackCounts.shown > 0) {
                     // The finished task is cleared first, or playPreview would see playing() and
                     // return. stopPlayback is not used here because it would also empty the frame
                     // pool that the next loop reuses.
                     weak->playbackTask.reset();
                     weak->scrubber->setDoubleValue(weak->scrubber->minValue());
                     weak->playPreview();
                 } else {
                     weak->stopPlayback();
                 }
             });
    } else {
        playback = std::make_unique<platform::dispatch::RepeatingTimer>();
        playback->start(preview::kPlaybackStep, [this] { advancePreview(); });
    }
    updatePlayButton();
}

void AppDelegate::play(const std::filesystem::path& file, const Uuid& clip, double from, double to,
                       std::function<void(ReaderPlayback::Outcome)> done)
{
    // Looked up only for the volume; a clip that is not found or has no volume set plays at 1.
    const auto found = std::find_if(project.clips.begin(), project.clips.end(),
                                    [&](const ClipRecord& record) { return record.id == clip; });
    ReaderPlayback::Request request{file, from, to, playbackDivisor(),
                                    found != project.clips.end() ? found->volume.value_or(1.0) : 1.0,
                                    playbackFrames};
    playbackTask =
        ReaderPlayback::start(std::move(request), std::make_unique<PlaybackRunHost>(this, clip, std::move(done)));
}

void AppDelegate::stopPlayback()
{
    // Noted before the task is cleared below, because only a reader run needs the closing load and
    // seek. Timer steps have already gone through scrub.
    const bool wasReading = bool(playbackTask);
    if (playback) {
        playback->stop();
        playback.reset();
    }
    if (playbackTask) {
        playbackTask->cancel();
        playbackTask.reset();
    }
    if (audioPlayer) {
        audioPlayer->pause();
        audioPlayer.reset();
    }
    // The run's frames are freed as they are let go; the next run fills a pool of its own.
    playbackFrames = {};
    updatePlayButton();
    if (!wasReading || project.clips.empty())
        return;
    ClipRecord& clip = project.clips[size_t(current())];
    // During the run pictures went straight into source and no seek was sent, so the final
    // position is now stored, loaded by the ordinary path and passed to Final Cut.
    clip.seconds = scrubber->doubleValue();
    loadSource();
    seekFinalCut(clip);
}

void AppDelegate::advancePreview()
{
    // A tick that falls during a render is dropped without moving the time, so slow renders slow
    // the stepping down instead of skipping positions.
    if (!scrubber->isEnabled() || isRendering)
        return;
    // The end is tested before stepping, so a tick that reaches the maximum still shows its
    // picture; the next tick wraps to the minimum or stops.
    if (scrubber->doubleValue() >= scrubber->maxValue()) {
        if (!loopButton->isChecked()) {
            stopPlayback();
            return;
        }
        scrubber->setDoubleValue(scrubber->minValue());
    } else {
        scrubber->setDoubleValue(preview::steppedTime(scrubber->doubleValue(), preview::kPlaybackStep,
                                                      scrubber->minValue(), scrubber->maxValue()));
    }
    scrub();
}

// The common path for a changed scrubber position: stores the time in the clip, marks the project
// changed, loads the picture and, unless the slider is held, seeks Final Cut.
void AppDelegate::scrub()
{
    if (project.clips.empty())
        return;
    project.clips[size_t(current())].seconds = scrubber->doubleValue();
    setDirty(true);
    scrubbing = scrubber->isSliderDown();
    // During a drag no second load starts while one is running. The moves collapse into one flag,
    // and the clip's seconds, stored above, hold the latest position.
    if (scrubbing && frameLoading) {
        pendingScrub = true;
        return;
    }
    pendingScrub = false;
    loadSource();
    // A held slider sends no seeks, which keeps a drag from posting one for each move.
    if (scrubbing)
        return;
    seekFinalCut(project.clips[size_t(current())]);
}

void AppDelegate::stepTime(double delta)
{
    if (!scrubber->isEnabled())
        return;
    scrubber->setDoubleValue(
        preview::steppedTime(scrubber->doubleValue(), delta, scrubber->minValue(), scrubber->maxValue()));
    scrub();
}

void AppDelegate::stepBack() { stepTime(-1); }

void AppDelegate::stepForward() { stepTime(1); }

// Posts the clip's time as a timeline position. Nothing is sent while followingPlayhead is set or
// when the clip has no timeline time for its file time.
void AppDelegate::seekFinalCut(const ClipRecord& clip)
{
    if (followingPlayhead)
        return;
    if (const std::optional<double> seconds = clip.timelineSecondsAtFile(clip.seconds))
        platform::notify::post(FinalCutLink::seekRequested, FinalCutLink::seekText(*seconds));
}

void AppDelegate::updatePlayButton()
{
    const QString text = playing() ? "Pause" : "Play";
    if (!playButton)
        return;
    playButton->setIcon(platform::ui::symbolIcon(playing() ? "pause.fill" : "play.fill", kButtonSymbol));
    playButton->setAccessibleName(text);
    playButton->setToolTip(text);
}

void AppDelegate::toggleLoop()
{
    const bool on = loopButton->isChecked();
    const QColor tint = on ? platform::ui::accentColor() : platform::ui::labelColor();
    // The symbol is drawn as a pixmap in a fixed tint, so it has to be made again when the state
    // changes, at the button's pixel ratio to stay sharp.
    loopButton->setIcon(
        QIcon(platform::ui::symbolPixmap("repeat", kButtonSymbol, tint, loopButton->devicePixelRatioF())));
    loopButton->setToolTip(on ? "Loop Playback: on" : "Loop Playback");
}

bool AppDelegate::flowPanelFocused() const
{
    const QWidget* focus = QApplication::focusWidget();
    return window && focus && flowCanvas->isAncestorOf(focus);
}

// Zooms the flow canvas when the focus is inside it, otherwise the player. The player stops at 8:
// from 7, 7 × 1.25 = 8.75 becomes 8.
void AppDelegate::zoomIn()
{
    if (flowPanelFocused())
        zoomCanvas(*flowCanvas, kCanvasZoomStep);
    else
        player()->setZoom(std::min(player()->zoom() * kPlayerZoomStep, kPlayerZoomMaximum));
}

// Divides by the step zoomIn multiplies by, so one undoes the other except where a limit cut the
// change short.
void AppDelegate::zoomOut()
{
    if (flowPanelFocused())
        zoomCanvas(*flowCanvas, 1 / kCanvasZoomStep);
    else
        player()->setZoom(std::max(player()->zoom() / kPlayerZoomStep, kPlayerZoomMinimum));
}
