/*
 * Computes the mask panel's edits and the values its fields show. Each edit takes the settings by
 * value, changes that copy and returns it, so the caller's settings stay as they were until it
 * stores the result. The selected index can be absent or out of range, so what reads or writes the
 * selected shape checks selectionValid() first.
 */
#include "app/controls/MaskWindowEditing.hpp"

#include <algorithm>

#include "platform/ui/NumberText.hpp"

namespace mask_window {
namespace {

// Gives a pointer into the shape, so that one mapping serves both reading and writing. The cases
// follow the order of kTransforms and must change along with it.
double* transformField(PowerWindow& w, int tag)
{
    switch (tag) {
    case 0: return &w.size;
    case 1: return &w.aspect;
    case 2: return &w.pan;
    case 3: return &w.tilt;
    case 4: return &w.rotate;
    default: return &w.opacity;
    }
}

double typed(std::string_view text, double lower, double upper)
{
    // Text that is no number counts as 0 before the clamp. For Scale, "abc" gives 0 and "2000"
    // gives 1000.
    return std::clamp(platform::ui::parseNumber(text).value_or(0.0), lower, upper);
}

// Dereferences the selection unchecked: call it only after selectionValid() has returned true.
PowerWindow& selectedShape(WindowSettings& s) { return s.windows[size_t(*s.selected)]; }

bool inList(const WindowSettings& s, int index) { return index >= 0 && size_t(index) < s.windows.size(); }

} // namespace

KindSymbols symbols(WindowKind kind)
{
    switch (kind) {
    case WindowKind::linear: return {"plus.rectangle", "rectangle"};
    case WindowKind::circle: return {"plus.circle", "circle"};
    case WindowKind::gradient: return {"square.bottomhalf.filled", "square.bottomhalf.filled"};
    case WindowKind::curve: return {"pencil.tip.crop.circle.badge.plus", "scribble"};
    case WindowKind::polygon: return {"pentagon", "pentagon"};
    }
    return {"plus.rectangle", "rectangle"};
}

bool selectionValid(const WindowSettings& s) { return s.selected && inList(s, *s.selected); }

std::string name(int index, const std::vector<PowerWindow>& windows)
{
    if (index < 0 || size_t(index) >= windows.size())
        return {};
    const WindowKind kind = windows[size_t(index)].kind;
    // Counts up to and including the shape itself, so numbers start at 1. In a list of rectangle,
    // circle, rectangle, index 2 is the second rectangle.
    const auto number = std::count_if(windows.begin(), windows.begin() + index + 1,
                                      [kind](const PowerWindow& w) { return w.kind == kind; });
    return std::string(windowKind::title(kind)) + " " + std::to_string(number);
}

WindowSettings added(WindowSettings s, WindowKind kind)
{
    s.windows.emplace_back(kind);
    s.selected = int(s.windows.size()) - 1;
    return s;
}

std::optional<WindowSettings> selected(WindowSettings s, int index)
{
    if (s.selected && *s.selected == index)
        return std::nullopt;
    s.selected = index;
    return s;
}

std::optional<WindowSettings> removed(WindowSettings s, int index)
{
    if (!inList(s, index))
        return std::nullopt;
    s.windows.erase(s.windows.begin() + index);
    // Keeps the index on the same shape. With four shapes and 2 selected, removing 0 gives 1,
    // while removing 2 leaves 2, now the former shape 3. If the selected shape was the last, the
    // minimum steps back to the new last one.
    if (s.selected) {
        if (s.windows.empty())
            s.selected.reset();
        else if (index < *s.selected)
            s.selected = *s.selected - 1;
        else
            s.selected = std::min(*s.selected, int(s.windows.size()) - 1);
    }
    return s;
}

std::optional<WindowSettings> toggled(WindowSettings s, int index, Toggle which)
{
    if (!inList(s, index))
        return std::nullopt;
    PowerWindow& w = s.windows[size_t(index)];
    // A reference into the copied shape, so the flip below lands in the returned settings.
    bool& flag = which == Toggle::highlight ? w.highlight : which == Toggle::invert ? w.invert : w.enabled;
    flag = !flag;
    return s;
}

std::optional<WindowSettings> withTransform(WindowSettings s, int tag, std::string_view text)
{
    if (!selectionValid(s))
        return std::nullopt;
    const Transform& row = kTransforms[size_t(std::clamp(tag, 0, int(kTransforms.size()) - 1))];
    *transformField(selectedShape(s), tag) = typed(text, row.lower, row.upper);
    return s;
}

std::optional<WindowSettings> withFeather(WindowSettings s, int side, std::string_view text)
{
    if (!selectionValid(s) || side < 0 || size_t(side) >= kSides.size())
        return std::nullopt;
    std::vector<double>& soft = selectedShape(s).soft;
    // A damaged shape short of feathers gets the missing sides at 0.
    if (soft.size() <= size_t(side))
        soft.resize(size_t(side) + 1, 0.0);
    soft[size_t(side)] = typed(text, 0, kFeatherUpper);
    return s;
}

std::optional<WindowSettings> reset(WindowSettings s)
{
    if (!selectionValid(s))
        return std::nullopt;
    PowerWindow& w = selectedShape(s);
    // Built with the same kind, so the values are those of a new shape of that kind. They are
    // copied one by one to leave the highlight, invert and enabled flags alone.
    const PowerWindow fresh(w.kind);
    w.size = fresh.size;
    w.aspect = fresh.aspect;
    w.pan = fresh.pan;
    w.tilt = fresh.tilt;
    w.rotate = fresh.rotate;
    w.opacity = fresh.opacity;
    w.soft = fresh.soft;
    return s;
}

double transformValue(const WindowSettings& s, int tag)
{
    if (!selectionValid(s))
        return kTransforms[size_t(std::clamp(tag, 0, int(kTransforms.size()) - 1))].defaultValue;
    // A copy, because transformField() needs a shape it may write to and the settings are const
    // here.
    PowerWindow w = s.windows[size_t(*s.selected)];
    return *transformField(w, tag);
}

std::optional<double> featherValue(const WindowSettings& s, int side)
{
    // Without a valid selection the feathers of a default shape are shown.
    const std::vector<double> soft = selectionValid(s) ? s.windows[size_t(*s.selected)].soft : PowerWindow().soft;
    if (side < 0 || size_t(side) >= soft.size())
        return std::nullopt;
    return soft[size_t(side)];
}

bool featherEnabled(const WindowSettings& s, int side)
{
    if (!selectionValid(s))
        return false;
    return side == 0 || s.windows[size_t(*s.selected)].kind == WindowKind::linear;
}

const char* sideLabel(const WindowSettings& s, int side)
{
    // No selection counts as a rectangle here, so an empty panel shows the four side names.
    const bool rectangle = !selectionValid(s) || s.windows[size_t(*s.selected)].kind == WindowKind::linear;
    if (side == 0 && !rectangle)
        return "Feather";
    return kSides[size_t(std::clamp(side, 0, 3))];
}

} // namespace mask_window
