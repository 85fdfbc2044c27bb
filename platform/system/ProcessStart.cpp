#include "platform/system/ProcessStart.hpp"

#include <charconv>
#include <string>
#include <system_error>
#include <unistd.h>

#include "platform/system/MachineFacts.hpp"

namespace platform::system {

namespace {

// The start time is field 22 of a process's stat line; fields 1 and 2 are the id and the name.
constexpr int kStartFieldAfterName = 22 - 2;

template<typename Number> std::optional<Number> number(std::string_view text)
{
    Number value{};
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (failure != std::errc() || end == text.data())
        return std::nullopt;
    return value;
}

// The field `index` (1 for the first) of space-separated text.
std::string_view field(std::string_view text, int index)
{
    for (int i = 1;; ++i) {
        const std::size_t start = text.find_first_not_of(' ');
        if (start == std::string_view::npos)
            return {};
        text.remove_prefix(start);
        const std::size_t end = text.find(' ');
        if (i == index)
            return text.substr(0, end);
        if (end == std::string_view::npos)
            return {};
        text.remove_prefix(end);
    }
}

// The value of the "btime" line of /proc/stat.
std::optional<long long> bootTime(std::string_view machine)
{
    while (!machine.empty()) {
        const std::size_t end = machine.find('\n');
        const std::string_view line = machine.substr(0, end);
        if (line.starts_with("btime "))
            return number<long long>(line.substr(6));
        if (end == std::string_view::npos)
            break;
        machine.remove_prefix(end + 1);
    }
    return std::nullopt;
}

} // namespace

std::optional<double> processStartFromStat(std::string_view stat, std::string_view machine, long ticksPerSecond)
{
    // The name is in parentheses and may hold spaces and parentheses itself: the fields go on
    // after the last closing one.
    const std::size_t name = stat.rfind(')');
    if (name == std::string_view::npos || ticksPerSecond <= 0)
        return std::nullopt;
    const auto ticks = number<unsigned long long>(field(stat.substr(name + 1), kStartFieldAfterName));
    const auto boot = bootTime(machine);
    if (!ticks || !boot)
        return std::nullopt;
    return double(*boot) + double(*ticks) / double(ticksPerSecond);
}

std::optional<double> processStart(pid_t pid, const std::filesystem::path& root)
{
    if (pid <= 0)
        return std::nullopt;
    return processStartFromStat(readSystemFile(root / "proc" / std::to_string(pid) / "stat"),
                                readSystemFile(root / "proc" / "stat"),
                                ::sysconf(_SC_CLK_TCK));
}

} // namespace platform::system
