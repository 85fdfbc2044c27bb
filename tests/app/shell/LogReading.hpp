#pragma once
// Reading the log back in tests.

#include <regex>
#include <string>
#include <vector>

#include "tests/support/TempDir.hpp"

namespace log_reading {

// The part of a line before the message: the time stamp and two spaces.
inline const std::regex kStamp(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(Z|[+-]\d{2}:\d{2})  )");

// The file's lines without their line feeds.
inline std::vector<std::string> lines(const std::filesystem::path& file)
{
    const std::string text = testing_support::readFile(file);
    std::vector<std::string> result;
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\n', start);
        result.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return result;
}

// The messages of the lines that start with a time stamp.
inline std::vector<std::string> messages(const std::filesystem::path& file)
{
    std::vector<std::string> result;
    for (const std::string& line : lines(file)) {
        std::smatch match;
        if (std::regex_search(line, match, kStamp, std::regex_constants::match_continuous))
            result.push_back(line.substr(size_t(match.length())));
    }
    return result;
}

} // namespace log_reading
