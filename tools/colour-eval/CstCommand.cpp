// colour-eval cst IN_GAMUT IN_TRANSFER OUT_GAMUT OUT_TRANSFER [TONE_MAPPING]
// Reads one RGB triple per line (three numbers separated by blanks) and prints its transform.

#include <charconv>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>

#include "core/model/CameraProfiles.hpp"
#include "core/model/ColorSpaceTransformStep.hpp"
#include "tools/colour-eval/Subcommand.hpp"

namespace colour_eval {
namespace {

// Shared by the usage message and the registration, so the two can't differ.
constexpr std::string_view kUsage = "IN_GAMUT IN_TRANSFER OUT_GAMUT OUT_TRANSFER [TONE_MAPPING]";

// A name that can't be decoded throws, and run turns that into a message and exit code 1.
template<class T> T decodeName(std::string_view name)
{
    // Names are read as a grade's JSON would read them: legacy names too, the same error text.
    return json::decode<T>(json::Value(std::string(name)));
}

// Three numbers and nothing else; blanks around and between them.
std::optional<RGB> parseTriple(std::string_view text)
{
    RGB rgb;
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    const auto skipBlanks = [&] {
        // The carriage return counts as a blank, so lines with Windows endings parse too.
        while (at != end && (*at == ' ' || *at == '\t' || *at == '\r'))
            ++at;
    };
    for (size_t c = 0; c < 3; ++c) {
        skipBlanks();
        const auto [next, error] = std::from_chars(at, end, rgb[c]);
        // A number must end at a blank or at the end of the text, so "1,2,3" fails at its first
        // comma. An exhausted line fails here as well, since there is nothing left to convert.
        if (error != std::errc() || (next != end && *next != ' ' && *next != '\t' && *next != '\r'))
            return std::nullopt;
        at = next;
    }
    // Anything left after the third number, such as the 4 in "1 2 3 4", rejects the line.
    skipBlanks();
    return at == end ? std::optional<RGB>(rgb) : std::nullopt;
}

bool blank(std::string_view text) { return text.find_first_not_of(" \t\r") == std::string_view::npos; }

int run(std::span<const std::string_view> args, std::istream& in, std::ostream& out, std::ostream& err)
{
    // The tone mapping is the only optional argument; without it none is used.
    if (args.size() != 4 && args.size() != 5) {
        err << "usage: colour-eval cst " << kUsage << "\n";
        return 2;
    }
    try {
        ColorSpaceTransform transform;
        transform.inputGamut = decodeName<Gamut>(args[0]);
        transform.inputTransfer = decodeName<Transfer>(args[1]);
        transform.outputGamut = decodeName<Gamut>(args[2]);
        transform.outputTransfer = decodeName<Transfer>(args[3]);
        transform.toneMapping = args.size() == 5 ? decodeName<ToneMapping>(args[4]) : ToneMapping::none;
        // Built once, before any input is read, so bad arguments are reported without waiting for
        // a line. It is inside the try block so that profile errors are caught below.
        const ColorEngine::CSTStep step(transform);

        std::string line;
        size_t lineNumber = 0;
        while (std::getline(in, line)) {
            ++lineNumber;
            // Blank lines give no output but are still counted, so the numbers in error messages
            // match the input.
            if (blank(line))
                continue;
            const auto rgb = parseTriple(line);
            if (!rgb) {
                // The first bad line ends the run; results for the lines before it have already
                // been written.
                err << "colour-eval: line " << lineNumber << " is not three numbers: " << line << "\n";
                return 1;
            }
            const RGB result = step.apply(*rgb);
            for (size_t c = 0; c < 3; ++c) {
                if (c > 0)
                    out << " ";
                writeNumber(out, result[c]);
            }
            out << "\n";
        }
        return 0;
    } catch (const json::DecodingError& error) {
        err << error.what() << "\n";
    } catch (const CameraProfilesError& error) {
        err << error.what() << "\n";
    }
    // Reached only from the two handlers above.
    return 1;
}

// Constructed during static initialisation, which adds the command to the registry before main
// looks for it.
const Registration registration{{"cst", kUsage, &run}};

} // namespace
} // namespace colour_eval
