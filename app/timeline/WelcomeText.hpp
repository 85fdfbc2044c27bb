#pragma once
// The instructions of the welcome window.

#include <string>

#include "core/link/Project.hpp"

namespace WelcomeText {

inline constexpr const char* kLinkedPrefix = "Linked to the QUORIN PRO for Timeline effect. ";
inline constexpr const char* kInstructions =
    "In the Final Cut browser, drag the project (not its clips) onto this window or onto Window › Extensions › "
    "Quorin Pro. Every clip of the timeline opens here, ready to grade.";

// The prefix when the project is linked to a timeline effect, then the instructions.
std::string instructions(const Project& project);

} // namespace WelcomeText
