/*
 * Keeps the settings of a named domain in one file that several processes may use, with a cached
 * copy in memory. Reads go through refresh, which reloads the file when its path or stamp has
 * changed, and fall back to registered values, which are not written out. A write rereads the file
 * under a lock between processes, changes that copy, replaces the file and only then updates the
 * cache. refresh, reload and hold work on the cached state and are called with the mutex held.
 */
#include "platform/defaults/Defaults.hpp"

#include <cerrno>
#include <stdexcept>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths/Files.hpp"
#include "platform/paths/Paths.hpp"

namespace platform {
namespace {

constexpr unsigned kFileMode = 0600;

bool domainCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
        c == '_';
}

// An exclusive advisory lock on a file beside the domain file, held for the life of the object.
class WriterLock {
public:
    explicit WriterLock(const std::filesystem::path& file)
        : m_fd(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kFileMode))
    {
        if (m_fd < 0)
            return;
        // Waits for as long as another writer holds the lock; a signal that interrupts the wait
        // only starts it again.
        while (::flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(m_fd);
                // Makes held() false and keeps the destructor from closing the same descriptor
                // twice.
                m_fd = -1;
                return;
            }
        }
    }
    ~WriterLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // also releases the lock
    }
    WriterLock(const WriterLock&) = delete;
    WriterLock& operator=(const WriterLock&) = delete;
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

std::filesystem::path withSuffix(const std::filesystem::path& file, std::string_view suffix)
{
    std::filesystem::path result = file;
    // Appends to the name without a separator: "a.json" becomes "a.json.lock" in the same folder.
    result += suffix;
    return result;
}

} // namespace

Defaults& Defaults::standard()
{
    static Defaults instance{std::string(standardDomain())};
    return instance;
}

std::string_view Defaults::standardDomain() { return QUORIN_BUNDLE_IDENTIFIER; }

// The domain becomes a file name in file(). Since '/' is not accepted and a leading dot is
// refused, a name such as "../a" cannot lead out of the configuration folder.
bool Defaults::validDomain(std::string_view domain)
{
    if (domain.empty() || domain.size() > kMaxDomainLength || domain.front() == '.')
        return false;
    for (const char c : domain)
        if (!domainCharacter(c))
            return false;
    return true;
}

Defaults::Defaults(std::string domain) : m_domain(std::move(domain))
{
    if (!validDomain(m_domain))
        throw std::invalid_argument("not a defaults domain: \"" + m_domain + "\"");
}

std::filesystem::path Defaults::file() const { return paths::configHome() / (m_domain + ".json"); }

Defaults::~Defaults()
{
    if (m_held >= 0)
        ::close(m_held);
}

Defaults::Stamp Defaults::stampOf(const std::filesystem::path& file) { return files::stampOf(file); }

Defaults::Stamp Defaults::stampOf(int fd) { return files::stampOf(fd); }

// Takes ownership of fd, which may be negative when the file could not be opened. The stamp is
// taken from the descriptor and not the path, so it belongs to the file that was opened even if
// another has replaced it since. Keeping it open also keeps its inode number from being reused for
// a later file.
void Defaults::hold(int fd, const std::filesystem::path& file) const
{
    if (m_held >= 0)
        ::close(m_held);
    m_held = fd;
    m_stamp = stampOf(fd);
    m_stampFile = file;
}

// Tells apart three cases that write treats differently: a missing file is an empty document, one
// that does not decode is an empty document marked unreadable, and any other read error gives
// none.
std::optional<Defaults::Loaded> Defaults::load(const std::filesystem::path& file, std::error_code& error)
{
    std::string text;
    if (!files::readWhole(file, text, error, files::kMaxDocumentBytes)) {
        if (error == std::errc::no_such_file_or_directory) {
            error.clear();
            return Loaded{};
        }
        return std::nullopt;
    }
    if (std::optional<DefaultsDocument> document = DefaultsDocument::decode(text))
        return Loaded{std::move(*document), false};
    return Loaded{{}, true};
}

void Defaults::refresh() const
{
    const std::filesystem::path path = file();
    // The path is compared as well, since file() works it out anew on each call. synchronize
    // clears m_stamp to force the reload.
    if (m_stamp && m_stampFile == path && stampOf(path) == *m_stamp)
        return;
    reload(path);
}

// Unlike load, this does not report failure: a file that cannot be read or decoded leaves an empty
// cache, so reads see only the registered values.
void Defaults::reload(const std::filesystem::path& path) const
{
    std::error_code error;
    const int fd = files::openRegular(path, error);
    std::string text;
    std::optional<DefaultsDocument> document;
    if (fd >= 0 && files::readWhole(fd, text, error, files::kMaxDocumentBytes))
        document = DefaultsDocument::decode(text);
    m_document = document ? std::move(*document) : DefaultsDocument{};
    hold(fd, path);
}

