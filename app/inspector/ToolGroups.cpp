/*
 * Keeps the folded groups as a plain list of "section/title" keys, so being folded means being in
 * the list, and converts arrow tooltips to and from section names.
 */
#include "app/inspector/ToolGroups.hpp"

#include <algorithm>
#include <sstream>

namespace inspector {

std::string groupKey(const std::string& section, const std::string& title) { return section + "/" + title; }

std::string groupTitle(const std::string& key)
{
    const std::size_t slash = key.rfind('/');
    return slash == std::string::npos ? key : key.substr(slash + 1);
}

bool isFolded(const std::vector<std::string>& closed, const std::string& key)
{
    return std::find(closed.begin(), closed.end(), key) != closed.end();
}

std::vector<std::string> toggled(std::vector<std::string> closed, const std::string& key)
{
    // Every copy of the key goes, so a repeated key also opens in one toggle.
    if (isFolded(closed, key))
        std::erase(closed, key);
    else
        closed.push_back(key);
    return closed;
}

std::string arrowTip(bool collapsed, const std::string& name)
{
    return std::string(collapsed ? "Expand" : "Collapse") + " " + name;
}

// Reverses arrowTip: "Expand Noise Reduction" gives "Noise Reduction", and a tooltip of one word
// or none gives an empty name.
std::string arrowName(const std::string& tooltip)
{
    std::istringstream words(tooltip);
    std::string word;
    std::string name;
    bool first = true;
    while (words >> word) {
        if (first) {
            first = false;
            continue;
        }
        name += name.empty() ? word : " " + word;
    }
    return name;
}

} // namespace inspector
