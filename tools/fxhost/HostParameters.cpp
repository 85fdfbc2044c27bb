/*
 * Holds the effect's parameters and enforces the rules for adding, reading and changing them. The
 * typed add, get and set methods of the interfaces are thin fronts for add(), get() and set(),
 * which take the mutex, find the parameter by id and check it; misfit() is the shared test of
 * whether a value suits a parameter. The effect's changes also need the change policy's consent,
 * while the host's own assign() does not. Times passed by the effect are ignored, so a parameter
 * has one value for the whole timeline.
 */
#include "tools/fxhost/HostParameters.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace fxhost {

using platform::fxplug::FxParameterKind;
using platform::fxplug::FxTime;

const char* kindName(FxParameterKind kind)
{
    switch (kind) {
    case FxParameterKind::floatSlider: return "float";
    case FxParameterKind::toggle: return "toggle";
    case FxParameterKind::popup: return "popup";
    case FxParameterKind::pushButton: return "push button";
    case FxParameterKind::point: return "point";
    case FxParameterKind::string: return "string";
    case FxParameterKind::custom: return "custom";
    }
    // Reached only by a value outside the enumeration.
    return "?";
}

// Gives the reason a value cannot be stored, or an empty string when it fits. Callers test for
// empty, so a new rule must return some text.
std::string misfit(const Parameter& p, const ParameterValue& value)
{
    // The default's type fixes the type of later values. A push button holds no value, so even an
    // empty one is turned away. String and custom parameters both hold text and cannot be told
    // apart here.
    if (value.index() != p.defaultValue.index() || p.kind == FxParameterKind::pushButton)
        return std::string("the parameter is a ") + kindName(p.kind);
    if (const double* v = std::get_if<double>(&value)) {
        // Tested before the range because comparisons with NaN are false and would let it through.
        if (!std::isfinite(*v))
            return "the value is not a finite number";
        // Both ends are allowed. The slider's own range is not consulted, so a value beyond the
        // slider but within these limits fits.
        if (*v < p.minimum || *v > p.maximum)
            return "the value lies outside " + std::to_string(p.minimum) + "..." + std::to_string(p.maximum);
    }
    // A popup's value is an index: three entries allow 0, 1 and 2. The sign is tested before the
    // cast, which would turn a negative number into a huge one. An empty menu accepts no value.
    if (const int32_t* v = std::get_if<int32_t>(&value); v && (*v < 0 || size_t(*v) >= p.menuEntries.size()))
        return "the menu has no entry " + std::to_string(*v);
    if (const Point* v = std::get_if<Point>(&value); v && !(std::isfinite(v->x) && std::isfinite(v->y)))
        return "the point is not finite";
    return {};
}

HostParameters::HostParameters(ChangePolicy mayChange) : m_mayChange(std::move(mayChange)) { }

void HostParameters::setCreationOpen(bool open)
{
    const std::lock_guard lock(m_mutex);
    m_creationOpen = open;
}

// Makes later attempts to add this id fail, as a host might refuse one. A parameter already added
// stays.
void HostParameters::refuseCreation(uint32_t parameterID)
{
    const std::lock_guard lock(m_mutex);
    m_refused.insert(parameterID);
}

std::vector<Parameter> HostParameters::parameters() const
{
    const std::lock_guard lock(m_mutex);
    // Returned as a copy, so the caller can go through it without the lock while values change.
    return m_parameters;
}

std::optional<Parameter> HostParameters::parameter(uint32_t parameterID) const
{
    const std::lock_guard lock(m_mutex);
    const Parameter* p = locked(parameterID);
    return p ? std::optional(*p) : std::nullopt;
}

std::optional<Parameter> HostParameters::find(std::string_view idOrName) const
{
    // The text counts as an id only if all of it is a number: "12" is looked up by id, "12a" and
    // "-1" by name. A number too large for 32 bits is also taken as a name.
    uint32_t id = 0;
    const auto [end, error] = std::from_chars(idOrName.data(), idOrName.data() + idOrName.size(), id);
    const bool isNumber = error == std::errc() && end == idOrName.data() + idOrName.size();
    const std::lock_guard lock(m_mutex);
    // In order of creation, so the first of several parameters sharing a name is found. A
    // parameter whose name is a valid id number can be reached only by its id.
    for (const Parameter& p : m_parameters)
        if ((isNumber && p.id == id) || (!isNumber && p.name == idOrName))
            return p;
    return std::nullopt;
}