// There is no conversion: a stored integer asked for as a double gives none, and the registered
// value for that key is not tried either.
template<typename T> std::optional<T> Defaults::typed(std::string_view key) const
{
    const std::optional<Value> found = value(key);
    if (!found)
        return std::nullopt;
    if (const T* typedValue = found->get<T>())
        return *typedValue;
    return std::nullopt;
}

std::optional<Defaults::Value> Defaults::value(std::string_view key) const
{
    const std::lock_guard lock(m_mutex);
    refresh();
    if (const auto stored = m_document.values.find(key); stored != m_document.values.end())
        return stored->second;
    // A key the file holds in a form this program cannot read is not missing: it hides the fallback.
    if (m_document.foreign.contains(key))
        return std::nullopt;
    if (const auto registered = m_registered.find(key); registered != m_registered.end())
        return registered->second;
    return std::nullopt;
}

std::optional<bool> Defaults::boolValue(std::string_view key) const { return typed<bool>(key); }
std::optional<std::int64_t> Defaults::integerValue(std::string_view key) const { return typed<std::int64_t>(key); }
std::optional<double> Defaults::doubleValue(std::string_view key) const { return typed<double>(key); }
std::optional<std::string> Defaults::stringValue(std::string_view key) const { return typed<std::string>(key); }
std::optional<Defaults::Data> Defaults::dataValue(std::string_view key) const { return typed<Data>(key); }
std::optional<Defaults::Array> Defaults::arrayValue(std::string_view key) const { return typed<Array>(key); }
std::optional<Defaults::Dictionary> Defaults::dictionaryValue(std::string_view key) const
{
    return typed<Dictionary>(key);
}

// Only what the file holds in readable form; registered values and foreign keys are left out.
Defaults::Dictionary Defaults::persistentDomain() const
{
    const std::lock_guard lock(m_mutex);
    refresh();
    return m_document.values;
}

// Adds to earlier registrations; for a key registered twice the later value wins.
void Defaults::registerDefaults(const Dictionary& values)
{
    const std::lock_guard lock(m_mutex);
    for (const auto& [key, value] : values)
        m_registered.insert_or_assign(key, value);
}

// The change works on a fresh copy and returns whether it altered anything. Any failure returns
// false and leaves the cached document as it was.
template<typename Change> bool Defaults::write(Change change)
{
    const std::lock_guard lock(m_mutex);
    const std::filesystem::path path = file();
    std::error_code error;
    if (!paths::createPrivateFolder(path.parent_path(), error))
        return false;
    // The lock sits on a file of its own because each write replaces the domain file, and a lock
    // on the old one would not guard its successor.
    const WriterLock writer(withSuffix(path, ".lock"));
    if (!writer.held())
        return false;
    // Read again under the lock, not taken from the cache, so that keys another process has just
    // written are not lost.
    std::optional<Loaded> loaded = load(path, error);
    if (!loaded)
        return false; // unreadable for another reason than absence: never write over it
    DefaultsDocument next = loaded->document;
    // Nothing to store counts as success. The file is left alone, even a damaged one, and the
    // cache is brought up to date.
    if (!change(next)) {
        reload(path);
        return true;
    }
    // Encoded before anything on disk is touched, so a document that cannot be encoded does not
    // cause a damaged file to be moved away.
    const std::optional<std::string> text = next.encode();
    if (!text)
        return false;
    // A damaged file is kept beside the new one, and beside earlier damaged ones, never over them.
    if (loaded->unreadable && !files::moveToFreeName(path, withSuffix(path, ".unreadable"), error))
        return false;
    if (!files::writeAtomically(path, *text, error, kFileMode))
        return false;
    m_document = std::move(next);
    // Under the writer lock nobody else replaced it: what is open now is what was written.
    hold(files::openRegular(path, error), path);
    return true;
}

bool Defaults::set(std::string_view key, Value value)
{
    return write([&](DefaultsDocument& document) {
        // Drops the unreadable form of the key, so that it is not held in both maps at once.
        if (const auto foreign = document.foreign.find(key); foreign != document.foreign.end())
            document.foreign.erase(foreign);
        document.values.insert_or_assign(std::string(key), std::move(value));
        return true;
    });
}

// Looks in both maps, so a key whose stored form cannot be read can still be removed. A registered
// value for the key shows through again afterwards.
bool Defaults::remove(std::string_view key)
{
    return write([&](DefaultsDocument& document) {
        bool changed = false;
        if (const auto foreign = document.foreign.find(key); foreign != document.foreign.end()) {
            document.foreign.erase(foreign);
            changed = true;
        }
        if (const auto stored = document.values.find(key); stored != document.values.end()) {
            document.values.erase(stored);
            changed = true;
        }
        return changed;
    });
}

// Writes nothing, since each write has already reached the file; it only makes the next read load
// the file again, whatever its stamp says.
void Defaults::synchronize()
{
    const std::lock_guard lock(m_mutex);
    m_stamp.reset();
}

} // namespace platform
