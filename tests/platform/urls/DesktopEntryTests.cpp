/*
 * Reads the installed desktop entry line by line and checks that it claims the URL scheme and that
 * its command accepts URLs.
 */
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/paths/Paths.hpp"
#include "tests/support/TempDir.hpp"

// The desktop learns from this file that the application opens quorinpro:// URLs.
TEST(DesktopEntry, DeclaresTheUrlSchemeAndPassesUrlsToTheProgram)
{
    const std::string entry = testing_support::readFile(platform::paths::resource("quorin-pro.desktop"));
    ASSERT_FALSE(entry.empty());
    std::istringstream lines(entry);
    std::string line;
    std::string mimeTypes;
    std::string exec;
    while (std::getline(lines, line)) {
        if (line.rfind("MimeType=", 0) == 0)
            mimeTypes = line.substr(9);
        if (line.rfind("Exec=", 0) == 0)
            exec = line.substr(5);
    }
    // The added semicolon lets the scheme match as the first entry too, while the one after it
    // rules out a longer name. `%U` is where the launcher puts the URLs.
    EXPECT_NE((";" + mimeTypes).find(";x-scheme-handler/quorinpro;"), std::string::npos) << mimeTypes;
    EXPECT_NE(exec.find("%U"), std::string::npos) << exec;
}
