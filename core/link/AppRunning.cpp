#include "core/link/AppRunning.hpp"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <unistd.h>

#include "core/link/LinkFileIO.hpp"
#include "core/link/LinkFolder.hpp"
#include "platform/paths/Files.hpp"

namespace FinalCutLink {
namespace {

// A process id in decimal, with room for a sign and white space.
constexpr size_t kMaxProcessIdFileBytes = 64;

std::string_view trimmed(std::string_view text)
{
    constexpr std::string_view space = " \t\n\r\v\f";
    const auto first = text.find_first_not_of(space);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// A signed 32-bit decimal: an optional sign, then digits only.
std::optional<std::int32_t> parseProcessId(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::nullopt;
    std::int64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return std::int32_t(value);
}

} // namespace

void markAppRunning(bool running)
{
    if (running)
        io::writeQuietly(appRunningURL(), std::to_string(::getpid()));
    else
        io::removeQuietly(appRunningURL());
}

bool appIsRunning()
{
    std::string text;
    std::error_code ignored;
    if (!platform::files::readWhole(appRunningURL(), text, ignored, kMaxProcessIdFileBytes))
        return false;
    const auto pid = parseProcessId(trimmed(text));
    if (!pid || *pid <= 0)
        return false;
    return ::kill(pid_t(*pid), 0) == 0 || errno == EPERM;
}

} // namespace FinalCutLink
