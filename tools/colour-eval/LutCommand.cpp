// colour-eval lut FILE trilinear|tetrahedral: samples a .cube LUT at RGB triples read from standard
// input, one triple per line (three numbers separated by spaces or tabs), and prints each result.

#include <charconv>
#include <istream>
#include <ostream>
#include <sstream>
#include <string>

#include "core/model/CubeLUT.hpp"
#include "platform/paths/Files.hpp"
#include "tools/colour-eval/Subcommand.hpp"

namespace colour_eval {
namespace {

// Three numbers and nothing else; false for any other line.
bool readTriple(std::string_view line, RGB& rgb)
{
    // An index into the line, moved past each number in turn. On failure rgb may already hold the
    // first one or two numbers, so callers must not use it.
    size_t at = 0;
    for (size_t c = 0; c < 3; ++c) {
        at = line.find_first_not_of(" \t\r", at);
        // The line ran out early: "0.1 0.2" fails here on the third pass.
        if (at == std::string_view::npos)
            return false;
        const auto [end, error] = std::from_chars(line.data() + at, line.data() + line.size(), rgb[c]);
        if (error != std::errc())
            return false;
        // Turns the parser's end pointer back into an index for the next search.
        at = size_t(end - line.data());
        // Refuses a number that runs straight into other text, such as "0.1,0.2".
        if (at < line.size() && line[at] != ' ' && line[at] != '\t' && line[at] != '\r')
            return false;
    }
    // Only blanks may follow the third number. An index at the very end of the line finds nothing
    // and so passes.
    return line.find_first_not_of(" \t\r", at) == std::string_view::npos;
}

int run(std::span<const std::string_view> args, std::istream& in, std::ostream& out, std::ostream& err)
{
    // The method is checked along with the argument count, so a misspelt one is reported before
    // the file is opened.
    if (args.size() != 2 || (args[1] != "trilinear" && args[1] != "tetrahedral")) {
        err << "usage: colour-eval lut FILE trilinear|tetrahedral\n";
        return 2;
    }
    const bool tetrahedral = args[1] == "tetrahedral";
    std::string text;
    std::error_code readError;
    // The size limit keeps an oversized file from being read into memory whole.
    if (!platform::files::readWhole(std::string(args[0]), text, readError, CubeLUT::maxFileBytes)) {
        err << "colour-eval: cannot read " << args[0] << ": " << readError.message() << "\n";
        return 1;
    }
    try {
        // Parsed once and then used for every line. A malformed file throws before any input is
        // read.
        const CubeLUT lut = CubeLUT::parse(text);
        std::string line;
        size_t lineNumber = 0;
        while (std::getline(in, line)) {
            ++lineNumber;
            // Skipped without output, but already counted, so reported line numbers stay true to
            // the input.
            if (line.find_first_not_of(" \t\r") == std::string::npos)
                continue;
            RGB rgb;
            if (!readTriple(line, rgb)) {
                err << "colour-eval: line " << lineNumber << " is not an RGB triple: " << line << "\n";
                // Stops at the first bad line, after the results of earlier lines have been
                // printed.
                return 1;
            }
            const RGB result = tetrahedral ? lut.sampleTetrahedral(rgb) : lut.sample(rgb);
            writeNumber(out, result.x);
            out << " ";
            writeNumber(out, result.y);
            out << " ";
            writeNumber(out, result.z);
            out << "\n";
        }
        return 0;
    } catch (const CubeLUT::ParseError& error) {
        err << error.errorDescription() << "\n";
    }
    // Reached only when the LUT could not be parsed.
    return 1;
}

// Its constructor runs before main and adds the command to the registry.
const Registration registration{{"lut", "FILE trilinear|tetrahedral", &run}};

} // namespace
} // namespace colour_eval
