#pragma once
// Reading a zip back in tests (link PkgConfig::LIBZIP).

#include <filesystem>
#include <map>
#include <string>

#include <zip.h>

namespace testing_support {

// Every entry of a zip with its bytes.
inline std::map<std::string, std::string> unzip(const std::filesystem::path& file)
{
    std::map<std::string, std::string> entries;
    int code = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_RDONLY, &code);
    if (!archive)
        return entries;
    for (zip_int64_t index = 0; index < zip_get_num_entries(archive, 0); ++index) {
        zip_stat_t stat;
        zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat);
        std::string bytes(stat.size, '\0');
        zip_file_t* entry = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
        zip_fread(entry, bytes.data(), bytes.size());
        zip_fclose(entry);
        entries[stat.name] = bytes;
    }
    zip_close(archive);
    return entries;
}

} // namespace testing_support
