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
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/flow/AppFlowState.hpp"
#include "app/inspector/AppInspectorState.hpp"
#include "app/library/AppLibraryState.hpp"
#include "app/library/LutLibrary.hpp"
#include "app/preview/AppPreviewState.hpp"
#include "app/shell/AppShellState.hpp"
#include "app/timeline/AppLinkState.hpp"
#include "app/timeline/FinalCutTimeline.hpp"
#include "app/timeline/FinalCutTimelineDrop.hpp"
// app/inspector
#include "app/inspector/ControlRow.hpp"
#include "app/inspector/PanelValues.hpp"
#include "core/engine/Prepared.hpp"

class QAction;
class QLabel;
class QComboBox;
class QDialog;
class QIcon;
class QLineEdit;
class ClipCard;
class TimelineDropView;
class QMenu;
class QTabWidget;
class QCheckBox;
class QComboBox;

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
                    public app_state::GradingPalettes,
                    public app_state::ShapeMaskControls,
                    public app_state::QualifierPalette,
                    public app_state::Welcome,
                    public app_state::FinalCutLinkState,
                    public app_state::About {
public:
    // Class constants: the least and the greatest width of the inspector side panel.
    static constexpr double sidebarMinimum = 258;
    static constexpr double sidebarMaximum = 408;
    // The autosave runs this long after the last change, yet no later than kAutosaveLongestWait
    // after the first change it has not written, so that edits without a pause are saved too.
    static constexpr double kAutosaveDelay = 1.0;
    static constexpr double kAutosaveLongestWait = 3.0;
    // A save that could not be written is tried again this long after.
    static constexpr double kAutosaveRetryDelay = 5.0;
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
    // Asked before the main window closes, which quits: saves the project now and, when that
    // fails, says so and lets the user stay (false) or quit without the unsaved edits (true).
    bool applicationShouldTerminate();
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
    // Cancels the pending autosave and schedules a new one kAutosaveDelay from now (sooner once the
    // longest wait is near).
    void scheduleAutosave();
    // The autosave's work: saves the project; clean once written, else still changed and tried again.
    void autosaveProject();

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
    // Each waveform and parade view renders again when its panel's pixel size changes.
    void watchTracePanels();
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
    // The legend button and the false-colour legend from the current clip's flows; every render
    // request runs it.
    void updateZoneLegend();
    void toggleZoneLegend();
    // Highlight (tag 0) or Invert (tag 1) was clicked: the selected shape's flag on the Shape Mask
    // page, else the selected flow's HSL Mask's.
    void togglePlayerMatte(QAbstractButton* sender);
    // The Shape Mask page is in front.
    bool maskWindowShown() const;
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

    // --- Playback, scrubbing, playback quality and zoom (app/preview/AppPlayback.cpp) ---
    // Reader or stepping playback is running.
    bool playing() const;
    // The stored playback quality: 1, 2 or 4 (1 for anything else). Setting stores it as given
    // and updates the check marks.
    int playbackDivisor() const;
    void setPlaybackDivisor(int divisor);
    void togglePlay();
    void playPreview();
    void stopPlayback();
    // Plays [from, to] of the file for the clip with that id; `done` runs on the main thread when
    // the range ended or the file was handed to stepping playback, never after stopPlayback.
    void play(const std::filesystem::path& file, const Uuid& clip, double from, double to,
              std::function<void(preview::ReaderPlayback::Outcome)> done);
    // The stepping timer's tick.
    void advancePreview();
    // The scrubber's action: the clip's time, its frame and Final Cut's playhead.
    void scrub();
    void stepTime(double delta);
    void stepBack();
    void stepForward();
    // Asks Final Cut to move its playhead to the clip's time, unless it is being followed.
    void seekFinalCut(const ClipRecord& clip);
    void updatePlayButton();
    void toggleLoop();
    void choosePlaybackQuality(const QAction* sender);
    // The flow canvas when it has the focus, the player otherwise.
    void zoomIn();
    void zoomOut();
    bool flowPanelFocused() const;

    // --- Clip strip (app/library/AppClipStrip.cpp) ---
    // Rebuilds the strip from the project, dropping picks of clips that are gone. The strip makes
    // the cards it shows through makeClipCard, the others when they are scrolled to.
    void rebuildStrip();
    // The card of `clip` shows its thumbnail as now kept, without a rebuild of the strip.
    void updateCardThumbnail(const Uuid& clip);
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

    // --- Stills, the stills and LUTs side panel and the wipe (app/library/AppStills.cpp) ---
    // The side panel: header, still name field, Stills/LUTs tabs and their hinted panels.
    QWidget* makeStillsPanel();
    // A dark rounded panel holding the view with the hint line under it.
    static QWidget* hintedPanel(QWidget* view, QLabel* hint, double inset);
    // 1 shows the LUTs tab, anything else the Stills tab; stored under "StillsTab".
    void showStillsTab(int tab);
    // The still of the grid's selection among the open stills; none without one.
    std::optional<Still> selectedStill() const;
    void grabStill();
    void applyStill(const Still& still);
    void applySelectedStill();
    void deleteSelectedStill();
    void renameSelectedStill();
    void renameStillFromLabel();
    std::unique_ptr<QMenu> stillMenu(const Still& still);
    void reloadStills(const std::optional<Uuid>& select);
    void updateStillButtons();
    // Opens the installed project's stills when its timeline is not the one open.
    void openProjectStills();
    void toggleWipe();
    void updateWipe();

    // --- LUT library tab (app/library/AppLutLibrary.cpp) ---
    // The .cube files of the LUT library folder, sorted as the tab lists them.
    static std::vector<lut_library::Entry> lutLibrary();
    void reloadLUTs();
    // Shows the entry's LUT on the selected flow of a copy of the clip's grade; none ends it.
    void previewLUT(const std::optional<lut_library::Entry>& entry);
    void updateLUTsInUse();
    void importLUTs();
    // Installs the chosen files and folders' LUTs, rebuilds the list and reports in the status line.
    void importLUTFiles(const std::vector<std::filesystem::path>& chosen);
    void revealLUTs();
    // --- Clip menus and group actions (app/library/AppClipMenus.cpp) ---
    // A 12-point rounded square of the colour.
    static QIcon swatch(const QColor& colour);
    // Add to / move to each group, New Group…, Remove from Group, for the clips; the caller owns it.
    QMenu* groupMenu(const std::vector<int>& clips);
    // Puts the clips into the group in one group edit; nothing for a group that is gone.
    void addClips(const std::vector<int>& clips, const Uuid& group);
    // The "New Clip Group" sheet for the clip; none for an index outside the clips.
    QDialog* newGroup(int clip);
    struct GroupFields {
        QWidget* view;
        QLineEdit* name;
        QComboBox* color;
    };
    static GroupFields groupFields(const QString& name, int colour);
    static QComboBox* colorPopup(int colour);
    // A card's context menu, filled anew each time it opens.
    QMenu* clipMenu(int index, QWidget* parent);
    void fillClipMenu(QMenu& menu, int index);
    // Removes the clips' own flows in one group edit; group flows stay.
    void deleteAllFlows(const std::vector<int>& clips);
    // Pre-clip, clip-only and post-clip items for a flow of the selected clip in a group.
    std::vector<QAction*> groupPartItems(int flow);
    // The card's group button: the group menu for an ungrouped clip, else its chosen clips leave.
    void pressCardGroupButton(int index, QWidget* view);
    void showGroupMenu(const std::vector<int>& clips, QWidget* view);

    // --- Groups side panel (app/library/AppGroupsPanel.cpp) ---
    // Header with + and trash, the name field with its colour button, the hinted list of groups.
    QWidget* makeGroupsPanel();
    // Rebuilds the rows and brings the name field, colour and trash buttons up to date.
    void reloadGroupsPanel();
    // Shows or hides the panel, stored under "GroupsHidden"; showing reloads it.
    void setGroupsPanel(bool visible);
    void toggleGroupsPanel();
    // Shows the panel opened on the current clip's group.
    void showGroups();
    // The + button: the group menu of the chosen clips, the "New Clip Group" sheet or a hint.
    void addClipsToGroup(QWidget* button);
    void renameSelectedGroup();
    // The palette items for the selected group; none without one. The caller owns it.
    QMenu* groupColorMenu();
    void pickGroupColor(QWidget* button);
    void deleteSelectedGroup();
    // A member row's button: its object name is the clip's id.
    void removeClipFromPanel(const QObject* sender);
    // The group of the current clip; none when the clip has none or its group is gone.
    std::optional<ClipGroup> currentGroup() const;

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
    // A flow card's context menu, filled anew each time it opens.
    void fillFlowCardMenu(QMenu& menu, int flow);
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
    void replaceProject(Project replacement, const std::optional<std::filesystem::path>& url);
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

    // --- Grading-tab palettes and the white-balance eyedroppers (app/inspector/AppGradingTabs.cpp) ---
    // The page of tool segment `segment`, in the order Primaries, Custom Curves, Hue Curves, HSL
    // Mask, Advanced White Balance, Shape Mask; a plain view for a page not built here.
    QWidget* makeGradingPage(int segment);
    // The view spans its container while the scopes are docked and half of it while they float.
    void halfWidthWhenScopesFloat(QWidget* view, QWidget* container);
    // A page holding `view` alone, under that rule.
    QWidget* halfWidthPage(QWidget* view);
    // Docking or floating the scopes: every palette row takes its width again.
    void applyPaletteWidths();
    QWidget* makeCurveControls();
    QWidget* makeHueCurveControls();
    QWidget* makeAdvancedBalance();
    // The tool selector's segment shown; none without a selector.
    std::optional<int> gradingSegment() const;
    // The selector's segment, the page and its title show `segment`; nothing else changes.
    void showGradingPage(int segment);
    // The tool selector picked segment `segment`.
    void changeGradingTab(int segment);
    void syncHueCurve();
    // Hue Curves is the page in front.
    bool hueCurvesShown() const;

    // --- Eyedropper coordination (app/inspector/AppEyedroppers.cpp) ---
    // At most one white-balance eyedropper on: the primaries one when on and neither basic nor
    // advanced. Leaves the player's picking flag to the callers.
    void setWhitePicker(bool on, bool basic, bool advanced);
    // The primaries or the advanced eyedropper was pressed (after it flipped its state).
    void toggleWhitePicker(bool advanced);
    // The hue-curve eyedropper was pressed (after it flipped its state).
    void toggleHuePicker();
    bool whitePicking() const;
    // The player shows the eyedropper cursor while any eyedropper is on.
    void updatePlayerPicking();

    // --- Custom curve controls (app/inspector/AppCurveControls.cpp) ---
    CurveChannel curveChannel() const;
    void setCurve(const ToneCurve& curve);
    void syncCurve();
    void toggleCurveLink();
    void changeCurveIntensity();
    void resetCurve();
    void resetAllCurves();

    // --- Hue-curve controls (app/inspector/AppHueCurveControls.cpp) ---
    HueCurveKind selectedHueKind() const;
    void setHueCurve(const HueCurve& curve);
    void syncHueFields();
    void changeHueMode();
    void changeHueInput();
    void changeHueValue();
    void addHueSwatch(int tag);
    void resetHueCurve();
    void resetAllHueCurves();
    // The hue-curve eyedropper's pick: a point where the source colour meets the hue curves.
    void pickHue(const RGB& source);

    // --- Wheels, white balance and player picks (app/inspector/AppWheels.cpp) ---
    QWidget* makeWheels();
    // The selected flow's primaries and earlier wheels into the primaries panel.
    void syncWheels();
    // The selected flow's advanced balance into its panel.
    void syncAdvancedBalance();
    void pressBasicWhitePicker();
    // A click on the player picture at `location` (its own coordinates): the eyedropper that is on picks.
    void pickFromPlayer(QPointF location);
    // Stores the pick of the white-balance eyedropper that is on for the mean source colour.
    void balanceWhite(const RGB& picked);
    // --- Shape Mask page and the shape editor over the player (app/inspector/AppShapeMask.cpp) ---
    // The Shape Mask page: the mask panel, its edits stored into the selected flow.
    QWidget* makeMaskWindow();
    // The panel follows the selected flow's shapes, then the overlay follows the panel.
    void syncMaskWindow();
    // The overlay shows the panel's shapes, and only on the Shape Mask page with a shape selected.
    void syncWindowOverlay();
    // The grade's shapes become `settings`, none when it holds no shape (through editTool).
    void storeShapes(const WindowSettings& settings);
    // --- Inspector rows and tool groups (app/inspector/AppInspectorRows.cpp) ---
    // An action of an inspector control; the sender is the control, its row is its tag.
    using ControlAction = void (AppDelegate::*)(QWidget* sender);
    struct ToolSliderRow {
        QWidget* row;
        ResettableSlider* slider;
        ScrubField* field;
    };
    ToolSliderRow toolSlider(const QString& name, inspector::ValueRange range, double step, int decimals,
                             const QString& tip, int tag, ControlAction action,
                             std::function<void(ResettableSlider*)> reset);
    QCheckBox* toolCheckbox(const QString& title, const QString& tip, int tag, ControlAction action);
    QComboBox* toolPopup(const std::vector<QString>& items, const QString& tip, int tag, ControlAction action);
    StackView* groupedBody(const std::string& section, const std::vector<QWidget*>& rows,
                           const std::vector<inspector::GroupSpec>& groups);
    QPushButton* groupTitle(const QString& title, const std::string& key);
    void updateGroup(const std::string& key);
    void toggleGroup(QPushButton* sender);
    static QWidget* sectionHeader(const char* symbol, const QString& title);
    // A slider row's double-click: the slider goes to `neutral` and the row's handler stores it.
    std::function<void(ResettableSlider*)> rowReset(double neutral, ControlAction action);
    // A section's reset: one edit of the tool's settings, while the controller lives.
    std::function<void()> toolReset(const char* tool, std::function<void(Grade&)> body);
    static QWidget* darkPanel(QWidget* content);

    // --- Collapsible tool sections (app/inspector/AppSections.cpp) ---
    StackView* collapsibleSection(const char* icon, const QString& title, QWidget* body,
                                  const std::vector<std::string>& tools, std::function<void(Grade&)> clear,
                                  std::function<void()> reset = {});
    void styleSectionArrow(QPushButton* arrow, const std::optional<QString>& title);
    void toggleSection(QPushButton* sender);
    void resetSection(QPushButton* sender);
    void removeSection(QPushButton* sender);
    // One edit of the selected flow through editGraph; nothing happens without a selected flow.
    void editSelectedFlow(const std::function<void(Flow&)>& change);

    // --- Inspector frame (app/inspector/AppSidebar.cpp) ---
    QWidget* makeSidebar();
    // A field label of the transform groups: 12 points, white 0.62.
    static QLabel* fieldCaption(const QString& text);
    void openLibraryItem(const std::string& payload);
    // The sections of the Settings stack the selected flow has tools for, each with the line above
    // it when a shown section stands above.
    void showSections();

    // --- Colour space transform controls (app/inspector/AppCSTControls.cpp) ---
    void changeControls(QWidget* sender);
    void editCST(const std::function<void(ColorSpaceTransform&)>& body);
    void swapCST();

    // --- Control sync hub (app/inspector/AppSyncControls.cpp) ---
    // Pushes the selected clip's and flow's state into every control.
    void syncControls();
    // The selected flow's transform when it is a transform node; none otherwise.
    std::optional<ColorSpaceTransform> selectedCST();
    // An edit of a panel that reports its whole value is taken only while `stored`, what the
    // selected flow holds now, is `shown`, what the panel was last shown of it
    // (app/inspector/PanelValues.hpp); otherwise every control is shown the flow again and the edit
    // is refused.
    template<class T> bool buildsOnTheFlow(const T& shown, const T& stored)
    {
        if (shown == stored)
            return true;
        syncControls();
        return false;
    }
    // The edit marks of the grading-tool selector from the selected flow.
    void syncToolMarks();
    // The section syncs syncControls runs after the transform controls, in this order.
    struct ControlSync {
        const char* name;
        void (AppDelegate::*sync)();
    };
    static const std::vector<ControlSync>& controlSyncs();
    // The grading-tab pages: segments 0-2 edit these stages; 3 is the HSL mask, 4 and 5 the
    // advanced white balance and the shape mask.
    static constexpr int advancedBalancePage = 4;
    static constexpr int maskWindowPage = 5;
    bool qualifierShown() const;
    bool advancedBalanceShown() const;

    // --- Basic Adjustments (app/inspector/AppBasicSection.cpp) ---
    StackView* makeBasicSection();
    void changeBasic(QWidget* sender);
    void syncBasic();

    // --- Sharpen (app/inspector/AppSharpenSection.cpp) ---
    StackView* makeSharpenSection();
    void changeSharpen(QWidget* sender);
    void syncSharpen();

    // --- Noise Reduction (app/inspector/AppNoiseSection.cpp) ---
    StackView* makeNoiseSection();
    void changeNoiseValue(QWidget* sender);
    void changeNoiseRadius(QWidget* sender);
    void editNoise(const std::function<void(NoiseSettings&)>& body);
    void syncNoise();

    // --- Refine Matte (app/inspector/AppMatteSection.cpp) ---
    StackView* makeMatteSection();
    void changeMatteValue(QWidget* sender);
    void syncMatte();

    // --- Monitoring sections (app/inspector/AppMonitorSections.cpp, AppMonitorHandlers.cpp,
    //     AppMonitorSync.cpp) ---
    StackView* makeMidGraySection();
    StackView* makeSkinSection();
    StackView* makeFalseColorSection();
    void changeMonitorValue(QWidget* sender);
    void toggleMonitorOption(QWidget* sender);
    void changeMonitorPopup(QWidget* sender);
    void editFalseColor(const std::function<void(FalseColorSettings&)>& body);
    // The colour space of the signal as it reaches the selected flow.
    ColorEngine::Prepared::SignalSpace selectedSignalSpace();
    void syncMonitors();
    void syncFalseColor(const ColorEngine::Prepared::SignalSpace& space);

    // --- Custom LUT section (app/inspector/AppLUTSection.cpp) ---
    StackView* makeLUTSection();
    // Refills the chooser's menu from Final Cut's LUT folders; it runs each time the menu opens.
    void rebuildLUTMenu();
    // Installs a .cube file into the LUT library and puts it on the selected flow.
    void useLUT(const std::filesystem::path& file);
    void loadLUT();
    void changeLUTIntensity(QWidget* sender);
    void changeLUTInterpolation(QWidget* sender);
    void syncLUT();
    // Final Cut's LUT folders, "Custom LUTs" and "Camera LUTs", are inside this one.
    static std::filesystem::path finalCutLUTFolder();

    // --- HSL Mask page (app/inspector/AppQualifierPalette.cpp) ---
    // The page, built once by the grading tabs.
    QWidget* makeQualifierPalette();
    // The selected flow's qualifier into the page, and into the player's Highlight and Invert.
    void syncQualifier();
    // Pick or Add is on.
    bool qualifierPicking() const;

    // --- HSL qualifier controls and eyedroppers (app/inspector/AppQualifierControls.cpp) ---
    // Every qualifier edit: the selected flow's qualifier (a neutral one when unset) through the
    // body, under the tool "Qualifier"; a flow is made first when none is selected.
    void editQualifier(const std::function<void(QualifierSettings&)>& body);
    // A numeric field of tag `tag` ended with `text`.
    void changeQualifierValue(int tag, const QString& text);
    // An option toggle of tag `tag` is now `on`.
    void toggleQualifierOption(int tag, bool on);
    void setQualifierRange(int strip, const qualifier_range::Values& values);
    void resetQualifierRange(int strip);
    void resetQualifier();
    // Pick or Add was pressed (after it flipped its state); without a sender only the two
    // eyedroppers' tint and the player's cursor are refreshed.
    void toggleQualifierPicker(QPushButton* sender);
    // The source colours sampled around a click while Pick or Add is on.
    void pickQualifierColor(const std::vector<RGB>& colours);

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
