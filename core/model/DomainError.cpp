/*
 * Turns a failed read or write of a data file into a DomainError with a code and a sentence for
 * the user. Reading and writing reduce the system error to an errno value and choose code and text
 * from it, with a general message for values not listed. A corrupt file needs no system error, as
 * its contents are at fault. The texts show only the last path component of a file or folder, not
 * the full path.
 */
#include "core/model/DomainError.hpp"

#include <cerrno>

namespace file_error {
namespace {

std::string quoted(const std::filesystem::path& file) { return "\u201C" + file.filename().string() + "\u201D"; }

// The errno value of a system error; 0 for errors of other categories, whose numbers mean other things.
int errnoValue(std::error_code error)
{
    // On POSIX systems both categories carry errno values. The 0 returned for other categories
    // matches no case label below, so those errors get the general message.
    const bool system = error.category() == std::generic_category() || error.category() == std::system_category();
    return system ? error.value() : 0;
}

} // namespace

DomainError reading(const std::filesystem::path& file, std::error_code error)
{
    const std::string name = quoted(file);
    switch (errnoValue(error)) {
    case ENOENT:
    case ENOTDIR:
        return DomainError(kDomain, readNoSuchFile,
                           "The file " + name + " couldn\u2019t be opened because there is no such file.");
    case EACCES:
    case EPERM:
        return DomainError(kDomain, readNoPermission,
                           "The file " + name +
                               " couldn\u2019t be opened because you don\u2019t have permission to view it.");
    default: return DomainError(kDomain, readUnknown, "The file " + name + " couldn\u2019t be opened.");
    }
}

DomainError corrupt(const std::filesystem::path& file)
{
    return DomainError(kDomain, readCorruptFile,
                       "The file " + quoted(file) +
                           " couldn\u2019t be opened because it isn\u2019t in the correct format.");
}

DomainError writing(const std::filesystem::path& file, std::error_code error)
{
    const std::string name = quoted(file);
    // The last component of the parent path: /a/b/c.json gives b. A bare file name has an empty
    // parent, which leaves the quotes empty.
    const std::string folder = "\u201C" + file.parent_path().filename().string() + "\u201D";
    switch (errnoValue(error)) {
    case ENOSPC:
    case EDQUOT:
        return DomainError(kDomain, writeOutOfSpace,
                           "The file " + name + " couldn\u2019t be saved because there isn\u2019t enough space.");
    case EACCES:
    case EPERM:
    case EROFS:
        return DomainError(kDomain, writeNoPermission,
                           "You don\u2019t have permission to save the file " + name + " in the folder " + folder +
                               ".");
    // The same errno values blame the file when reading but the folder when writing, so the code
    // and the text differ from those in reading().
    case ENOENT:
    case ENOTDIR: return DomainError(kDomain, noSuchFile, "The folder " + folder + " doesn\u2019t exist.");
    default:
        return DomainError(kDomain, writeUnknown,
                           "The file " + name + " couldn\u2019t be saved in the folder " + folder + ".");
    }
}

} // namespace file_error
