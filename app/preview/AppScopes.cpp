// The scope area: its controls and the defaults they read, the scopes shown, the style switches
// and the trace brightness, docking and floating, and the mutually exclusive bypass and before.

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>

#include "app/shell/App.hpp"
#include "platform/defaults/Defaults.hpp"
#include "platform/dispatch/MainQueue.hpp"
#include "platform/ui/Colors.hpp"
#include "platform/ui/Fonts.hpp"
#include "platform/ui/Symbols.hpp"

namespace {

using preview::VideoScope;

// Menu index of "All Three Scopes", added after the entries for the single scopes. changeScope
// compares against it only when scopeFromRaw finds no mode for the index, so it must stay one past
// the last single scope.
constexpr int kAllThree = 4;
constexpr double kIconSymbol = 13;
constexpr int kIconWidth = 28;
constexpr int kIconHeight = 22;
constexpr int kMenuWidth = 150;
constexpr int kSliderWidth = 100;
constexpr int kValueWidth = 28;
constexpr int kHeaderHeight = 26;
constexpr int kBrightnessHeight = 22;
constexpr int kToggleColumnWidth = 34;
constexpr int kDockLeading = 6;
constexpr int kFloatingInset = 12;
constexpr double kStyleTitleSize = 10;
constexpr int kFirstFloatWidth = 1100;
constexpr int kFirstFloatHeight = 760;
constexpr const char* kScopePanelFrame = "MirandelScopes";

platform::Defaults& defaults() { return platform::Defaults::standard(); }

struct ScopeIcon {
    const char* symbol;
};
// Indexed by the raw VideoScope value: makeScopes takes the title from VideoScope(tag) and the
// symbol from this position, so a reordered entry would put a symbol under the wrong name.
constexpr std::array<ScopeIcon, 4> kScopeIcons{
    {{"waveform.path.ecg"}, {"chart.bar.xaxis"}, {"scope"}, {"chart.bar.fill"}}};

QColor tertiaryLabelColor() { return platform::ui::calibratedWhite(1, 0.25); }

// Callers pass the stored state here. setChecked does not emit clicked, so restoring a switch
// never runs changeScopeStyle and writes nothing back to the defaults.
void styleSwitch(QPushButton* button, const QString& tip, bool on)
{
    button->setCheckable(true);
    button->setChecked(on);
    button->setFlat(true);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
}

// Buttons draw their text with ButtonText and labels with WindowText; setting both lets one helper
// serve the toggles and the percentage label.
void setTextColor(QWidget* view, const QColor& color)
{
    QPalette palette = view->palette();
    palette.setColor(QPalette::ButtonText, color);
    palette.setColor(QPalette::WindowText, color);
    view->setPalette(palette);
}

bool shows(const std::vector<VideoScope>& modes, VideoScope mode)
{
    return std::find(modes.begin(), modes.end(), mode) != modes.end();
}

} // namespace

