/*
 * Answers where to read and write by asking the environment first and falling back to fixed
 * places. The per-user paths build on home(), while the installed ones go from moduleFolder()
 * through installPrefix() to a folder under share. Nothing is cached, so a changed variable takes
 * effect at the next call. Apart from createPrivateFolder, the functions just name a path, and the
 * folder they return may not exist yet.
 */
#include "platform/paths/Paths.hpp"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include <dlfcn.h>
#include <link.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::paths {
namespace {

constexpr mode_t kPrivateMode = 0700;
// The user database's answer for one user never needs more.
constexpr size_t kMaxUserEntryBytes = size_t(1) << 20;

std::filesystem::path fromEnvironment(const char* name, const std::filesystem::path& fallback)
{
    // An empty string begins with its terminator, so testing the first character rejects it along
    // with relative paths.
    const char* value = std::getenv(name);
    // XDG: a relative or empty value is invalid and must be ignored.
    if (value && *value == '/')
        return value;
    return fallback;
}

// Exists only so that the dynamic linker can name the module this code was linked into.
void moduleAnchor() { }

} // namespace

std::filesystem::path home()
{
    if (const char* value = std::getenv("HOME"); value && *value)
        return value;
    // getpwuid answers from storage that a later lookup may overwrite; the returned path holds its
    // own copy.
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/";
}

bool accountHome(std::filesystem::path& folder, std::error_code& error)
{
    error.clear();
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it has no size to suggest, hence the fallback. From 16384 bytes, six
    // doublings reach the 1 MiB bound; an entry that still does not fit ends the loop with ERANGE,
    // which is then reported.
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    int result = 0;
    while ((result = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
           buffer.size() < kMaxUserEntryBytes)
        buffer.resize(buffer.size() * 2);
    // getpwuid_r returns its error number instead of leaving it in errno. A user without an entry
    // counts as success with found null, so that case is tested separately.
    if (result != 0) {
        error = std::error_code(result, std::generic_category());
        return false;
    }
    // Only an absolute folder is a home; an entry without one must not steer writes to the
    // working folder.
    if (!found || !found->pw_dir || found->pw_dir[0] != '/') {
        error = std::make_error_code(std::errc::no_such_file_or_directory);
        return false;
    }
    // pw_dir points into buffer, so it is copied out before the buffer goes. On the failures
    // above, folder keeps its old value.
    folder = found->pw_dir;
    return true;
}

std::filesystem::path dataHome(const std::filesystem::path& homeFolder)
{
    return fromEnvironment("XDG_DATA_HOME", homeFolder / ".local/share");
}

std::filesystem::path dataHome() { return dataHome(home()); }
std::filesystem::path configHome() { return fromEnvironment("XDG_CONFIG_HOME", home() / ".config"); }
std::filesystem::path stateHome() { return fromEnvironment("XDG_STATE_HOME", home() / ".local/state"); }
std::filesystem::path cacheHome() { return fromEnvironment("XDG_CACHE_HOME", home() / ".cache"); }

std::filesystem::path applicationSupport(std::string_view name) { return dataHome() / name; }

std::filesystem::path logs(std::string_view name) { return stateHome() / name / "Logs"; }

std::filesystem::path fromHomeRelative(std::string_view relative)
{
    // Both prefixes end in a slash, so "Library/Logs" alone, or "Library/LogsOld/x", stays under
    // the home folder.
    constexpr std::string_view support = "Library/Application Support/";
    constexpr std::string_view logFolder = "Library/Logs/";
    if (relative.starts_with(support))
        return dataHome() / relative.substr(support.size());
    if (relative.starts_with(logFolder)) {
        std::string_view rest = relative.substr(logFolder.size());
        // logs() puts its "Logs" folder after the name, so the name must be split off first:
        // "Library/Logs/App/a/b.txt" becomes "App/Logs/a/b.txt" under the state folder. Without a
        // slash the whole rest is the name.
        const size_t slash = rest.find('/');
        std::filesystem::path result = logs(rest.substr(0, slash));
        if (slash != std::string_view::npos)
            result /= rest.substr(slash + 1);
        return result;
    }
    return home() / relative;
}

std::filesystem::path productSupport() { return applicationSupport(kProductName); }

std::filesystem::path executableFolder()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path() : self.parent_path();
}

