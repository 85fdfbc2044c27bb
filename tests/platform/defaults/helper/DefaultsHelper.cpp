// defaults_helper write-all <domain>          store every sample value; exit 0 when all were stored
// defaults_helper check-all <domain>          exit 0 when the domain holds exactly the samples
// defaults_helper write-many <domain> <prefix> <count>   store <prefix>0.. as integers, one write each
// defaults_helper rewrite <domain> <count>    store "Payload" <count> times, each a long run of one letter

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "tests/platform/defaults/DefaultsSamples.hpp"

namespace {

int number(std::string_view text)
{
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const std::string_view command = argv[1];
    platform::Defaults defaults(argv[2]);
    if (command == "write-all") {
        for (const auto& [key, value] : defaults_samples::everyKind())
            if (!defaults.set(key, value))
                return 1;
        return 0;
    }
    if (command == "check-all")
        return defaults.persistentDomain() == defaults_samples::everyKind() ? 0 : 1;
    if (command == "write-many" && argc == 5) {
        for (int i = 0; i < number(argv[4]); ++i)
            if (!defaults.set(std::string(argv[3]) + std::to_string(i), i))
                return 1;
        return 0;
    }
    if (command == "rewrite" && argc == 4) {
        for (int i = 0; i < number(argv[3]); ++i)
            if (!defaults.set("Payload", std::string(100000, char('a' + i % 26))))
                return 1;
        return 0;
    }
    return 2;
}