// Builds the controls, then the layout around them, and docks the result last. The order matters:
// rebuildScopeGrid returns without effect until scopeGrid exists, and embedScopes does the same
// until scopesContent and the host's layout exist.
void AppDelegate::makeScopes()
{
    // changeScope reads the menu index as a raw scope value, so these entries have to be added in
    // raw order.
    for (VideoScope mode : preview::allScopes)
        scopeMenu->addItem(QString::fromStdString(preview::title(mode)));
    scopeMenu->addItem("All Three Scopes");
    scopeMenu->setAccessibleName("Scope Mode");
    scopeMenu->setToolTip("Scope: Waveform, Parade, Vectorscope, Histogram, or the first three together");
    // activated fires when the user picks an entry, not on setCurrentIndex, which is why
    // scopeShortcut calls changeScope itself.
    connect(scopeMenu.get(), &QComboBox::activated, this, [this](int) { changeScope(); });
    scopeMenu->setFixedWidth(kMenuWidth);

    // The value_or fallbacks below repeat these values; change both together.
    defaults().registerDefaults({{"WaveformBrightness", 1.0},
                                 {"ScopeColoredWaveform", false},
                                 {"ScopeTenBit", false},
                                 {"ScopeVectorZoom", false}});
    waveformBrightness->setDoubleValue(defaults().doubleValue("WaveformBrightness").value_or(1.0));
    waveformBrightness->setAccessibleName("Waveform Brightness");
    waveformBrightness->setToolTip("Waveform and Parade Trace Brightness");
    waveformBrightness->action = [this] { changeWaveformBrightness(); };
    waveformBrightness->setFixedWidth(kSliderWidth);
    waveformBrightnessValue->setFont(platform::ui::monospacedDigitFont(11));
    setTextColor(waveformBrightnessValue, platform::ui::secondaryLabelColor());
    waveformBrightnessValue->setFixedWidth(kValueWidth);
    waveformBrightnessValue->setToolTip("Trace brightness in percent (100 = normal)");

    scopesButton = new QPushButton;
    scopesButton->setFlat(true);
    connect(scopesButton.data(), &QPushButton::clicked, this, [this] { toggleFloatingScopes(); });
    updateScopeButton();

    // Each icon carries its tag by value into the click handler, where it serves as the menu index
    // of the same scope.
    for (int tag = 0; tag < int(kScopeIcons.size()); ++tag) {
        auto* icon = new QPushButton;
        const QString title = QString::fromStdString(preview::title(VideoScope(tag)));
        icon->setIcon(platform::ui::symbolIcon(kScopeIcons[std::size_t(tag)].symbol, kIconSymbol));
        icon->setAccessibleName(title);
        icon->setToolTip(title);
        icon->setFlat(true);
        icon->setFixedSize(kIconWidth, kIconHeight);
        connect(icon, &QPushButton::clicked, this, [this, tag] { scopeShortcut(tag); });
        scopeIcons.emplace_back(icon);
    }

    // The values are positional: colored waveform, 10-bit, vector zoom, the same order
    // changeScopeStyle uses.
    scopeStyle = {defaults().boolValue("ScopeColoredWaveform").value_or(false),
                  defaults().boolValue("ScopeTenBit").value_or(false),
                  defaults().boolValue("ScopeVectorZoom").value_or(false)};
    styleSwitch(colorTraceToggle, "Waveform in RGB color (off: white luma)", scopeStyle.coloredWaveform);
    styleSwitch(tenBitToggle, "Scale in 10-bit code values (off: percent)", scopeStyle.tenBit);
    styleSwitch(vectorZoomToggle, "Vectorscope zoom 2×", scopeStyle.vectorZoom);
    for (QPushButton* toggle : {colorTraceToggle.get(), tenBitToggle.get(), vectorZoomToggle.get()})
        connect(toggle, &QPushButton::clicked, this, [this] { changeScopeStyle(); });
    for (const auto& view : scopeViews)
        view->setStyle(scopeStyle);
    watchTracePanels();
    styleScopeToggles();

    StackView* header = stack({scopeTitle}, false, 8);
    header->addFlexibleSpace();
    header->addView(scopeMenu);
    header->addView(scopesButton);
    header->setFixedHeight(kHeaderHeight);

    scopeGrid = stack({}, true, 6);
    // With an alignment set, a box layout shrinks to its size hint; clearing it lets the scopes
    // fill the whole grid.
    scopeGrid->boxLayout()->setAlignment(Qt::Alignment());
    std::vector<QWidget*> column(scopeIcons.begin(), scopeIcons.end());
    column.insert(column.end(), {colorTraceToggle.get(), tenBitToggle.get(), vectorZoomToggle.get()});
    StackView* toggles = stack(column, true, 6);
    toggles->boxLayout()->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    toggles->addFlexibleSpace();
    toggles->setFixedWidth(kToggleColumnWidth);

    auto* body = new QWidget;
    auto* bodyRow = new QHBoxLayout(body);
    bodyRow->setContentsMargins(0, 0, 0, 0);
    bodyRow->setSpacing(8);
    bodyRow->addWidget(scopeGrid, 1);
    bodyRow->addWidget(toggles);

    StackView* brightness = stack({}, false, 8);
    brightness->addFlexibleSpace();
    for (QWidget* view :
         {static_cast<QWidget*>(waveformBrightnessLabel.get()), static_cast<QWidget*>(waveformBrightness.get()),
          static_cast<QWidget*>(waveformBrightnessValue.get())})
        brightness->addView(view);
    brightness->setFixedHeight(kBrightnessHeight);

    // There is a single content widget, and embedScopes moves it between the dock and the floating
    // panel, so the controls keep their state on the way.
    scopesContent = new StackView;
    scopesContent->setVertical(true);
    scopesContent->setSpacing(9);
    auto* content = scopesContent->boxLayout();
    content->addWidget(header);
    content->addWidget(body, 1);
    content->addWidget(brightness);
    updateBrightnessValue();

    // The panel is shown and hidden many times, so a close must not destroy it.
    scopePanel->setAttribute(Qt::WA_DeleteOnClose, false);
    watchWindow(scopePanel.get());
    // Both hosts need a layout before the first embedScopes call, which skips a host without one.
    new QVBoxLayout(scopePanel.get());
    new QVBoxLayout(scopeDock.get());
    rebuildScopeGrid();
    updateScopeToggles();
    embedScopes(scopeDock, kDockLeading, 0);
}

