#include "app/inspector/PlayerMattes.hpp"

#include "app/controls/WindowOverlayGeometry.hpp"

namespace player_mattes {

Toggles forQualifier(const Flow* selected)
{
    if (!selected || !selected->holds(Flow::qualifier))
        return {};
    const QualifierSettings q = selected->settings.qualifier.value_or(QualifierSettings());
    return {true, q.highlight, q.invert};
}

Toggles forShape(const WindowSettings& shapes)
{
    if (!window_overlay::selectionValid(shapes))
        return {};
    const PowerWindow& shape = shapes.windows[std::size_t(*shapes.selected)];
    return {true, shape.highlight, shape.invert};
}

} // namespace player_mattes