// The host's way to store a value: it does not ask the change policy, and unlike set() it says why
// it refused.
bool HostParameters::assign(uint32_t parameterID, const ParameterValue& value, std::string& error)
{
    const std::lock_guard lock(m_mutex);
    Parameter* p = locked(parameterID);
    if (!p) {
        error = "the effect has no parameter " + std::to_string(parameterID);
        return false;
    }
    // On success this leaves the caller's error text empty.
    error = misfit(*p, value);
    if (!error.empty())
        return false;
    p->value = value;
    return true;
}

// The caller must already hold the mutex and must drop the pointer before releasing it, since
// adding a parameter can move the whole list in memory.
Parameter* HostParameters::locked(uint32_t parameterID)
{
    const auto it =
        std::find_if(m_parameters.begin(), m_parameters.end(), [&](const Parameter& p) { return p.id == parameterID; });
    return it == m_parameters.end() ? nullptr : &*it;
}

const Parameter* HostParameters::locked(uint32_t parameterID) const
{
    // The cast only lets both versions share one search, which changes nothing.
    return const_cast<HostParameters*>(this)->locked(parameterID);
}

// Where parameters of every kind are stored. Ids are unique: a second parameter with a used id is
// refused and the first one stays.
bool HostParameters::add(Parameter parameter)
{
    const std::lock_guard lock(m_mutex);
    if (!m_creationOpen || m_refused.count(parameter.id) || locked(parameter.id))
        return false;
    parameter.value = parameter.defaultValue;
    // The default must pass the same test as later values: a slider from 0 to 1 with default 2 is
    // refused, and so is a popup whose default lies beyond its menu. Push buttons skip the test
    // because misfit() rejects them for any value.
    if (parameter.kind != FxParameterKind::pushButton && !misfit(parameter, parameter.defaultValue).empty())
        return false;
    m_parameters.push_back(std::move(parameter));
    return true;
}

bool HostParameters::addFloatSliderWithName(std::string_view name, uint32_t parameterID, double defaultValue,
                                            double parameterMin, double parameterMax, double sliderMin,
                                            double sliderMax, double delta, uint32_t flags)
{
    // The last braces leave the current value empty; add() fills it from the default.
    Parameter p{parameterID, std::string(name), FxParameterKind::floatSlider, flags, defaultValue, {}};
    p.minimum = parameterMin, p.maximum = parameterMax, p.sliderMinimum = sliderMin, p.sliderMaximum = sliderMax;
    p.delta = delta;
    // A minimum above the maximum is refused before add() is reached, as is a NaN limit, for which
    // the comparison is false.
    return parameterMin <= parameterMax && add(std::move(p));
}

bool HostParameters::addToggleButtonWithName(std::string_view name, uint32_t parameterID, bool defaultValue,
                                             uint32_t flags)
{
    return add({parameterID, std::string(name), FxParameterKind::toggle, flags, defaultValue, {}});
}

bool HostParameters::addPopupMenuWithName(std::string_view name, uint32_t parameterID, int32_t defaultValue,
                                          const std::vector<std::string>& menuEntries, uint32_t flags)
{
    Parameter p{parameterID, std::string(name), FxParameterKind::popup, flags, defaultValue, {}};
    p.menuEntries = menuEntries;
    return add(std::move(p));
}

bool HostParameters::addPushButtonWithName(std::string_view name, uint32_t parameterID, std::string_view selector,
                                           uint32_t flags)
{
    // The empty alternative stands for no value. The selector set below is what
    // EffectInstance::press() sends to the effect.
    Parameter p{parameterID, std::string(name), FxParameterKind::pushButton, flags, std::monostate{}, {}};
    p.selector = selector;
    return add(std::move(p));
}

bool HostParameters::addPointParameterWithName(std::string_view name, uint32_t parameterID, double defaultX,
                                               double defaultY, uint32_t flags)
{
    return add({parameterID, std::string(name), FxParameterKind::point, flags, Point{defaultX, defaultY}, {}});
}

bool HostParameters::addStringParameterWithName(std::string_view name, uint32_t parameterID,
                                                std::string_view defaultValue, uint32_t flags)
{
    return add({parameterID, std::string(name), FxParameterKind::string, flags, std::string(defaultValue), {}});
}

