#pragma once
// The process's numeric locale set to German, whose decimal mark is a comma, for the life of the
// object: what the C library's number reading and printing (strtod, printf) then follow. The locale
// comes compiled from the folder QUORIN_TEST_LOCALES names (made by the build with localedef), so
// the machine needs none installed.

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

namespace testing_support {

class DecimalCommaLocale {
public:
    explicit DecimalCommaLocale(const std::string& folder)
    {
        if (const char* path = std::getenv("LOCPATH"))
            m_oldPath = path;
        ::setenv("LOCPATH", folder.c_str(), 1);
        m_old = std::setlocale(LC_NUMERIC, nullptr);
        m_set = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    }
    ~DecimalCommaLocale()
    {
        std::setlocale(LC_NUMERIC, m_old.c_str());
        if (m_oldPath)
            ::setenv("LOCPATH", m_oldPath->c_str(), 1);
        else
            ::unsetenv("LOCPATH");
    }
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    // Whether the C library now writes and reads "," as the decimal mark.
    bool active() const { return m_set && std::string(std::localeconv()->decimal_point) == ","; }

private:
    std::string m_old;
    std::optional<std::string> m_oldPath;
    bool m_set = false;
};

} // namespace testing_support
