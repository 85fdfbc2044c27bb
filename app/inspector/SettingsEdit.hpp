#pragma once
// The edit every section makes: take the grade's settings of one tool, or their defaults when the
// grade holds none, change them, and store them back (never absent afterwards).

#include <functional>
#include <optional>

#include "core/model/Grade.hpp"

namespace inspector {

template<class Settings, class Change>
std::function<void(Grade&)> settingsEdit(std::optional<Settings> Grade::*member, Change change)
{
    return [member, change](Grade& grade) {
        Settings settings = (grade.*member).value_or(Settings());
        change(settings);
        grade.*member = settings;
    };
}

} // namespace inspector
