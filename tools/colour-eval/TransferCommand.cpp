// colour-eval transfer NAME decode|encode

#include <ostream>

#include "core/model/TransferFunction.hpp"
#include "tools/colour-eval/Subcommand.hpp"

namespace colour_eval {
namespace {

int run(std::span<const std::string_view> args, std::istream& in, std::ostream& out, std::ostream& err)
{
    if (args.size() != 2 || (args[1] != "decode" && args[1] != "encode")) {
        err << "usage: colour-eval transfer NAME decode|encode\n";
        return 2;
    }
    return reportingErrors(err, [&] {
        // Names are read as a grade's JSON would read them: legacy names too, the same error text.
        const Transfer t = json::decode<Transfer>(json::Value(std::string(args[0])));
        const TransferFunction& function = transfer::function(t);
        const bool decoding = args[1] == "decode";
        const bool ok = forEachNumber(in, err, [&](double value) {
            writeNumber(out, decoding ? function.decode(value) : function.encode(value));
            out << "\n";
        });
        return ok ? 0 : 1;
    });
}

const Registration registration{{"transfer", "NAME decode|encode", &run}};

} // namespace
} // namespace colour_eval
