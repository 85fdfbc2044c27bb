#pragma once
// The main window's layout decisions as plain functions: the limits and the kept share of the
// player's divider, the width of the side panels and when their drag handle shows.

namespace panels {

// The player pane is never narrower than this, and the flow panel keeps this much.
inline constexpr double playerMinimum = 240;
inline constexpr double flowMinimum = 310;
// The grab area of the thin divider reaches this far on either side of it.
inline constexpr double dividerGrab = 5;
inline constexpr double defaultShare = 0.6;
inline constexpr double shareLow = 0.2;
inline constexpr double shareHigh = 0.9;
// The side panels' width bounds.
inline constexpr double sidebarMinimum = 258;
inline constexpr double sidebarMaximum = 408;

// A proposed divider position held within the limits of a split `width` wide.
double constrainDivider(double proposed, double width);
// The share stored under "PlayerShare" when it can be used, else the default.
double restoredShare(double stored);
// Where the divider goes for a share: rounded, halves away from zero.
int dividerPosition(double width, double share);
// The width of the side panels from the stored "InspectorWidth" (0 when missing).
double sidebarWidth(double stored);
// The drag handle shows while at least one side panel does.
bool handleHidden(bool inspectorHidden, bool stillsHidden, bool groupsHidden);

} // namespace panels
