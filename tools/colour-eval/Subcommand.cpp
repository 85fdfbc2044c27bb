/*
 * Keeps the list of subcommands and the input, error and number-printing helpers they share. Each
 * command file adds itself through a static Registration object, and the list can then be read
 * through subcommands().
 */
#include "tools/colour-eval/Subcommand.hpp"

#include <charconv>
#include <exception>
#include <istream>
#include <ostream>
#include <string>
#include <system_error>

namespace colour_eval {

namespace {

// A local static is created on first use, so registrations in other files work whatever order
// static objects are initialised in.
std::vector<Subcommand>& registry()
{
    static std::vector<Subcommand> all;
    return all;
}

std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

} // namespace

const std::vector<Subcommand>& subcommands() { return registry(); }

Registration::Registration(Subcommand subcommand) { registry().push_back(subcommand); }

// Numbers are handed on as they are read, so those before a bad line have already been processed
// when this returns false.
bool forEachNumber(std::istream& in, std::ostream& err, const std::function<void(double)>& each)
{
    std::string line;
    size_t lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        const std::string_view text = trimmed(line);
        if (text.empty())
            continue;
        double value = 0.0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The whole trimmed text must be used up: "1.5x" is refused.
        if (error != std::errc() || end != text.data() + text.size()) {
            err << "colour-eval: line " << lineNumber << " is not a number: " << text << "\n";
            return false;
        }
        each(value);
    }
    return true;
}

int reportingErrors(std::ostream& err, const std::function<int()>& body)
{
    try {
        return body();
    } catch (const std::exception& error) {
        err << error.what() << "\n";
        return 1;
    }
}

void writeNumber(std::ostream& out, double value)
{
    char buffer[64];
    // Seventeen significant digits let any double be read back exactly; 0.1 prints as
    // 0.10000000000000001.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
    out.write(buffer, result.ptr - buffer);
}

} // namespace colour_eval
