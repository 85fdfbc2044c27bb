#pragma once
// The registry of installed plug-in services: one JSON record per service in
// $XDG_DATA_HOME/FxPlug/Plugins, naming its shared library, version and effect ids. Installers
// write records; hosts read them to find the library of a service.

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform::fxplug {

class PluginRegistryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct PluginRecord {
    std::string name;                   // "Quorin Pro"
    std::string identifier;             // reverse-DNS bundle id; also the record's file name
    std::vector<std::string> effectIDs; // unique ids of the effect classes
    std::string version;
    std::filesystem::path library; // absolute path of the shared library

    // Identifier of letters, digits, '.', '-' and '_' (at most 200, not starting with '.'), a
    // name, and an absolute library path without a NUL character.
    bool valid() const;

    friend bool operator==(const PluginRecord&, const PluginRecord&) = default;
};

namespace plugin_registry {

inline constexpr size_t kMaximumIdentifierLength = 200;
inline constexpr size_t kMaximumRecordBytes = 1 << 20;

// $XDG_DATA_HOME/FxPlug/Plugins.
std::filesystem::path folder();
// The record's file: folder() / "<identifier>.json".
std::filesystem::path recordFile(std::string_view identifier);

std::string encode(const PluginRecord& record);
// Throws PluginRegistryError saying what is wrong.
PluginRecord decode(std::string_view text);

// Writes the record atomically, creating the folder. Throws PluginRegistryError on an invalid
// record or a failed write; an existing record of the identifier is replaced.
void write(const PluginRecord& record);
// Throws PluginRegistryError naming the file and the fault.
PluginRecord read(const std::filesystem::path& file);
// Every readable record, in file-name order; the faults of the others go to problems.
std::vector<PluginRecord> all(std::vector<std::string>* problems = nullptr);
// The record whose identifier or name is the given text.
std::optional<PluginRecord> find(std::string_view identifierOrName, std::vector<std::string>* problems = nullptr);
// Removes a record; false when there was none to remove.
bool remove(std::string_view identifier);

} // namespace plugin_registry

} // namespace platform::fxplug
