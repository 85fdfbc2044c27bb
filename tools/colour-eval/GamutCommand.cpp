// colour-eval gamut NAME: the gamut's RGB-to-XYZ matrix, row by row.

#include <ostream>

#include "core/model/Gamut.hpp"
#include "tools/colour-eval/Subcommand.hpp"

namespace colour_eval {
namespace {

// The input stream is unnamed because this command reads nothing from it.
int run(std::span<const std::string_view> args, std::istream&, std::ostream& out, std::ostream& err)
{
    if (args.size() != 1) {
        err << "usage: colour-eval gamut NAME\n";
        return 2;
    }
    // A standard exception from decoding the name or finding the matrix becomes a message on err
    // and exit code 1; the body itself returns 0.
    return reportingErrors(err, [&] {
        const Mat3 m = gamut::requireMatrix(json::decode<Gamut>(json::Value(std::string(args[0]))));
        for (size_t row = 0; row < 3; ++row) {
            for (size_t column = 0; column < 3; ++column) {
                if (column > 0)
                    out << " ";
                writeNumber(out, m(row, column));
            }
            out << "\n";
        }
        return 0;
    });
}

// Enters the command in the shared list at start-up; no central table names it.
const Registration registration{{"gamut", "NAME", &run}};

} // namespace
} // namespace colour_eval
