/*
 * Carries stored settings and files from the earlier product's places into the current ones,
 * leaving alone any value or file that is already there. The settings side picks its old domains
 * from the application's identifier, reads each through a replaceable reader and finishes by
 * setting a flag that stops later runs. The folder side keeps no flag: it goes by what the old
 * folder still holds, so a later launch takes up whatever was left.
 */
#include "app/shell/LegacyMigration.hpp"

#include <algorithm>
#include <optional>

#include "platform/paths/Files.hpp"
#include "platform/paths/Paths.hpp"

namespace legacy_migration {
namespace {

constexpr std::string_view kPrefix = "com.quorinpro.";
constexpr std::string_view kReleasedIdentifier = "com.quorinpro.app";
constexpr std::string_view kFinderLeftover = ".DS_Store";

// The names in a folder, hidden ones included; none when it cannot be listed.
std::optional<std::vector<std::string>> listing(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    if (error)
        return std::nullopt;
    std::vector<std::string> names;
    for (const std::filesystem::directory_iterator end; it != end; it.increment(error)) {
        if (error)
            return std::nullopt;
        names.push_back(it->path().filename().string());
    }
    return names;
}

} // namespace

// The released identifier has its own pair of domains; any other name under the prefix, such as
// "com.quorinpro.dev", gets the development pair.
std::vector<std::string> legacyDomains(std::string_view identifier)
{
    if (!identifier.starts_with(kPrefix))
        return {};
    if (identifier == kReleasedIdentifier)
        return {"pro.mirandel.app", "local.mirandel.prototype"};
    return {"pro.mirandel.dev", "local.mirandel.dev"};
}

platform::Defaults::Dictionary readDomain(const std::string& domain)
{
    if (!platform::Defaults::validDomain(domain))
        return {};
    return platform::Defaults(domain).persistentDomain();
}

void migrateDefaults(std::string_view identifier, platform::Defaults& current, const DomainReader& read)
{
    const std::vector<std::string> domains = legacyDomains(identifier);
    if (domains.empty())
        return;
    if (current.boolValue(kMigratedKey) == true)
        return;
    for (const std::string& domain : domains)
        for (const auto& [key, value] : read(domain)) {
            if (std::find(kKeysNotCopied.begin(), kKeysNotCopied.end(), key) != kKeysNotCopied.end())
                continue;
            // Testing `current` just before each write makes the first domain win: a key found in
            // both is set from the first, then skipped for the second.
            if (!current.value(key))
                current.set(key, value);
        }
    // Set last, so a copy cut short before this line runs again at the next launch and fills only
    // the keys still missing.
    current.set(kMigratedKey, true);
}

void migrateFolder(const std::filesystem::path& oldFolder, const std::filesystem::path& newFolder)
{
    const std::optional<std::vector<std::string>> names = listing(oldFolder);
    if (!names)
        return;
    std::error_code ignored;
    platform::paths::createPrivateFolder(newFolder, ignored);
    for (const std::string& name : *names) {
        const std::filesystem::path destination = newFolder / name;
        // symlink_status looks at the link itself, so even a dangling link counts as a namesake.
        // The item then stays behind, and the old folder with it.
        if (std::filesystem::exists(std::filesystem::symlink_status(destination, ignored)))
            continue;
        platform::files::moveWithoutReplacing(oldFolder / name, destination, ignored);
    }
    const std::optional<std::vector<std::string>> left = listing(oldFolder);
    if (!left)
        return;
    // all_of is true for an empty list, so a folder emptied completely is removed too.
    const bool onlyLeftovers =
        std::all_of(left->begin(), left->end(), [](const std::string& name) { return name == kFinderLeftover; });
    if (onlyLeftovers)
        std::filesystem::remove_all(oldFolder, ignored);
}

} // namespace legacy_migration
