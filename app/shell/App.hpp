#pragma once
// AppDelegate: the application's one controller. It owns the open project, the selection, the
// render queue and every panel and control of the windows for the life of the process, and every
// subsystem of the application reaches its state by name.
//
// Its stored state is grouped by the subsystem that gives it its meaning; each group is a struct in
// that subsystem's folder (app/<folder>/App*State.hpp), so a change adds a field to its own group.
// The member functions are defined in the App*.cpp files of the folder whose part of the
// application specifies them; this header declares them all. Everything here runs on the main
// thread.

#include <QColor>
#include <QObject>
#include <QPointer>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/flow/AppFlowState.hpp"
#include "app/inspector/AppInspectorState.hpp"
#include "app/library/AppLibraryState.hpp"
#include "app/preview/AppPreviewState.hpp"
#include "app/shell/AppShellState.hpp"
#include "app/timeline/AppLinkState.hpp"
#include "app/timeline/FinalCutTimeline.hpp"
#include "app/timeline/FinalCutTimelineDrop.hpp"

class QAction;
class ClipCard;
class TimelineDropView;
class QMenu;
class QTabWidget;

class AppDelegate : public QObject,
                    public app_state::Launch,
                    public app_state::ProjectDocument,
                    public app_state::SourceFrames,
                    public app_state::RenderScheduling,
                    public app_state::Controller,
                    public app_state::MainWindowLayout,
                    public app_state::Stills,
                    public app_state::LutLibrary,
                    public app_state::EventMonitors,
                    public app_state::Scopes,
                    public app_state::ClipStrip,
                    public app_state::FlowPanel,
                    public app_state::ClipGroups,
                    public app_state::Playback,
                    public app_state::CurveControls,
                    public app_state::ColorManagement,
                    public app_state::FlowSelection,
                    public app_state::InspectorFrame,
                    public app_state::PlayerOverlays,
                    public app_state::PlayerViews,
                    public app_state::InspectorSections,
                    public app_state::Welcome,
                    public app_state::FinalCutLinkState,
                    public app_state::About {
public:
    // Class constants: the least and the greatest width of the inspector side panel.
    static constexpr double sidebarMinimum = 258;
    static constexpr double sidebarMaximum = 408;
    // The autosave runs this long after the last change.
    static constexpr double kAutosaveDelay = 1.0;
    // Shown under the logo in the welcome and about windows.
    static constexpr const char* slogan = "Professional color grading for Final Cut Pro.";

    // Gives every stored property its initial value; makes the controls, the panels, the floating
    // scopes panel (not shown) and the render queue, and no other window, observer or timer.
    AppDelegate();
    ~AppDelegate() override;
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // --- Lifecycle and autosave (app/shell/AppLifecycle.cpp) ---
    // Run once the event loop runs: builds the menus and the main window and shows it.
    void applicationDidFinishLaunching();
    // Removes the process-id file, cancels a pending autosave and saves the project.
    void applicationWillTerminate();
    static constexpr bool applicationShouldTerminateAfterLastWindowClosed() { return true; }
    // Window delegate: closing the welcome window while the main window is hidden quits.
    void windowWillClose(QWidget* closing);
    void windowDidEnterFullScreen(QWidget* changed);
    void windowDidExitFullScreen(QWidget* changed);

    bool dirty() const { return m_dirty; }
    // Every assignment of true re-arms the autosave; false only stores.
    void setDirty(bool dirty);
    // Cancels the pending autosave and schedules a new one kAutosaveDelay from now.
    void scheduleAutosave();

    std::optional<Uuid> selectedGroup() const { return m_selectedGroup; }
    // A change of group ends an edit of the group name first, so the typed name goes to the old group.
    void setSelectedGroup(std::optional<Uuid> group);

    // The index of the selected clip in the project's clips; 0 when none matches.
    int current() const;
    // Whether picking a camera gamma also picks its colour space ("MatchColorSpaceToGamma", on
    // unless stored as false).
    bool autoGamutOn() const;
    void setAutoGamutOn(bool on);
    void toggleAutoGamut();
    // The window sheets and alerts attach to: the main window unless only the welcome window shows.
    QWidget* sheetWindow() const;

    // --- Main menu (app/shell/AppMenu.cpp) ---
    void makeMenu();
    // The three playback-quality items, newly made and remembered in playbackQualityMenuItems.
    std::vector<QAction*> playbackQualityItems();
    // Checks the item of the stored "PlaybackQuality" (Full for anything but 1, 2 or 4).
    void updatePlaybackQualityItems();

    // --- Main window content (app/shell/AppMainWindow.cpp) ---
    void makeMainWindow();
    QWidget* makePlayerColumn();
    QWidget* makeTimeBar();
    QWidget* makeMainRow();
    QWidget* makeClipsArea();

    // --- Main window layout and panel visibility (app/shell/AppPanels.cpp) ---
    // A plain container holding the view with the given insets on its two sides.
    static QWidget* previewPane(QWidget* view, double leading, double trailing);
    // Puts the divider between the player and the flow panel at its share.
    void placeDivider();
    // The divider was dragged: its share is kept and stored under "PlayerShare".
    void splitViewDidResizeSubviews();
    void configurePanelToggles();
    // The panels' visibility and the player's share from user defaults.
    void restorePanels();
    void setFlowPanel(bool visible);
    void setInspector(bool visible);
    void setStills(bool visible);
    void setClipsPanel(bool visible);
    void toggleFlowPanel();
    void toggleInspector();
    void toggleStills();
    void toggleClipsPanel();
    // The side panels' width, within sidebarMinimum...sidebarMaximum, for all three.
    void setSidebarWidth(double width);
    struct GradingTabs {
        QWidget* selector;
        QTabWidget* pages;
    };
    GradingTabs makeGradingTabs();
    // The tool selector above the grading row of the pages beside the scope dock.
    QWidget* makeBottomBlock(const GradingTabs& tabs);
    void updateZoomTitle();
    void updateDetachButton();

    // --- Scope views, dock and floating panel (app/preview/AppScopes.cpp) ---
    // The scope area and its controls, with the scope defaults registered and read.
    void makeScopes();
    void updateScopeButton();
    void styleScopeToggles();
    void updateBrightnessValue();
    void rebuildScopeGrid();
    void updateScopeToggles();
    void embedScopes(QWidget* host, int leading, int inset);
    void toggleFloatingScopes();
    void setFloatingScopes(bool floating);
    // The floating panel's frame: the kept one, or 1100 x 760 centred on the screen the first time.
    void restoreScopePanelFrame();
    void keepScopePanelFrame();
    // False refuses the close (the floating panel docks instead).
    bool windowShouldClose(QWidget* closing);
    void scopeShortcut(int tag);
    void changeScope();
    void changeScopeStyle();
    void changeWaveformBrightness();
    void toggleBypass();
    void toggleBefore();
    // Hands each shown scope view its trace and images, and the histogram scope its histogram.
    void installScopes(const preview::RenderResult& result);

    // --- Player overlays, zoom and video window (app/preview/AppPlayerOverlays.cpp) ---
    // The player, made on first use from the picture and the scrubber.
    PreviewTransportView* player();
    void toggleSafeZones();
    // A zoom item's percentage; 0 fits.
    void chooseZoom(double percent);
    void zoomToFit();
    void toggleVideoWindow();
    void reattachVideo();

    // --- Welcome window (app/shell/AppWelcome.cpp) ---
    void showMainWindow();
    // Builds the welcome window and its content once; shown by updateWaitingView.
    void makeWaitingView();
    void loadIntroMedia();
    void layoutIntro();
    void toggleIntro();
    // The answer to a second start or a click on the launcher: always false.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);

    // --- Event monitors (app/shell/AppEventMonitors.cpp) ---
    void installEventMonitors();

    // --- Launch observers (app/shell/AppObservers.cpp) ---
    void observeFinalCutFrames();
    // Activation, the host editor's launch and quit, the playhead, edits and drops of timelines.
    void installObservers();

    // --- Render scheduling (app/preview/AppRender.cpp) ---
    // Every change that can alter the picture ends here: renders the selected clip's source with
    // the current grade on the render queue, one at a time, and installs the result.
    void requestRender();
    // The scheduler over the controller's state, made at the first call.
    preview::RenderScheduler& renderScheduling();
    // Main thread: shows a result that is still current (picture, status, thumbnail).
    void installRender(const preview::RenderResult& result);

    // --- Source frames (app/preview/AppSourceFrames.cpp) ---
    // Reads the selected clip's frame at its time off the main thread and installs it unless a
    // newer load started meanwhile; the link's timeline frame is installed at once when it shows
    // the clip at its time.
    void loadSource();
    // Reads the frame again at the clip's time, keeping the range, the status and the serial.
    void reloadFrame();
    // Sets the preview's picture size from the player's size on screen.
    void updatePreviewSize();
    // Restarts the thumbnail job: graded pictures of the clips with a file that have none yet.
    void loadThumbnails();
    // A transient popover above `view` with the media information of clip `index`; none when the
    // index is outside the clips. Returns the popover.
    QWidget* showClipInfo(int index, QWidget* view);
    // The link's last timeline frame when it shows `clip` at its time.
    std::optional<QImage> finalCutFrame(const ClipRecord& clip) const;

    // --- Clip strip (app/library/AppClipStrip.cpp) ---
    // Rebuilds the strip's cards from the project, dropping picks of clips that are gone.
    void rebuildStrip();
    // The live cards in strip order: card k is clip k's.
    std::vector<ClipCard*> clipCards() const;
    // A group's palette colour as cards and flow headers show it.
    static QColor color(const ClipGroup& group);

    // --- Clip selection (app/library/AppClipSelection.cpp) ---
    // The current clip and the picked ones, in clip order.
    std::vector<int> chosenClips() const;
    // A card's click: Ctrl toggles a pick, Shift picks a range, otherwise the clip is selected.
    void clickClip(int index, Qt::KeyboardModifiers modifiers);
    // The user's choice of a clip: selects it and moves Final Cut's playhead to it.
    void selectClip(int index);
    // Makes the clip current: a grade without flows gets them, and its picture is loaded.
    void select(const Uuid& id);

    // --- Edit funnel and undo (app/flow/AppEditFunnel.cpp) ---
    using GradeBody = std::function<void(Grade&)>;
    // The editing core over the project and the flow state, its hooks set to this controller.
    FlowEditor& flowEditor();
    void editGraph(const GradeBody& body);
    void editTool(const std::string& tool, const GradeBody& body);
    void edit(const GradeBody& body);
    void undo();
    void redo();
    void editGroups(const std::function<void(Project&)>& body);

    // --- Flow selection and operations (app/flow/AppFlowOperations.cpp) ---
    std::vector<Flow> flows();
    std::set<int> selectedFlows();
    Grade selectedSettings();
    // The card's action: the click's Ctrl and Shift from the current event.
    void selectFlow(int tag);
    void newFlow();
    void createFlow(int index);
    bool addLibraryItem(const std::string& item, int index);
    bool autoArrangeFlows() const;
    void setAutoArrangeFlows(bool on);
    void toggleAllFlows();
    void toggleAutoArrangeFlows();
    void updateBypassAllButton();
    void updateArrangeFlowsButton();

    // --- Flow panel (app/flow/AppFlowPanel.cpp) ---
    QWidget* makeFlowArea();
    void refreshFlow(bool rebuildCards);
    void showInspectorTab(int tab);
    double flowRowY() const;
    void placeFlowColumns();
    void updateFlowLinks();
    void dragFlowCard(int index, QPointF offset, bool finished);
    std::optional<int> flowLink(int under) const;
    bool pointerOverFlowCanvas() const;
    void panFlowCanvas(QPointF delta);

    // --- Project store and adopting a timeline (app/timeline/AppProjectAdoption.cpp) ---
    // Adopts a timeline read from Final Cut, carrying grades over from its previous import.
    void useTimeline(const FinalCutTimeline::Timeline& timeline);
    // Installs another project (clip ids made unique) and resets what belonged to the old one,
    // saving the old one first when it has unsaved edits.
    void replaceProject(const Project& replacement, const std::optional<std::filesystem::path>& url);
    // Logs the text as a problem and shows it in an alert on the sheet window.
    void showError(const std::string& message);

    // --- Project drops (app/timeline/AppTimelineDrop.cpp) ---
    // Keeps the document, reads it and adopts its one timeline or lets the user choose.
    void loadTimeline(const FinalCutTimelineDrop& drop);
    // A drop view that hands its drops to loadTimeline while the controller lives.
    TimelineDropView* makeDropView();

    // --- Pushing grades and timelines to Final Cut (app/timeline/AppFinalCutPush.cpp) ---
    void scheduleFinalCutPush();
    void pushTimeline(const FinalCutLink::LinkedTimeline& timeline, const std::string& instance);
    void pushToFinalCut(const Grade& grade, const std::string& instance);
    FinalCutPusher& finalCutPusher();

    // --- Linking plug-in effects and clip frames (app/timeline/AppFinalCutLink.cpp) ---
    void linkFinalCut(const std::string& instance);
    void linkTimeline(const std::string& instance);
    void receiveFinalCutFrame(const std::string& instance);
    void warnIfClipEffectOnAdjustmentLayer(const std::string& instance);
    std::optional<std::string> clipEffectName(const std::string& instance) const;

    // --- Following Final Cut's playhead (app/timeline/AppPlayhead.cpp) ---
    bool finalCutPlayheadMoved(double seconds, const std::string& source);
    void followPlayhead(double seconds);
    void receiveTimelineFrame(const std::string& instance);
    void timelineEditedInFinalCut(const std::optional<std::string>& name);

    // --- Plug-in status and restart notice (app/timeline/AppPluginStatus.cpp) ---
    void refreshPluginVersion();
    void showRestartFinalCutAlert(const std::string& version);

    // --- Link observers and URL handling (app/timeline/AppLinkObservers.cpp) ---
    // The URLs and files the application is opened with, in the order given.
    void application(const std::vector<std::string>& urls);

    // --- Welcome window and window front (app/timeline/AppWindowFront.cpp) ---
    void updateWaitingView();
    void bringAppWindowFront();

    // --- Testing hooks (app/shell/AppTestingHooks.cpp) ---
    // Writes a PNG picture of the main window's content; failures are ignored.
    void capture(const std::string& path);
    // Prints the controls that lack a tool tip, or both a name and a title, to standard output.
    void auditControls();

    // --- About, help and uninstall (app/shell/AppAbout.cpp) ---
    void openHelp();
    void openWebsite();
    // Shows the About window, made the first time.
    void showAbout();
    // The About window's links: opens the URL the link carries.
    static void openAboutLink(const QObject* sender);
    // Confirms, then runs the uninstall script as the user and as administrator.
    void uninstallMirandel();

    // --- Diagnostics report (app/shell/AppDiagnosticsReport.cpp) ---
    // The "Send Diagnostics…" dialog; the report is packaged and sent off the main thread.
    void sendDiagnostics();
    // A report that could not be sent goes by mail (or is shown in its folder); a package that
    // could not be made (no zip) is an alert with its error.
    void mailDiagnostics(const std::optional<std::filesystem::path>& zip, const std::string& error,
                         const std::string& note);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ClipCard* makeClipCard(int index);
    // Every card's selected and picked flags from the project and the picks.
    void updateCardSelection();
    // The link's selection of a clip: the project's selection, kept from posting a seek back.
    void selectFollowedClip(std::size_t index);
    void frontAndActivate();
    void installLinkObserver(const char* name, std::function<void(const std::string& object)> handler);
    void watchWindow(QWidget* watched);
    void armTestingHooks();
    void observeHostEditor();
};
