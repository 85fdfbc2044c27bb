/*
 * Supplies the About texts from build macros, with fallbacks for those the build leaves undefined.
 */
#include "app/shell/AboutText.hpp"

#include <cctype>

#ifndef QUORIN_WEBSITE
#define QUORIN_WEBSITE "https://quorinpro.com/"
#endif
#ifndef QUORIN_DEVELOPER
#define QUORIN_DEVELOPER ""
#endif

namespace AboutText {

QUrl website() { return QUrl(QUORIN_WEBSITE); }

QUrl documentation() { return website().resolved(QUrl("/docs/")); }

std::string developer() { return QUORIN_DEVELOPER; }

std::string displayedVersion(const std::string& version)
{
    if (version.empty())
        return "?";
    std::string shown = version;
    // The cast is needed because toupper is undefined for negative char values, which non-ASCII
    // bytes can be.
    shown[0] = char(std::toupper(static_cast<unsigned char>(shown[0])));
    return shown;
}

} // namespace AboutText
