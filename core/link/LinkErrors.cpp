/*
 * Builds the errors for an instance id that does not parse, one for reading and one for writing;
 * callers throw the returned value.
 */
#include "core/link/LinkErrors.hpp"

namespace FinalCutLink {

DomainError invalidNameForReading()
{
    return DomainError(file_error::kDomain, kReadInvalidFileName,
                       "The file couldn\u2019t be opened because the file name is invalid.");
}

DomainError invalidNameForWriting()
{
    return DomainError(file_error::kDomain, kWriteInvalidFileName,
                       "The file couldn\u2019t be saved because the file name is invalid.");
}

} // namespace FinalCutLink
