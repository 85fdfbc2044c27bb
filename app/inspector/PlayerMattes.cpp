/*
 * Reads and writes the highlight and invert flags of a flow's qualifier or of the selected shape,
 * giving both the same Toggles form. An empty Toggles means disabled with both flags off.
 */
#include "app/inspector/PlayerMattes.hpp"

#include "app/controls/WindowOverlayGeometry.hpp"

namespace player_mattes {

Toggles forQualifier(const Flow* selected)
{
    if (!selected || !selected->holds(Flow::qualifier))
        return {};
    // A flow can hold the tool before any settings are stored; the toggles are then enabled and
    // show the defaults.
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

std::optional<WindowSettings> withShapeMatte(WindowSettings shapes, bool invert, bool on)
{
    // This check must precede the lookup below, which dereferences the optional selection and
    // indexes with it.
    if (!window_overlay::selectionValid(shapes))
        return std::nullopt;
    PowerWindow& shape = shapes.windows[std::size_t(*shapes.selected)];
    (invert ? shape.invert : shape.highlight) = on;
    return shapes;
}

void setQualifierMatte(QualifierSettings& qualifier, bool invert, bool on)
{
    (invert ? qualifier.invert : qualifier.highlight) = on;
}

} // namespace player_mattes
