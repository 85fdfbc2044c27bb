// The LUT library: installed .cube files in the product's LUT folder and the process-wide cache
// of their parsed LUTs.

#include <map>
#include <mutex>
#include <system_error>

#include <openssl/evp.h>

#include "core/model/CubeLUT.hpp"
#include "core/model/Utf8.hpp"
#include "platform/paths/Files.hpp"
#include "platform/paths/Paths.hpp"

namespace {

constexpr size_t kHashBytesInName = 4;
// Suffixes tried when an installed name is taken by a file with other text.
constexpr int kMaxNameSuffix = 1000;

struct Cache {
    std::mutex lock;
    std::map<std::string, std::shared_ptr<const CubeLUT>, std::less<>> luts;
};

Cache& cache()
{
    static Cache instance;
    return instance;
}

[[noreturn]] void fail(const std::string& what, const std::filesystem::path& path, std::error_code error)
{
    throw std::filesystem::filesystem_error(what, path, error);
}

// The whole file as UTF-8 text, at most maxFileBytes long.
std::string readText(const std::filesystem::path& path, std::error_code& error)
{
    std::string text;
    if (!platform::files::readWhole(path, text, error, CubeLUT::maxFileBytes))
        return {};
    if (!utf8::isValid(text)) {
        error = std::make_error_code(std::errc::illegal_byte_sequence);
        return {};
    }
    return text;
}

// Names stay inside the LUT folder: no absolute path and no empty, "." or ".." component.
bool acceptableName(std::string_view name)
{
    if (name.empty() || name.front() == '/')
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        const size_t slash = std::min(name.find('/', start), name.size());
        const std::string_view component = name.substr(start, slash - start);
        if (component.empty() || component == "." || component == "..")
            return false;
        start = slash + 1;
    }
    return true;
}

// The first four bytes of the SHA-256 digest as eight upper-case hexadecimal digits.
std::string digestPrefix(std::string_view text)
{
    unsigned char digest[EVP_MAX_MD_SIZE] = {};
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) != 1 || length < kHashBytesInName)
        throw std::runtime_error("SHA-256 is not available");
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string hex;
    for (size_t i = 0; i < kHashBytesInName; ++i) {
        hex.push_back(kHex[digest[i] >> 4]);
        hex.push_back(kHex[digest[i] & 0x0F]);
    }
    return hex;
}

// Whether the library file already holds exactly this text.
bool holds(const std::filesystem::path& path, std::string_view text)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error) || std::filesystem::file_size(path, error) != text.size())
        return false;
    const std::string stored = readText(path, error);
    return !error && stored == text;
}

} // namespace

std::filesystem::path CubeLUT::folder() { return platform::paths::productSupport() / "LUTs"; }

std::shared_ptr<const CubeLUT> CubeLUT::named(std::string_view name)
{
    Cache& c = cache();
    const std::lock_guard guard(c.lock);
    if (const auto found = c.luts.find(name); found != c.luts.end())
        return found->second;
    if (!acceptableName(name))
        return nullptr;
    std::error_code error;
    const std::string text = readText(folder() / std::filesystem::path(std::string(name)), error);
    if (error)
        return nullptr;
    try {
        auto lut = std::make_shared<const CubeLUT>(parse(text));
        c.luts.emplace(std::string(name), lut);
        return lut;
    } catch (const ParseError&) {
        return nullptr;
    }
}

std::string CubeLUT::install(const std::filesystem::path& source)
{
    std::error_code error;
    const std::string text = readText(source, error);
    if (error)
        fail("Cannot read the LUT file", source, error);
    auto lut = std::make_shared<const CubeLUT>(parse(text));

    const std::filesystem::path library = folder();
    if (!platform::paths::createPrivateFolder(library, error))
        fail("Cannot create the LUT folder", library, error);

    const std::string base = source.stem().string() + "-" + digestPrefix(text);
    std::string name;
    // A file of the same name with other text keeps its name; this text takes the next free one.
    for (int suffix = 1; suffix <= kMaxNameSuffix && name.empty(); ++suffix) {
        const std::string candidate = base + (suffix == 1 ? "" : " " + std::to_string(suffix)) + ".cube";
        const std::filesystem::path destination = library / candidate;
        if (holds(destination, text)) {
            name = candidate;
        } else if (!std::filesystem::exists(std::filesystem::symlink_status(destination, error))) {
            if (!platform::files::writeAtomically(destination, text, error))
                fail("Cannot write the LUT file", destination, error);
            name = candidate;
        }
    }
    if (name.empty())
        fail("No free name for the LUT file", library / (base + ".cube"), std::make_error_code(std::errc::file_exists));

    Cache& c = cache();
    const std::lock_guard guard(c.lock);
    c.luts.insert_or_assign(name, std::move(lut));
    return name;
}
