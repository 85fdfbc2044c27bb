#pragma once
// What the diagnostics summary says about the machine, read from /proc and /sys.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform::system {

struct MachineFacts {
    std::string model = "?";     // the board's product name
    std::string processor = "?"; // the first "model name" of the processors
    std::uint64_t memoryBytes = 0;
};

// The value of the first "model name" line of /proc/cpuinfo text; "?" without one.
std::string processorFromCpuinfo(std::string_view cpuinfo);
// MemTotal of /proc/meminfo text in bytes; 0 without one.
std::uint64_t memoryFromMeminfo(std::string_view meminfo);

// The text of a small file of /proc or /sys (at most 1 MiB); empty when it cannot be read.
std::string readSystemFile(const std::filesystem::path& file);

// Reads the files under the given root ("/" for the running machine, a fixture folder in tests).
MachineFacts readMachineFacts(const std::filesystem::path& root = "/");

// "Machine: <model>, <processor>, <whole GiB> GB"
std::string machineLine(const MachineFacts& facts);

} // namespace platform::system
