#pragma once
// The player's Highlight and Invert toggles: which mask they belong to and what they show. Off the
// Shape Mask page they are the selected flow's HSL Mask's, on it the selected shape's.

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

} // namespace player_mattes
