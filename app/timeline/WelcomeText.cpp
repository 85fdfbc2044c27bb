/*
 * Rebuilds the text on each call, testing only project.finalCutTimeline for the prefix.
 */
#include "app/timeline/WelcomeText.hpp"

namespace WelcomeText {

std::string instructions(const Project& project)
{
    return std::string(project.finalCutTimeline ? kLinkedPrefix : "") + kInstructions;
}

} // namespace WelcomeText