void AppDelegate::watchTracePanels()
{
    // The GPU draws the waveform and parade traces at their panels' pixel sizes: a panel laid out
    // anew renders them again at its size, once the layout pass that resized it is over.
    QPointer<AppDelegate> weak(this);
    for (const auto& view : scopeViews)
        view->onPanelPixelSizeChange = [weak, mode = view->mode()] {
            platform::dispatch::mainAsync([weak, mode] {
                // Checked when the queued block runs, not when the size changed: by then the
                // delegate may be gone or the scope no longer shown, and neither case should ask
                // for a render.
                if (weak && shows(weak->activeScopeModes, mode))
                    weak->requestRender();
            });
        };
}

// The icon and text name what a click will do, not the present state: floating scopes offer "Dock
// Scopes".
void AppDelegate::updateScopeButton()
{
    if (!scopesButton)
        return;
    const QString text = scopesAreFloating ? "Dock Scopes" : "Float Scopes";
    scopesButton->setIcon(platform::ui::symbolIcon(
        scopesAreFloating ? "arrow.down.right.and.arrow.up.left" : "arrow.up.left.and.arrow.down.right", kIconSymbol));
    scopesButton->setToolTip(text);
    scopesButton->setAccessibleName(text);
}

// Brings the toggles' weight and color, the scope icons and the title in line with the checked
// states and activeScopeModes. Call it after either has changed.
void AppDelegate::styleScopeToggles()
{
    for (QPushButton* toggle : {colorTraceToggle.get(), tenBitToggle.get(), vectorZoomToggle.get()}) {
        QFont font = platform::ui::systemFont(kStyleTitleSize);
        font.setWeight(toggle->isChecked() ? QFont::DemiBold : QFont::Normal);
        toggle->setFont(font);
        setTextColor(toggle, toggle->isChecked() ? platform::ui::labelColor() : tertiaryLabelColor());
    }
    // An icon is lit only when its scope is shown alone. With all three shown no icon is lit and
    // the title reads "Scopes".
    const bool single = activeScopeModes.size() == 1;
    for (const QPointer<QPushButton>& icon : scopeIcons) {
        if (!icon)
            continue;
        // The tag is the element's distance from the start of the vector, so the loop variable has
        // to stay a reference; the address of a copy would give a meaningless index.
        const int tag = int(&icon - scopeIcons.data());
        const bool lit = single && int(activeScopeModes.front()) == tag;
        const QColor tint = lit ? platform::ui::labelColor() : tertiaryLabelColor();
        icon->setIcon(QIcon(platform::ui::symbolPixmap(kScopeIcons[std::size_t(tag)].symbol, kIconSymbol, tint,
                                                       icon->devicePixelRatioF())));
    }
    scopeTitle->setText(single ? QString::fromStdString(preview::title(activeScopeModes.front())) : "Scopes");
}

// The slider holds a factor and the label shows whole percent: 0.5 reads "50".
void AppDelegate::updateBrightnessValue()
{
    waveformBrightnessValue->setText(QString::number(waveformBrightness->doubleValue() * 100, 'f', 0));
}

