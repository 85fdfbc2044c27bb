#pragma once
// The file errors of link-file operations given an instance id that is not a UUID: the id never
// reaches the file system, so there is no file to name.

#include "core/model/DomainError.hpp"

namespace FinalCutLink {

// Codes in the file error domain (file_error::kDomain), the desktop platform's numbering.
inline constexpr int kReadInvalidFileName = 258;
inline constexpr int kWriteInvalidFileName = 514;

DomainError invalidNameForReading();
DomainError invalidNameForWriting();

} // namespace FinalCutLink