std::filesystem::path moduleFolder()
{
    // The loader's record is found through the address of a function in this module, which is why
    // moduleAnchor must be linked in here and not elsewhere.
    Dl_info info{};
    link_map* module = nullptr;
    // The main program's entry has no name; a shared library's is the path it was loaded from.
    if (::dladdr1(reinterpret_cast<void*>(&moduleAnchor), &info, reinterpret_cast<void**>(&module),
                  RTLD_DL_LINKMAP) == 0 ||
        !module || !module->l_name || !*module->l_name)
        return executableFolder();
    std::error_code error;
    // Resolves symbolic links and a relative load path, so that installPrefix compares the real
    // folder names.
    const std::filesystem::path library = std::filesystem::weakly_canonical(module->l_name, error);
    return error ? executableFolder() : library.parent_path();
}

// Strips the library folder from the end, last component first. With "lib/quorin-pro",
// "/usr/lib/quorin-pro" gives "/usr". A mismatch at any step drops the partial result and takes
// the parent of the original folder: "/usr/bin" gives "/usr", and "/opt/quorin-pro" gives "/opt".
std::filesystem::path installPrefix(const std::filesystem::path& folder)
{
    const std::filesystem::path libraries = QUORIN_INSTALLED_LIBRARY_FOLDER;
    std::filesystem::path prefix = folder;
    for (auto part = libraries.end(); part != libraries.begin();) {
        if (prefix.filename() != *--part)
            return folder.parent_path();
        prefix = prefix.parent_path();
    }
    return prefix;
}

std::filesystem::path systemSupport()
{
    if (const char* value = std::getenv("QUORIN_SYSTEM_SUPPORT"); value && *value)
        return value;
    return installPrefix(moduleFolder()) / "share" / kProductName;
}

std::filesystem::path resources()
{
    if (const char* value = std::getenv("QUORIN_RESOURCES"); value && *value)
        return value;
    std::error_code error;
    const std::filesystem::path installed = installPrefix(moduleFolder()) / "share" / "quorin-pro";
    if (std::filesystem::is_directory(installed, error))
        return installed;
#ifdef QUORIN_BUILD_RESOURCES
    return QUORIN_BUILD_RESOURCES;
#else
    return installed;
#endif
}

std::filesystem::path resource(std::string_view name) { return resources() / name; }

bool createPrivateFolder(const std::filesystem::path& folder, std::error_code& error)
{
    error.clear();
    // Collects the missing folders from the innermost outwards, then creates them in reverse,
    // since mkdir needs the parent to exist.
    std::vector<std::filesystem::path> missing;
    for (std::filesystem::path p = folder; !p.empty(); p = p.parent_path()) {
        if (std::filesystem::exists(p, error))
            break;
        missing.push_back(p);
        // The root is its own parent, so without this stop the walk would not end; a relative path
        // ends at the empty path instead.
        if (p == p.parent_path())
            break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), kPrivateMode) == 0) {
            // The umask may have taken bits away (even the owner's write bit): set the mode exactly.
            if (::chmod(it->c_str(), kPrivateMode) != 0) {
                error = std::error_code(errno, std::generic_category());
                return false;
            }
        } else if (errno != EEXIST) {
            error = std::error_code(errno, std::generic_category());
            return false;
        }
    }
    // Catches a name that is taken by something other than a folder, which the steps above let
    // through.
    if (!std::filesystem::is_directory(folder, error)) {
        if (!error)
            error = std::make_error_code(std::errc::not_a_directory);
        return false;
    }
    return true;
}

} // namespace platform::paths
