#pragma once
// The application's look: the Fusion style with a dark palette, for a grading room where the
// interface must not brighten the picture around it.

class QApplication;
class QPalette;

namespace platform::ui {

QPalette darkPalette();
// Sets the Fusion style, the dark palette and the interface font on the application; the views made
// before keep the palettes they copied then, so it comes before the first view. Applying it again
// changes nothing.
void applyDarkLook(QApplication& application);

} // namespace platform::ui