bool HostParameters::addCustomParameterWithName(std::string_view name, uint32_t parameterID,
                                                std::string_view defaultValue, uint32_t flags)
{
    // Stored as text just like a string parameter; only the kind keeps the two apart.
    return add({parameterID, std::string(name), FxParameterKind::custom, flags, std::string(defaultValue), {}});
}

// Leaves out untouched when the id is unknown or of another kind. The kind must be the one whose
// stored type is T, or std::get throws; the typed getters below keep to such pairs.
template<class T> bool HostParameters::get(T& out, uint32_t parameterID, FxParameterKind kind) const
{
    const std::lock_guard lock(m_mutex);
    const Parameter* p = locked(parameterID);
    if (!p || p->kind != kind)
        return false;
    out = std::get<T>(p->value);
    return true;
}

bool HostParameters::getFloatValue(double& value, uint32_t parameterID, const FxTime&) const
{
    return get(value, parameterID, FxParameterKind::floatSlider);
}

bool HostParameters::getBoolValue(bool& value, uint32_t parameterID, const FxTime&) const
{
    return get(value, parameterID, FxParameterKind::toggle);
}

bool HostParameters::getIntValue(int32_t& value, uint32_t parameterID, const FxTime&) const
{
    return get(value, parameterID, FxParameterKind::popup);
}

bool HostParameters::getXValue(double& x, double& y, uint32_t parameterID, const FxTime&) const
{
    // Read into a local point first, so x and y keep their values on failure.
    Point point;
    if (!get(point, parameterID, FxParameterKind::point))
        return false;
    x = point.x, y = point.y;
    return true;
}

bool HostParameters::getStringParameterValue(std::string& value, uint32_t parameterID) const
{
    return get(value, parameterID, FxParameterKind::string);
}

bool HostParameters::getCustomParameterValue(std::string& value, uint32_t parameterID, const FxTime&) const
{
    return get(value, parameterID, FxParameterKind::custom);
}

// Works for a parameter of any kind, push buttons included.
bool HostParameters::getParameterFlags(uint32_t& flags, uint32_t parameterID) const
{
    const std::lock_guard lock(m_mutex);
    const Parameter* p = locked(parameterID);
    if (!p)
        return false;
    flags = p->flags;
    return true;
}

bool HostParameters::set(uint32_t parameterID, FxParameterKind kind, ParameterValue value)
{
    // The policy is asked before the mutex is taken, so it runs without this lock held.
    if (!m_mayChange())
        return false;
    const std::lock_guard lock(m_mutex);
    Parameter* p = locked(parameterID);
    // The kind is compared as well as the value, because misfit() alone would let text meant for a
    // string parameter into a custom one. A refused value leaves the old one in place.
    if (!p || p->kind != kind || !misfit(*p, value).empty())
        return false;
    p->value = std::move(value);
    return true;
}

bool HostParameters::setFloatValue(double value, uint32_t parameterID, const FxTime&)
{
    return set(parameterID, FxParameterKind::floatSlider, value);
}

bool HostParameters::setBoolValue(bool value, uint32_t parameterID, const FxTime&)
{
    return set(parameterID, FxParameterKind::toggle, value);
}

bool HostParameters::setIntValue(int32_t value, uint32_t parameterID, const FxTime&)
{
    return set(parameterID, FxParameterKind::popup, value);
}

bool HostParameters::setXValue(double x, double y, uint32_t parameterID, const FxTime&)
{
    return set(parameterID, FxParameterKind::point, Point{x, y});
}

bool HostParameters::setStringParameterValue(std::string_view value, uint32_t parameterID)
{
    return set(parameterID, FxParameterKind::string, std::string(value));
}

bool HostParameters::setCustomParameterValue(std::string_view value, uint32_t parameterID, const FxTime&)
{
    return set(parameterID, FxParameterKind::custom, std::string(value));
}

bool HostParameters::setParameterFlags(uint32_t flags, uint32_t parameterID)
{
    // Flags follow the same policy as values but are stored as given, for a parameter of any kind.
    if (!m_mayChange())
        return false;
    const std::lock_guard lock(m_mutex);
    Parameter* p = locked(parameterID);
    if (!p)
        return false;
    p->flags = flags;
    return true;
}

} // namespace fxhost
