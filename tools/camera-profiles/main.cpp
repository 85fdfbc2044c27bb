// camera-profiles DATA.json OUTPUT.plist
//
// Writes the binary property list of camera profiles: the curves and matrices of DATA.json
// (its "sources" citations are carried along), plus the formula curves the plug-in reads from the
// resource, sampled from our own decode formulas. Every curve has 4,097 samples at code j/4096.

#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <plist/plist.h>

#include "core/model/TransferFormulas.hpp"
#include "platform/paths/Files.hpp"

namespace {

// One more than 4096 intervals, so that the last sample falls exactly on code 1.0.
constexpr size_t kSamples = 4097;

// The formula transfers that the plug-in samples from the resource rather than evaluating.
constexpr Transfer kSampledFormulaTransfers[] = {
    Transfer::acescct, Transfer::apple,  Transfer::arri3,  Transfer::arri4, Transfer::blackmagic,
    Transfer::canon,   Transfer::canon2, Transfer::canon3, Transfer::dji,   Transfer::fuji,
    Transfer::fuji2,   Transfer::leica,  Transfer::vlog,   Transfer::red,   Transfer::slog2,
};

// Freeing a node frees everything beneath it, so only the root needs an owner.
struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<std::remove_pointer_t<plist_t>, PlistDeleter>;

using Entries = std::map<std::string, std::vector<double>>;

// The returned array belongs to the caller until it is attached to a parent. Appending hands each
// number node over to the array.
plist_t numberArray(const std::vector<double>& numbers)
{
    plist_t array = plist_new_array();
    for (const double n : numbers)
        plist_array_append_item(array, plist_new_real(n));
    return array;
}

// Ownership works as in numberArray: each array passes to the dictionary, and the caller must
// attach or free the dictionary. The map is walked in name order, so the order of insertion
// doesn't depend on the input.
plist_t dictionary(const Entries& entries)
{
    plist_t dict = plist_new_dict();
    for (const auto& [name, numbers] : entries)
        plist_dict_set_item(dict, name.c_str(), numberArray(numbers));
    return dict;
}

// Reads one named group of number lists and insists on the same length for each. A missing group
// or a value that is not a number throws from the JSON library; a wrong length throws here, naming
// the entry.
Entries readEntries(const nlohmann::json& data, const char* key, size_t count)
{
    Entries entries;
    for (const auto& [name, values] : data.at(key).items()) {
        std::vector<double> numbers = values.get<std::vector<double>>();
        if (numbers.size() != count)
            throw std::runtime_error(std::string(key) + " entry \"" + name + "\" has " +
                                     std::to_string(numbers.size()) + " numbers, expected " + std::to_string(count));
        entries.emplace(name, std::move(numbers));
    }
    return entries;
}

std::vector<double> sampledFormula(Transfer t)
{
    std::vector<double> samples(kSamples);
    // The divisor is 4096, so sample 2048 is the decode of 0.5 and sample 4096 the decode of 1.0.
    for (size_t j = 0; j < kSamples; ++j)
        samples[j] = ColorEngine::decodeAnalytic(double(j) / double(kSamples - 1), t);
    return samples;
}

int run(const std::string& input, const std::string& output)
{
    std::string json;
    std::error_code error;
    // The read is bounded by a maximum size, and a failure of any kind ends the run before
    // anything is written.
    if (!platform::files::readWhole(input, json, error, platform::files::kMaxDocumentBytes))
        throw std::runtime_error("cannot read " + input + ": " + error.message());
    const nlohmann::json data = nlohmann::json::parse(json);

    Entries curves = readEntries(data, "curves", kSamples);
    // Nine numbers make a 3 by 3 matrix.
    const Entries matrices = readEntries(data, "matrices", 9);
    // A formula curve replaces a curve of the same name from the data file, so the formulas win.
    for (const Transfer t : kSampledFormulaTransfers)
        curves.insert_or_assign(transfer::name(t), sampledFormula(t));

    // Owns the whole tree from here on, so an exception later in this function still frees
    // whatever has been attached.
    const PlistPtr root(plist_new_dict());
    plist_dict_set_item(root.get(), "curves", dictionary(curves));
    plist_dict_set_item(root.get(), "matrices", dictionary(matrices));
    // Citations are optional; without them the output has no such key.
    if (data.contains("sources")) {
        plist_t sources = plist_new_dict();
        for (const auto& [name, text] : data.at("sources").items())
            plist_dict_set_item(sources, name.c_str(), plist_new_string(text.get<std::string>().c_str()));
        plist_dict_set_item(root.get(), "sources", sources);
    }

    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root.get(), &bytes, &length);
    // The encoder reports failure here by leaving the pointer null.
    if (!bytes)
        throw std::runtime_error("the property list could not be encoded");
    // Copied with its explicit length, because a binary property list can contain zero bytes.
    const std::string encoded(bytes, length);
    // The buffer came from the library and must go back through its own function. That happens
    // before the write, whose failure throws.
    plist_to_bin_free(bytes);
    if (!platform::files::writeAtomically(output, encoded, error))
        throw std::filesystem::filesystem_error("could not write file", output, error);
    std::cout << "wrote " << curves.size() << " curves and " << matrices.size() << " matrices to " << output << "\n";
    return 0;
}

} // namespace

// Exit code 2 means wrong usage and 1 a failed run. Errors from parsing, validation and writing
// all arrive as exceptions and are printed here.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: camera-profiles DATA.json OUTPUT.plist\n";
        return 2;
    }
    try {
        return run(argv[1], argv[2]);
    } catch (const std::exception& error) {
        std::cerr << "camera-profiles: " << error.what() << "\n";
        return 1;
    }
}
