#pragma once
// The player's Highlight and Invert toggles: which mask they belong to and what they show. Off the
// Shape Mask page they are the selected flow's HSL Mask's, on it the selected shape's.

#include <optional>

#include "core/model/Flow.hpp"
#include "core/model/WindowSettings.hpp"

namespace player_mattes {

struct Toggles {
    bool enabled = false;
    bool highlight = false;
    bool invert = false;
    friend bool operator==(const Toggles&, const Toggles&) = default;
};

// The flow's qualifier, when the flow holds the qualifier tool; null for no selected flow.
Toggles forQualifier(const Flow* selected);
// The selected shape, when one is selected.
Toggles forShape(const WindowSettings& shapes);

// A click on Highlight (or, with `invert`, on Invert) now `on`: the shapes with the selected shape's
// flag changed; none when no shape is selected.
std::optional<WindowSettings> withShapeMatte(WindowSettings shapes, bool invert, bool on);
// The same click on the HSL Mask's flag.
void setQualifierMatte(QualifierSettings& qualifier, bool invert, bool on);

} // namespace player_mattes
