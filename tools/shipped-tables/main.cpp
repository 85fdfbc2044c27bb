// shipped-tables OUTPUT_FOLDER
//
// Writes the two tables of the bundle whose contents are ours to choose, into OUTPUT_FOLDER
// (resources/ in the repository): SaturationCompression65.bin (SaturationCompressionTable.hpp says
// what it holds and GamutCompression.cpp its parameters) and ContrastShapes.bin (ContrastEase.hpp).

#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <system_error>

#include "platform/paths/Files.hpp"
#include "tools/shipped-tables/ContrastEase.hpp"
#include "tools/shipped-tables/SaturationCompressionTable.hpp"

namespace {

void write(const std::filesystem::path& file, const std::string& bytes)
{
    std::error_code error;
    if (!platform::files::writeAtomically(file, bytes, error))
        throw std::runtime_error("could not write " + file.string() + ": " + error.message());
    std::cout << "wrote " << bytes.size() << " bytes to " << file.string() << "\n";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: shipped-tables OUTPUT_FOLDER\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    try {
        if (!std::filesystem::is_directory(folder))
            throw std::runtime_error("not a folder: " + folder.string());
        write(folder / ResolveGamutLUT::resourceName, shipped_tables::saturationCompressionBytes());
        write(folder / ContrastShapes::resourceName, shipped_tables::contrastShapesBytes());
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "shipped-tables: " << error.what() << "\n";
        return 1;
    }
}
