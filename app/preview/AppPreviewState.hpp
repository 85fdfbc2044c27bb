#pragma once
// The controller's state that the preview owns: render scheduling, the source picture and the
// thumbnails, the scopes area, the player's overlays and playback.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/controls/MatteToggle.hpp"
#include "app/controls/SharedUI.hpp"
#include "app/controls/StackView.hpp"
#include "app/controls/ValueSlider.hpp"
#include "app/preview/PlayerImageView.hpp"
#include "app/preview/PreviewTransportView.hpp"
#include "app/preview/ReaderPlayback.hpp"
#include "app/preview/RenderScheduler.hpp"
#include "app/preview/ScopeTrace.hpp"
#include "app/preview/VideoScopeView.hpp"
#include "core/model/Uuid.hpp"
#include "platform/dispatch/Task.hpp"
#include "platform/dispatch/Timer.hpp"
#include "platform/ui/Colors.hpp"
#include "platform/ui/Kept.hpp"

namespace app_state {

using platform::ui::Kept;

// One render at a time on the render queue, at most one pending (the flags of RenderFlags).
struct RenderScheduling : preview::RenderFlags {
    // Made at the first request; the host (the controller's side of the scheduler) outlives it.
    std::unique_ptr<preview::RenderScheduler::Host> renderHost;
    std::unique_ptr<preview::RenderScheduler> renderScheduler;
    // The float picture of `source`, made again when the source changes (its cache key); the
    // renderer caches its scaled samples by this object.
    preview::SourcePicture sourcePicture;
    qint64 sourcePictureKey = 0;
    // The last installed result: its traces and images for the scope views, its curve histograms
    // for the curve editors' backdrops and the histogram scope.
    std::optional<preview::RenderResult> installedRender;
};

// The player's views.
struct PlayerViews {
    // The player's picture; the player fits it into its viewport.
    Kept<PlayerImageView> imageView{new PlayerImageView};
};

// The selected clip's picture and the clip thumbnails.
struct SourceFrames {
    std::optional<QImage> source;
    std::optional<Uuid> sourceID;
    // Raised by every picture load; older results are dropped.
    int sourceSerial = 0;
    Kept<QLabel> timeLabel{label("Test Chart", 11)};
    std::map<Uuid, QPixmap> thumbnails;
    platform::dispatch::TaskHandle thumbnailTask;
};

// The scopes area, docked or floating.
struct Scopes {
    Kept<QComboBox> scopeMenu{new QComboBox};
    Kept<QWidget> scopeDock{new QWidget};
    // The floating scopes panel: a utility window, made at construction and not shown.
    std::unique_ptr<QWidget> scopePanel = makeScopePanel();
    QPointer<StackView> scopesContent;
    QPointer<StackView> scopeGrid;
    QPointer<QPushButton> scopesButton;
    bool scopesAreFloating = false;
    // The floating panel's frame is kept under its name once it has floated.
    bool scopePanelFrameKept = false;
    Kept<QPushButton> colorTraceToggle{new QPushButton("RGB")};
    Kept<QPushButton> tenBitToggle{new QPushButton("10-bit")};
    Kept<QPushButton> vectorZoomToggle{new QPushButton("2×")};
    Kept<ValueSlider> waveformBrightness{new ValueSlider(1, 0.4, 4)};
    Kept<QLabel> waveformBrightnessLabel{label("Brightness", 11)};
    Kept<QLabel> waveformBrightnessValue{label("100", 13, platform::ui::labelColor())};
    Kept<QLabel> scopeTitle{caption("Waveform")};
    std::vector<QPointer<QPushButton>> scopeIcons;
    // The active scope modes in their order, and their style.
    std::vector<preview::VideoScope> activeScopeModes{preview::VideoScope::waveform};
    preview::ScopeStyle scopeStyle;
    // The player's "Show Original" switch.
    Kept<QPushButton> bypass{toggleButton()};
    Kept<QCheckBox> before{new QCheckBox("Before (with CST)")};
    // One view per scope, at the scope's raw value.
    std::array<Kept<VideoScopeView>, 4> scopeViews{Kept<VideoScopeView>{scopeView(preview::VideoScope::waveform)},
                                                   Kept<VideoScopeView>{scopeView(preview::VideoScope::parade)},
                                                   Kept<VideoScopeView>{scopeView(preview::VideoScope::vectorscope)},
                                                   Kept<VideoScopeView>{scopeView(preview::VideoScope::histogram)}};

    static constexpr int kScopePanelWidth = 720;
    static constexpr int kScopePanelHeight = 540;
    static constexpr int kScopePanelMinimumWidth = 560;
    static constexpr int kScopePanelMinimumHeight = 420;
    static QPushButton* toggleButton()
    {
        auto* button = new QPushButton;
        button->setCheckable(true);
        return button;
    }
    static VideoScopeView* scopeView(preview::VideoScope mode)
    {
        auto* view = new VideoScopeView;
        view->setMode(mode);
        return view;
    }
    static std::unique_ptr<QWidget> makeScopePanel()
    {
        auto panel = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        panel->setWindowTitle("Scopes · Quorin Pro");
        panel->setMinimumSize(kScopePanelMinimumWidth, kScopePanelMinimumHeight);
        panel->resize(kScopePanelWidth, kScopePanelHeight);
        return panel;
    }
};

// The player's overlays and the detached video window.
struct PlayerOverlays {
    // Made on first use, from the picture and the scrubber.
    QPointer<PreviewTransportView> playerView;
    Kept<MatteToggle> playerHighlight{new MatteToggle(false)};
    Kept<MatteToggle> playerInvert{new MatteToggle(true)};
    Kept<QPushButton> safeZoneButton{new QPushButton};
    Kept<QPushButton> legendButton{new QPushButton};
    Kept<QPushButton> zoomMenu{pullDownButton()};
    Kept<QPushButton> detachButton{new QPushButton};
    std::unique_ptr<QWidget> videoWindow;
    Kept<QPushButton> wipeButton{new QPushButton};
};

// Playback, scrubbing and the playback quality.
struct Playback {
    Kept<ValueSlider> scrubber{new ValueSlider(0, 0, 1)};
    // Stepping playback's 0.1 s timer.
    std::unique_ptr<platform::dispatch::RepeatingTimer> playback;
    // The reader playback running, and its sound.
    std::shared_ptr<preview::ReaderPlayback> playbackTask;
    std::shared_ptr<preview::AudioPlayer> audioPlayer;
    // The frames reader playback decodes into, kept from one run to the next while it loops.
    platform::media::FramePool playbackFrames;
    // The clock reader playback paces its frames by.
    std::function<double()> mediaClock = platform::dispatch::monotonicSeconds;
    // Frames shown and skipped by the latest reader playback.
    preview::ReaderPlayback::Counts playbackCounts;
    QPointer<QPushButton> playButton;
    Kept<QPushButton> loopButton{checkable(new QPushButton)};
    bool frameLoading = false;
    bool pendingScrub = false;
    bool scrubbing = false;
    // Every playback-quality menu item made so far; their check marks follow the quality.
    std::vector<QPointer<QAction>> playbackQualityMenuItems;

    static QPushButton* checkable(QPushButton* button)
    {
        button->setCheckable(true);
        return button;
    }
};

} // namespace app_state
