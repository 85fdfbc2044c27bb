/*
 * Builds the archive in two stages: it first collects and sorts the folder's entries, then
 * registers each with libzip under a name that starts with the folder's own. libzip reads the
 * files and writes the archive in zip_close, so an error in a file's contents may show up only
 * there. Every return before a successful close discards the archive through its owner.
 */
#include "platform/system/ZipFolder.hpp"

#include <algorithm>
#include <memory>
#include <system_error>
#include <vector>

#include <zip.h>

namespace platform::system {

namespace {

// Drops an archive without writing it, which is what each early return needs.
struct ZipDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

bool addEntry(zip_t* archive, const std::filesystem::path& file, const std::string& name, bool isFolder,
              std::string& error)
{
    if (isFolder) {
        if (zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_UTF_8) >= 0)
            return true;
    } else if (zip_source_t* source = zip_source_file(archive, file.c_str(), 0, -1)) {
        if (zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) >= 0)
            return true;
        // libzip takes over the source only when the add succeeds; after a failure it is still
        // ours to free.
        zip_source_free(source);
    }
    error = "Cannot add " + file.string() + " to the zip: " + zip_strerror(archive);
    return false;
}

} // namespace

bool zipFolder(const std::filesystem::path& folder, const std::filesystem::path& zipFile, std::string& error)
{
    std::error_code fault;
    if (!std::filesystem::is_directory(folder, fault)) {
        error = folder.string() + " is not a folder";
        return false;
    }
    int code = 0;
    std::unique_ptr<zip_t, ZipDiscard> archive(zip_open(zipFile.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!archive) {
        zip_error_t zipError;
        zip_error_init_with_code(&zipError, code);
        error = "Cannot create " + zipFile.string() + ": " + zip_error_strerror(&zipError);
        zip_error_fini(&zipError);
        return false;
    }
    const std::filesystem::path top = folder.filename();
    std::vector<std::filesystem::directory_entry> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, fault))
        entries.push_back(entry);
    if (fault) {
        error = "Cannot read " + folder.string() + ": " + fault.message();
        return false;
    }
    // Directory order is unspecified; sorting fixes the order and puts a folder before its
    // contents.
    std::sort(entries.begin(), entries.end());
    if (!addEntry(archive.get(), folder, top.string() + "/", true, error))
        return false;
    for (const auto& entry : entries) {
        const bool isFolder = entry.is_directory(fault);
        // For a folder /tmp/report, the file /tmp/report/a/b.txt becomes report/a/b.txt, and the
        // subfolder a becomes report/a/.
        const std::string name = (top / entry.path().lexically_relative(folder)).generic_string();
        if (!addEntry(archive.get(), entry.path(), isFolder ? name + "/" : name, isFolder, error))
            return false;
    }
    if (zip_close(archive.get()) != 0) {
        error = "Cannot write " + zipFile.string() + ": " + zip_strerror(archive.get());
        std::filesystem::remove(zipFile, fault);
        return false;
    }
    // A successful zip_close has freed the archive, so the owner must let go of it or it would be
    // freed twice. After a failed close it is still open, and the owner discards it.
    archive.release();
    return true;
}

} // namespace platform::system
