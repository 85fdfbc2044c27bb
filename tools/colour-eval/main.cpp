// colour-eval SUBCOMMAND ARGS...: evaluates the colour science on numbers read from standard input,
// one per line, and prints the results with 17 significant digits.

#include <iostream>
#include <string_view>
#include <vector>

#include "tools/colour-eval/Subcommand.hpp"

namespace {

void usage(std::ostream& err)
{
    err << "usage:\n";
    for (const auto& subcommand : colour_eval::subcommands())
        err << "  colour-eval " << subcommand.name << " " << subcommand.usage << "\n";
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.empty()) {
        usage(std::cerr);
        return 2;
    }
    for (const auto& subcommand : colour_eval::subcommands())
        if (subcommand.name == args.front())
            return subcommand.run(std::span(args).subspan(1), std::cin, std::cout, std::cerr);
    std::cerr << "colour-eval: unknown subcommand " << args.front() << "\n";
    usage(std::cerr);
    return 2;
}
