#pragma once
// Errors with a domain, a code and a user-facing description, and the file errors that reading and
// writing data files report.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

class DomainError : public std::runtime_error {
public:
    DomainError(std::string domain, int code, const std::string& description)
        : std::runtime_error(description), m_domain(std::move(domain)), m_code(code)
    {
    }
    const std::string& domain() const { return m_domain; }
    int code() const { return m_code; }

private:
    std::string m_domain;
    int m_code;
};

// The product's own error domain.
inline constexpr const char* kProductErrorDomain = "Quorin Pro";

namespace file_error {

inline constexpr const char* kDomain = "file";

// Codes of the file errors (the desktop platform's numbering, kept for logs).
enum Code : int {
    noSuchFile = 4,
    readUnknown = 256,
    readNoPermission = 257,
    readCorruptFile = 259,
    readNoSuchFile = 260,
    writeUnknown = 512,
    writeNoPermission = 513,
    writeOutOfSpace = 640,
};

// A file that could not be read, from the system error that stopped it.
DomainError reading(const std::filesystem::path& file, std::error_code error);
// A file whose contents are not in the expected format.
DomainError corrupt(const std::filesystem::path& file);
// A file that could not be written, from the system error that stopped it.
DomainError writing(const std::filesystem::path& file, std::error_code error);

} // namespace file_error
