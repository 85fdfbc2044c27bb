#pragma once
// Carrying the earlier product's settings and files over to the current one, before anything else
// of the application runs. Neither step reports anything: every failing operation is skipped.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/defaults/Defaults.hpp"

namespace legacy_migration {

// The defaults flag that records the copy.
inline constexpr std::string_view kMigratedKey = "MigratedLegacyDefaults";
// Keys never copied: the diagnostics destination must be chosen anew, never inherited.
inline const std::vector<std::string> kKeysNotCopied{"DiagnosticsURL"};

// The earlier domains read for an identifier, first to last; empty for identifiers that are not the
// product's own ("com.quorinpro." ...).
std::vector<std::string> legacyDomains(std::string_view identifier);

// Reads a whole earlier domain; a domain that does not exist reads empty.
using DomainReader = std::function<platform::Defaults::Dictionary(const std::string& domain)>;
platform::Defaults::Dictionary readDomain(const std::string& domain);

// Once per user: copies every key of the earlier domains that `current` has no value for (the first
// domain wins), then sets the flag. Does nothing for an identifier that is not the product's.
void migrateDefaults(std::string_view identifier, platform::Defaults& current, const DomainReader& read = readDomain);

// At every launch: moves each item of `oldFolder` that has no namesake into `newFolder` (made
// private to the user when missing), then removes `oldFolder` when nothing but ".DS_Store" is left.
// Nothing happens when `oldFolder` cannot be listed.
void migrateFolder(const std::filesystem::path& oldFolder, const std::filesystem::path& newFolder);

} // namespace legacy_migration