// Empties the grid and fills it again from activeScopeModes. A single scope takes all the space;
// of three, the first goes on top and the other two share a row below. The scope views are reused,
// so they are detached and never deleted here.
void AppDelegate::rebuildScopeGrid()
{
    if (!scopeGrid)
        return;
    QLayout* layout = scopeGrid->boxLayout();
    // takeAt hands over the layout item but leaves its widget a child of the grid, so the widget
    // is hidden and detached separately and the item deleted by hand.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* row = item->widget()) {
            row->hide();
            if (dynamic_cast<VideoScopeView*>(row) == nullptr) {
                // A row of two: its views go back to no parent before it goes.
                for (VideoScopeView* view : row->findChildren<VideoScopeView*>(Qt::FindDirectChildrenOnly))
                    view->setParent(nullptr);
                row->deleteLater();
            } else {
                row->setParent(nullptr);
            }
        }
        delete item;
    }
    std::vector<VideoScopeView*> shown;
    // scopeViews is indexed by the raw scope value, like the icons.
    for (VideoScope mode : activeScopeModes)
        shown.push_back(scopeViews[std::size_t(mode)]);
    if (shown.empty())
        return;
    scopeGrid->boxLayout()->addWidget(shown.front(), 1);
    // The view was hidden when it was taken out of the grid, so it has to be shown again
    // explicitly.
    shown.front()->show();
    if (shown.size() == 3) {
        auto* row = new QWidget;
        auto* pair = new QHBoxLayout(row);
        pair->setContentsMargins(0, 0, 0, 0);
        pair->setSpacing(6);
        for (VideoScopeView* view : {shown[1], shown[2]}) {
            pair->addWidget(view, 1);
            view->show();
        }
        scopeGrid->boxLayout()->addWidget(row, 1);
    }
}

// Shows only the toggles that affect a visible scope: the histogram alone has none, the parade
// alone has the 10-bit switch, and all three scopes together bring up all the toggles.
void AppDelegate::updateScopeToggles()
{
    colorTraceToggle->setVisible(shows(activeScopeModes, VideoScope::waveform));
    tenBitToggle->setVisible(shows(activeScopeModes, VideoScope::waveform) ||
                             shows(activeScopeModes, VideoScope::parade));
    vectorZoomToggle->setVisible(shows(activeScopeModes, VideoScope::vectorscope));
}

// Adding the content to the new host's layout reparents it and thereby takes it out of the old
// host, so no removal step is needed. Docked it gets margins of 6 on the left and 0 elsewhere;
// floating it gets 12 all round.
void AppDelegate::embedScopes(QWidget* host, int leading, int inset)
{
    if (!scopesContent || host->layout() == nullptr)
        return;
    host->layout()->setContentsMargins(leading, inset, inset, inset);
    host->layout()->addWidget(scopesContent);
    scopesContent->show();
}

void AppDelegate::toggleFloatingScopes() { setFloatingScopes(!scopesAreFloating); }

// Does nothing when the state already matches, so callers can ask for docking without checking
// first.
void AppDelegate::setFloatingScopes(bool floating)
{
    if (floating == scopesAreFloating)
        return;
    scopesAreFloating = floating;
    applyPaletteWidths();
    if (floating) {
        embedScopes(scopePanel.get(), kFloatingInset, kFloatingInset);
        scopeDock->hide();
        // Needed only for the first float. Docking merely hides the panel, which then keeps its
        // own geometry for the next time.
        if (!scopePanelFrameKept)
            restoreScopePanelFrame();
        scopePanel->show();
        scopePanel->raise();
        scopePanel->activateWindow();
    } else {
        keepScopePanelFrame();
        scopePanel->hide();
        scopeDock->show();
        embedScopes(scopeDock, kDockLeading, 0);
    }
    updateScopeButton();
}

void AppDelegate::restoreScopePanelFrame()
{
    const auto saved = defaults().dataValue(kScopePanelFrame);
    // Without a saved frame, or with one Qt rejects, the panel starts at 1100 by 760 in the middle
    // of the primary screen. On an available area of 1920 by 1080 at the origin its corner lands
    // at (410, 160).
    if (!saved ||
        !scopePanel->restoreGeometry(
            QByteArray(reinterpret_cast<const char*>(saved->data()), qsizetype(saved->size())))) {
        scopePanel->resize(kFirstFloatWidth, kFirstFloatHeight);
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame(QPoint(), scopePanel->size());
            frame.moveCenter(screen->availableGeometry().center());
            scopePanel->move(frame.topLeft());
        }
    }
    scopePanelFrameKept = true;
}

// Until a frame has been restored or chosen, the panel's geometry means nothing, and storing it
// would overwrite the saved one.
void AppDelegate::keepScopePanelFrame()
{
    if (!scopePanelFrameKept)
        return;
    const QByteArray frame = scopePanel->saveGeometry();
    defaults().set(kScopePanelFrame, platform::Defaults::Data(frame.begin(), frame.end()));
}

