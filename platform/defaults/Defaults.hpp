#pragma once
// The user defaults: typed settings kept per defaults domain, one JSON file per domain at
// $XDG_CONFIG_HOME/<domain>.json (see DefaultsDocument.hpp for its form).
//
// Reads come from a process-local copy of the file. Every read first compares the file's identity,
// size and modification time with the copy's and reads the file again when they differ, so changes
// written by another process are seen on the next read. The file the copy came from is held open,
// so its inode number cannot be reused by a newer file that would then look unchanged. Writers replace the file atomically (a
// reader sees the old file or the new one) and take an advisory lock on "<domain>.json.lock" while
// they read, change and write it, so two processes writing at once lose neither change.
//
// The typed reads return none both for a missing key and for a key that holds another kind of
// value, so that "missing or not a Bool" can be told from false. Values registered with
// registerDefaults() are kept in memory only and answer for keys the file lacks.
//
// All members are safe to call from any thread.

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

#include "platform/defaults/DefaultsDocument.hpp"
#include "platform/defaults/DefaultsValue.hpp"
#include "platform/paths/Files.hpp"

namespace platform {

class Defaults {
public:
    using Value = DefaultsValue;
    using Data = DefaultsValue::Data;
    using Array = DefaultsValue::Array;
    using Dictionary = DefaultsValue::Dictionary;

    // The domain of the running deliverable, its bundle identifier fixed at build time.
    static Defaults& standard();
    static std::string_view standardDomain();

    // A domain is a bundle identifier: ASCII letters, digits, '.', '-' and '_', not starting with
    // '.', at most kMaxDomainLength characters. Throws std::invalid_argument for anything else.
    explicit Defaults(std::string domain);
    ~Defaults();
    Defaults(const Defaults&) = delete;
    Defaults& operator=(const Defaults&) = delete;
    static constexpr size_t kMaxDomainLength = 200;
    static bool validDomain(std::string_view domain);

    const std::string& domain() const { return m_domain; }
    // Where the domain is kept, following $XDG_CONFIG_HOME as it is now.
    std::filesystem::path file() const;

    // The value under the key in the file, else its registered default, else none.
    std::optional<Value> value(std::string_view key) const;
    std::optional<bool> boolValue(std::string_view key) const;
    std::optional<std::int64_t> integerValue(std::string_view key) const;
    std::optional<double> doubleValue(std::string_view key) const;
    std::optional<std::string> stringValue(std::string_view key) const;
    std::optional<Data> dataValue(std::string_view key) const;
    std::optional<Array> arrayValue(std::string_view key) const;
    std::optional<Dictionary> dictionaryValue(std::string_view key) const;

    // Everything the file holds (no registered defaults); empty when there is no file.
    Dictionary persistentDomain() const;

    // Adds in-memory fallbacks for keys the file lacks; a later registration of a key replaces it.
    void registerDefaults(const Dictionary& values);

    // Store or remove one key and write the file at once. False when the key or a text is not UTF-8,
    // the value nests too deeply, or the file cannot be written; nothing changes then.
    bool set(std::string_view key, Value value);
    bool remove(std::string_view key);

    // Forgets the in-memory copy, so the next read reads the file whatever its stamp.
    void synchronize();

private:
    // What identifies one version of the file on disk; a missing file has the default stamp.
    using Stamp = files::FileStamp;
    struct Loaded {
        DefaultsDocument document;
        bool unreadable = false; // the file exists but holds no defaults document
    };

    static Stamp stampOf(const std::filesystem::path& file);
    static Stamp stampOf(int fd);
    static std::optional<Loaded> load(const std::filesystem::path& file, std::error_code& error);

    template<typename T> std::optional<T> typed(std::string_view key) const;
    // Brings the copy up to date with the file; m_mutex is held.
    void refresh() const;
    // Reads the file into the copy; m_mutex is held.
    void reload(const std::filesystem::path& file) const;
    // Keeps fd (or nothing, for -1) open as the file the copy came from.
    void hold(int fd, const std::filesystem::path& file) const;
    // Runs one change under the file lock against the file's latest contents and writes the result.
    template<typename Change> bool write(Change change);

    const std::string m_domain;
    mutable std::mutex m_mutex;
    mutable std::optional<Stamp> m_stamp; // none: the copy must be read again
    mutable std::filesystem::path m_stampFile;
    mutable DefaultsDocument m_document;
    mutable int m_held = -1;
    Dictionary m_registered;
};

} // namespace platform
