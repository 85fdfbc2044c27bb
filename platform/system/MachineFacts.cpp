/*
 * Turns a few kernel text files into short facts for a one-line summary. readMachineFacts reads
 * each file whole and passes the text to parsers that touch no files, so they can run on any text.
 * An unreadable file reads as empty text, which leads to the same placeholder as a missing key.
 */
#include "platform/system/MachineFacts.hpp"

#include <charconv>
#include <system_error>

#include "platform/paths/Files.hpp"

namespace platform::system {

namespace {

constexpr std::size_t kMaximumFactBytes = 1 << 20;

std::string_view trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The value after the colon of the first line whose key is `key`.
std::string_view valueOf(std::string_view text, std::string_view key)
{
    while (!text.empty()) {
        // The last line may lack a newline: end is then npos, substr takes the rest, and the loop
        // stops after this line.
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        const std::size_t colon = line.find(':');
        if (colon != std::string_view::npos && trimmed(line.substr(0, colon)) == key)
            return trimmed(line.substr(colon + 1));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return {};
}

} // namespace

std::string readSystemFile(const std::filesystem::path& file)
{
    std::string bytes;
    std::error_code error;
    if (!files::readWhole(file, bytes, error, kMaximumFactBytes))
        return {};
    return bytes;
}

std::string processorFromCpuinfo(std::string_view cpuinfo)
{
    const std::string_view value = valueOf(cpuinfo, "model name");
    return value.empty() ? "?" : std::string(value);
}

std::uint64_t memoryFromMeminfo(std::string_view meminfo)
{
    const std::string_view value = valueOf(meminfo, "MemTotal");
    std::uint64_t kibibytes = 0;
    const auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), kibibytes);
    // The number must be followed by exactly "kB" once blanks are trimmed, so another unit or
    // trailing text gives 0. "16000000 kB" gives 16384000000 bytes.
    if (failure != std::errc() || trimmed(std::string_view(end, value.data() + value.size() - end)) != "kB")
        return 0;
    return kibibytes * 1024;
}

MachineFacts readMachineFacts(const std::filesystem::path& root)
{
    MachineFacts facts;
    // trimmed returns a view into the temporary string, so the copy has to be made within this
    // same expression.
    const std::string model(trimmed(readSystemFile(root / "sys/devices/virtual/dmi/id/product_name")));
    if (!model.empty())
        facts.model = model;
    facts.processor = processorFromCpuinfo(readSystemFile(root / "proc/cpuinfo"));
    facts.memoryBytes = memoryFromMeminfo(readSystemFile(root / "proc/meminfo"));
    return facts;
}

std::string machineLine(const MachineFacts& facts)
{
    // The shift rounds down to whole GiB: 16384000000 bytes is about 15.3 GiB and prints as 15.
    return "Machine: " + facts.model + ", " + facts.processor + ", " + std::to_string(facts.memoryBytes >> 30) + " GB";
}

} // namespace platform::system