// The result says whether the close may go on. Only the scope panel refuses, since it is put away
// rather than closed.
bool AppDelegate::windowShouldClose(QWidget* closing)
{
    if (videoWindow && closing == videoWindow.get()) {
        reattachVideo();
        return true;
    }
    if (closing == scopePanel.get()) {
        // Closing the floating panel docks the scopes; docking puts the panel away.
        setFloatingScopes(false);
        // setFloatingScopes returns early when the scopes are already docked, so the panel is
        // hidden here in any case.
        scopePanel->hide();
        return false;
    }
    if (window && closing == window.get()) {
        if (videoWindow) {
            videoWindow->close();
            // Closing may already have brought the video back through the first branch, which is
            // why videoWindow is tested again.
            if (videoWindow)
                reattachVideo();
        }
        scopePanel->hide();
    }
    return true;
}

void AppDelegate::scopeShortcut(int tag)
{
    scopeMenu->setCurrentIndex(tag);
    changeScope();
}

void AppDelegate::changeScope()
{
    const int index = scopeMenu->currentIndex();
    // An index that is neither a scope nor the last entry, such as -1 for no selection, leaves the
    // shown scopes as they were.
    if (const auto mode = preview::scopeFromRaw(index))
        activeScopeModes = {*mode};
    else if (index == kAllThree)
        activeScopeModes = {VideoScope::waveform, VideoScope::parade, VideoScope::vectorscope};
    // The brightness applies to waveform and parade traces, so its row is hidden when neither is
    // shown.
    const bool traces = shows(activeScopeModes, VideoScope::waveform) || shows(activeScopeModes, VideoScope::parade);
    for (QWidget* view :
         {static_cast<QWidget*>(waveformBrightness.get()), static_cast<QWidget*>(waveformBrightnessLabel.get()),
          static_cast<QWidget*>(waveformBrightnessValue.get())})
        view->setVisible(traces);
    updateScopeToggles();
    styleScopeToggles();
    rebuildScopeGrid();
    // Clears what the views held from an earlier render, so no old trace shows until the requested
    // one arrives.
    for (VideoScope mode : activeScopeModes)
        scopeViews[std::size_t(mode)]->show(std::nullopt, {});
    requestRender();
}

void AppDelegate::changeScopeStyle()
{
    const preview::ScopeStyle style{colorTraceToggle->isChecked(), tenBitToggle->isChecked(),
                                    vectorZoomToggle->isChecked()};
    defaults().set("ScopeColoredWaveform", style.coloredWaveform);
    defaults().set("ScopeTenBit", style.tenBit);
    defaults().set("ScopeVectorZoom", style.vectorZoom);
    // Kept before scopeStyle is overwritten, to tell below whether the change needs a new render.
    const preview::ScopeStyle previous = scopeStyle;
    scopeStyle = style;
    // Hidden views get the style too, so a scope chosen later already has it.
    for (const auto& view : scopeViews)
        view->setStyle(style);
    styleScopeToggles();
    // The 10-bit scale changes the drawing only.
    if (style.coloredWaveform != previous.coloredWaveform || style.vectorZoom != previous.vectorZoom)
        requestRender();
}

void AppDelegate::changeWaveformBrightness()
{
    defaults().set("WaveformBrightness", waveformBrightness->doubleValue());
    updateBrightnessValue();
    requestRender();
}

// Turning one switch on clears the other, here and in toggleBefore. Turning one off leaves the
// other alone, so both can be off.
void AppDelegate::toggleBypass()
{
    if (bypass->isChecked())
        before->setChecked(false);
    requestRender();
}

void AppDelegate::toggleBefore()
{
    if (before->isChecked())
        bypass->setChecked(false);
    requestRender();
}

// Clearing comes first, so that it cannot wipe the traces and histogram set after it.
void AppDelegate::installScopes(const preview::RenderResult& result)
{
    // The ungraded picture has no traces: its scopes show no signal.
    if (result.bypass)
        for (const VideoScope mode : result.scopes)
            scopeViews[std::size_t(mode)]->show(std::nullopt, {});
    for (const auto& [trace, bitmaps] : result.traces) {
        std::vector<QImage> images;
        // Bitmaps that give no image are dropped, so a view can receive fewer images than the
        // trace had bitmaps.
        for (const preview::Bitmap& bitmap : bitmaps)
            if (QImage image = VideoScopeView::toImage(bitmap); !image.isNull())
                images.push_back(std::move(image));
        scopeViews[std::size_t(trace.mode)]->show(trace, std::move(images));
    }
    scopeViews[std::size_t(VideoScope::histogram)]->setHistogram(result.histogramPicture);
}
