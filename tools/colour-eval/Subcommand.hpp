#pragma once
// The subcommands of colour-eval. A subcommand lives in its own file and joins with
//     static const Registration registration{{"name", "usage", &run}};

#include <functional>
#include <iosfwd>
#include <span>
#include <string_view>
#include <vector>

namespace colour_eval {

struct Subcommand {
    std::string_view name;
    // Arguments after the subcommand's name, e.g. "NAME decode|encode".
    std::string_view usage;
    // Returns the process's exit status; writes results to out and failures to err.
    int (*run)(std::span<const std::string_view> args, std::istream& in, std::ostream& out, std::ostream& err);
};

const std::vector<Subcommand>& subcommands();

struct Registration {
    explicit Registration(Subcommand subcommand);
};

// Reads one number per line (blank lines are skipped) and passes each to `each`. A line that is
// not a number is reported on err; returns false then.
bool forEachNumber(std::istream& in, std::ostream& err, const std::function<void(double)>& each);

// Runs a subcommand's body; an error it throws is printed on err (the library's own text, such as
// "Unknown gamut: X") and gives exit status 1.
int reportingErrors(std::ostream& err, const std::function<int()>& body);

// Writes a number with 17 significant digits, locale-independently.
void writeNumber(std::ostream& out, double value);

} // namespace colour_eval
