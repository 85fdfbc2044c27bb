/*
 * Turns plug-in records into JSON text and back, and keeps each in a file named after its
 * identifier. Both directions apply the same conditions: write refuses an unfit record before it
 * touches the disk, and decode refuses one after parsing. Nothing is cached, so find goes through
 * all, which lists the folder and passes each file to read and decode again on every call. Faults
 * travel as PluginRegistryError; read puts the file's path in front, and all collects them as text
 * so that one bad record does not hide the others.
 */
#include "platform/fxplug/PluginRegistry.hpp"

#include <algorithm>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/paths/Files.hpp"
#include "platform/paths/Paths.hpp"

namespace platform::fxplug {

namespace {

using nlohmann::json;

bool identifierCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
        c == '_';
}

// The identifier becomes a file name, so the allowed characters leave out the slash, and the ban
// on a leading dot rules out ".." and hidden files. "com.quorinpro.fxplug.service" passes; "../x"
// fails on its first character.
bool validIdentifier(std::string_view identifier)
{
    return !identifier.empty() && identifier.size() <= plugin_registry::kMaximumIdentifierLength &&
        identifier.front() != '.' && std::all_of(identifier.begin(), identifier.end(), identifierCharacter);
}

std::string requireString(const json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end())
        throw PluginRegistryError(std::string("the key \"") + key + "\" is missing");
    if (!it->is_string())
        throw PluginRegistryError(std::string("the value of \"") + key + "\" is not a string");
    return it->get<std::string>();
}

std::vector<std::string> requireStrings(const json& object, const char* key)
{
    const auto it = object.find(key);
    // A missing key gets the same message as a value of another type. An empty list is accepted
    // and gives no strings.
    if (it == object.end() || !it->is_array())
        throw PluginRegistryError(std::string("the value of \"") + key + "\" is not a list");
    std::vector<std::string> strings;
    for (const json& item : *it) {
        if (!item.is_string())
            throw PluginRegistryError(std::string("\"") + key + "\" holds an entry that is not a string");
        strings.push_back(item.get<std::string>());
    }
    return strings;
}

// A path with a NUL in it would be cut short there by every system call: another file would be opened.
bool holdsNul(const std::filesystem::path& path) { return path.native().find('\0') != std::string::npos; }

} // namespace

bool PluginRecord::valid() const
{
    return validIdentifier(identifier) && !name.empty() && library.is_absolute() && !holdsNul(library);
}

namespace plugin_registry {

std::filesystem::path folder() { return paths::dataHome() / "FxPlug" / "Plugins"; }

std::filesystem::path recordFile(std::string_view identifier)
{
    if (!validIdentifier(identifier))
        throw PluginRegistryError("\"" + std::string(identifier) + "\" is not a plug-in identifier");
    return folder() / (std::string(identifier) + ".json");
}

std::string encode(const PluginRecord& record)
{
    const json object{{"name", record.name},
                      {"identifier", record.identifier},
                      {"effectIDs", record.effectIDs},
                      {"version", record.version},
                      {"library", record.library.string()}};
    // The replace handler swaps bytes that are not UTF-8 for the replacement character; with the
    // default handler dump would throw an exception of the JSON library instead. Such a text does
    // not read back byte for byte.
    return object.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

PluginRecord decode(std::string_view text)
{
    // With exceptions switched off, a syntax error gives a discarded value, so callers have to
    // handle PluginRegistryError and not the parser's own exception type.
    const json object = json::parse(text, nullptr, false);
    if (object.is_discarded())
        throw PluginRegistryError("the record is not JSON");
    if (!object.is_object())
        throw PluginRegistryError("the record is not a JSON object");
    PluginRecord record;
    record.name = requireString(object, "name");
    record.identifier = requireString(object, "identifier");
    record.effectIDs = requireStrings(object, "effectIDs");
    record.version = requireString(object, "version");
    record.library = requireString(object, "library");
    // These are the conditions of PluginRecord::valid(), tested one at a time so that the message
    // can say which one failed. A condition added there belongs here too, or write and decode
    // would disagree.
    if (!validIdentifier(record.identifier))
        throw PluginRegistryError("the identifier \"" + record.identifier + "\" is not a plug-in identifier");
    if (record.name.empty())
        throw PluginRegistryError("the name is empty");
    if (!record.library.is_absolute())
        throw PluginRegistryError("the library path \"" + record.library.string() + "\" is not absolute");
    if (holdsNul(record.library))
        throw PluginRegistryError("the library path holds a NUL character");
    return record;
}

void write(const PluginRecord& record)
{
    // Tested first, so that an unfit record leaves no folder behind.
    if (!record.valid())
        throw PluginRegistryError("The plug-in record of \"" + record.identifier + "\" is not valid.");
    std::error_code error;
    if (!paths::createPrivateFolder(folder(), error))
        throw PluginRegistryError("The folder " + folder().string() + " cannot be made: " + error.message());
    const std::filesystem::path file = recordFile(record.identifier);
    if (!files::writeAtomically(file, encode(record), error))
        throw PluginRegistryError("The plug-in record " + file.string() + " cannot be written: " + error.message());
}

PluginRecord read(const std::filesystem::path& file)
{
    std::string bytes;
    std::error_code error;
    if (!files::readWhole(file, bytes, error, kMaximumRecordBytes))
        throw PluginRegistryError(file.string() + ": " + error.message());
    try {
        return decode(bytes);
    } catch (const PluginRegistryError& fault) {
        // decode sees only text, so the path is added here, as in "<path>: the name is empty".
        throw PluginRegistryError(file.string() + ": " + fault.what());
    }
}

std::vector<PluginRecord> all(std::vector<std::string>* problems)
{
    std::error_code error;
    std::vector<std::filesystem::path> files;
    // When the folder cannot be opened, for instance because nothing was ever installed, the
    // error_code form gives an end iterator; the loop is skipped and the result is an empty list.
    for (const auto& entry : std::filesystem::directory_iterator(folder(), error))
        if (entry.path().extension() == ".json")
            files.push_back(entry.path());
    // Directory order is unspecified. Sorting makes the result repeatable, and with it the choice
    // find makes between records that share a name.
    std::sort(files.begin(), files.end());

    std::vector<PluginRecord> records;
    for (const auto& file : files) {
        try {
            records.push_back(read(file));
        } catch (const PluginRegistryError& fault) {
            if (problems)
                problems->push_back(fault.what());
        }
    }
    return records;
}

std::optional<PluginRecord> find(std::string_view identifierOrName, std::vector<std::string>* problems)
{
    // The first match in file-name order wins. Because all has read every record before the
    // comparison starts, problems receives the faults of unrelated files even when a match is
    // found.
    for (PluginRecord& record : all(problems))
        if (record.identifier == identifierOrName || record.name == identifierOrName)
            return std::move(record);
    return std::nullopt;
}

bool remove(std::string_view identifier)
{
    std::error_code error;
    // recordFile throws for text that is no plug-in identifier, so such text never reaches the
    // file system.
    return std::filesystem::remove(recordFile(identifier), error);
}

} // namespace plugin_registry

} // namespace platform::fxplug
