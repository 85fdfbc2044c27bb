/*
 * Packs a node's windows into a flat list of numbers and evaluates the combined mask from such a
 * list. The list starts with a window count, followed by blocks of varying length, so matte must
 * walk them in order. Writer and reader share this layout and have to change together.
 */
#include "core/model/WindowSettings.hpp"

#include <algorithm>

namespace {

// Slot 0 is reserved first and counts the kept windows; with none kept the list is just {0}, which
// matte reads as no mask.
template<class Keep> std::vector<double> blocks(const std::vector<PowerWindow>& windows, Keep keep)
{
    std::vector<double> parameters{0.0};
    for (const PowerWindow& window : windows) {
        if (!keep(window))
            continue;
        const std::vector<double> block = window.shaderParameters();
        parameters.insert(parameters.end(), block.begin(), block.end());
        parameters[0] += 1.0;
    }
    return parameters;
}

} // namespace

std::vector<PowerWindow> WindowSettings::active() const
{
    std::vector<PowerWindow> result;
    std::copy_if(windows.begin(), windows.end(), std::back_inserter(result),
                 [](const PowerWindow& w) { return w.enabled; });
    return result;
}

bool WindowSettings::isActive() const
{
    return std::any_of(windows.begin(), windows.end(), [](const PowerWindow& w) { return w.enabled; });
}

std::vector<double> WindowSettings::shaderParameters() const
{
    return blocks(windows, [](const PowerWindow& w) { return w.enabled; });
}

std::vector<double> WindowSettings::highlightParameters() const
{
    return blocks(windows, [](const PowerWindow& w) { return w.enabled && w.highlight; });
}

double WindowSettings::matte(std::span<const double> parameters, double u, double v, double ratio)
{
    // Written as a negated comparison so that a NaN count also gives 1.
    if (parameters.empty() || !(parameters[0] >= 1.0))
        return 1.0;
    const size_t count = size_t(parameters[0]);
    double mask = 0.0;
    size_t at = 1;
    for (size_t i = 0; i < count && at + PowerWindow::blockHeader <= parameters.size(); ++i) {
        const std::span<const double> rest = parameters.subspan(at);
        // Limited before the conversion to size_t, which is undefined for values too large. A NaN
        // or negative count becomes 0 points.
        const double m = std::min(rest[PowerWindow::countPosition], double(rest.size()));
        const size_t length = PowerWindow::blockHeader + 2 * (m > 0.0 ? size_t(m) : 0);
        // A block cut short by the end of the list is passed on with what remains.
        const std::span<const double> block = rest.first(std::min(length, rest.size()));
        // The maximum unites overlapping windows: 0.3 and 0.8 give 0.8.
        mask = std::max(mask, PowerWindow::matte(block, u, v, ratio));
        at += block.size();
    }
    return mask;
}

json::Value json::Coding<WindowSettings>::encode(const WindowSettings& settings)
{
    return ObjectWriter().required("windows", settings.windows).optional("selected", settings.selected).take();
}

WindowSettings json::Coding<WindowSettings>::decode(const Value& value)
{
    const ObjectReader reader(value);
    WindowSettings settings;
    settings.windows = reader.required<std::vector<PowerWindow>>("windows");
    settings.selected = reader.optional<int>("selected");
    return settings;
}
