// The .cube reader. Files come from anywhere: every line is scanned once, nothing is kept but the
// data rows, and at most maxSize^3 rows are stored whatever the file claims.

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

#include "core/model/CubeLUT.hpp"

namespace {

constexpr const char* k1DMessage = "This is a 1D LUT. Quorin Pro loads 3D .cube LUTs.";
constexpr const char* kSizeMessage = "No LUT_3D_SIZE between 2 and 129: not a 3D .cube LUT.";
constexpr const char* kValuesMessage = "The LUT has values or a domain that cannot be used.";
constexpr size_t kMaxStoredRows = size_t(CubeLUT::maxSize * CubeLUT::maxSize * CubeLUT::maxSize);
constexpr size_t kMaxTokens = 4;
// The longest keyword read ("LUT_3D_INPUT_RANGE"); a longer first token names none and is not copied.
constexpr size_t kLongestKeyword = 18;

// Length of the line break that starts at i, or 0: LF, CR, VT, FF, U+0085, U+2028, U+2029.
size_t lineBreakAt(std::string_view text, size_t i)
{
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n' || c == '\r' || c == '\v' || c == '\f')
        return 1;
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85)
        return 2;
    if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80) {
        const unsigned char d = static_cast<unsigned char>(text[i + 2]);
        if (d == 0xA8 || d == 0xA9)
            return 3;
    }
    return 0;
}

// Length of the horizontal whitespace character at the start or the end of s, or 0: space, tab
// and the other space separators.
size_t spaceLength(std::string_view s, bool atEnd)
{
    if (s.empty())
        return 0;
    const char edge = atEnd ? s.back() : s.front();
    if (edge == ' ' || edge == '\t')
        return 1;
    static constexpr std::array<std::string_view, 17> wide{
        "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83",
        "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89",
        "\xE2\x80\x8A", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80", "\t",
    };
    for (const std::string_view w : wide)
        if (atEnd ? s.ends_with(w) : s.starts_with(w))
            return w.size();
    return 0;
}

std::string_view trimmed(std::string_view s)
{
    while (const size_t n = spaceLength(s, false))
        s.remove_prefix(n);
    while (const size_t n = spaceLength(s, true))
        s.remove_suffix(n);
    return s;
}

// Whether an unsigned number that does not fit a double is too large (rather than too small):
// the order of its first significant digit plus its exponent, in binary places for hexadecimal
// (four per digit, against an exponent of two).
bool overflows(std::string_view token, bool hex)
{
    const size_t mark = token.find_first_of(hex ? "pP" : "eE");
    const std::string_view mantissa = token.substr(0, mark);
    const size_t point = std::min(mantissa.find('.'), mantissa.size());
    const size_t first = mantissa.find_first_not_of("0.");
    if (first == std::string_view::npos)
        return false;
    std::int64_t order = first < point ? std::int64_t(point - first) : -std::int64_t(first - point);
    if (hex)
        order *= 4;
    if (mark != std::string_view::npos) {
        std::string_view exponent = token.substr(mark + 1);
        const bool negativeExponent = exponent.starts_with('-');
        if (exponent.starts_with('+') || exponent.starts_with('-'))
            exponent.remove_prefix(1);
        std::int64_t e = 0;
        const auto [end, error] = std::from_chars(exponent.data(), exponent.data() + exponent.size(), e);
        (void)end;
        constexpr std::int64_t kFarBeyond = std::int64_t(1) << 40;
        if (error == std::errc::result_out_of_range || e > kFarBeyond)
            return !negativeExponent;
        order += negativeExponent ? -e : e;
    }
    return order > 0;
}

// A whole token in decimal or hexadecimal notation with an optional sign and exponent; inf and
// nan count as numbers here and are refused later.
std::optional<double> number(std::string_view token)
{
    bool negative = false;
    if (!token.empty() && (token.front() == '+' || token.front() == '-')) {
        negative = token.front() == '-';
        token.remove_prefix(1);
    }
    if (token.empty() || token.front() == '+' || token.front() == '-')
        return std::nullopt;
    std::chars_format format = std::chars_format::general;
    if (token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
        token.remove_prefix(2);
        format = std::chars_format::hex;
        if (token.front() == '+' || token.front() == '-')
            return std::nullopt;
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value, format);
    if (end != token.data() + token.size())
        return std::nullopt;
    // Magnitudes beyond a double are numbers too: an infinity or a zero, judged later.
    if (error == std::errc::result_out_of_range)
        value = overflows(token, format == std::chars_format::hex) ? HUGE_VAL : 0.0;
    else if (error != std::errc())
        return std::nullopt;
    return negative ? -value : value;
}

struct Line {
    std::array<std::string_view, kMaxTokens> tokens{};
    size_t tokenCount = 0;
    std::array<double, kMaxTokens> numbers{};
    size_t numberCount = 0;
    std::string keyword;
};

// Splits at spaces and tabs; only the first few tokens matter to any rule, the rest are counted.
Line tokenise(std::string_view text)
{
    Line line;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        if (i == text.size())
            break;
        const size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t')
            ++i;
        const std::string_view token = text.substr(start, i - start);
        if (line.tokenCount < kMaxTokens)
            line.tokens[line.tokenCount] = token;
        ++line.tokenCount;
        if (const auto value = number(token)) {
            if (line.numberCount < kMaxTokens)
                line.numbers[line.numberCount] = *value;
            ++line.numberCount;
        }
    }
    if (line.tokenCount > 0 && line.tokens[0].size() <= kLongestKeyword) {
        for (const char c : line.tokens[0])
            line.keyword.push_back(c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c);
    }
    return line;
}

// The size of a size line: the first number truncated toward zero, 0 without one, none when it
// does not fit a 64-bit integer.
std::optional<std::int64_t> sizeOf(const Line& line)
{
    if (line.numberCount == 0)
        return 0;
    const double value = std::trunc(line.numbers[0]);
    if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0))
        return std::nullopt;
    return std::int64_t(value);
}

bool isDataRow(const Line& line) { return line.tokenCount == 3 && line.numberCount == 3; }

} // namespace

CubeLUT CubeLUT::parse(std::string_view text)
{
    // A byte-order mark is not part of the first line.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);

    std::optional<std::int64_t> size = 0;
    Vec3 domainMin{0.0, 0.0, 0.0};
    Vec3 domainMax{1.0, 1.0, 1.0};
    std::vector<float> values;
    std::uint64_t rows = 0;

    size_t start = 0;
    for (size_t i = 0; i <= text.size();) {
        const size_t breakLength = i < text.size() ? lineBreakAt(text, i) : 1;
        if (breakLength == 0) {
            ++i;
            continue;
        }
        const std::string_view content = trimmed(text.substr(start, i - start));
        i += breakLength;
        start = i;
        if (content.empty() || content.front() == '#')
            continue;

        const Line line = tokenise(content);
        if (line.keyword == "LUT_3D_SIZE") {
            size = sizeOf(line);
        } else if (line.keyword == "LUT_1D_SIZE") {
            throw ParseError(k1DMessage);
        } else if (line.keyword == "DOMAIN_MIN" && line.numberCount == 3) {
            domainMin = {line.numbers[0], line.numbers[1], line.numbers[2]};
        } else if (line.keyword == "DOMAIN_MAX" && line.numberCount == 3) {
            domainMax = {line.numbers[0], line.numbers[1], line.numbers[2]};
        } else if (line.keyword == "LUT_3D_INPUT_RANGE" && line.numberCount == 2) {
            domainMin = Vec3::splat(line.numbers[0]);
            domainMax = Vec3::splat(line.numbers[1]);
        } else if (isDataRow(line)) {
            if (rows == 0 && size && *size >= minSize && *size <= maxSize)
                values.reserve(size_t(*size * *size * *size) * 3);
            if (rows < kMaxStoredRows) {
                for (size_t c = 0; c < 3; ++c)
                    values.push_back(float(line.numbers[c]));
            }
            ++rows;
        }
    }

    if (!size || *size < minSize || *size > maxSize)
        throw ParseError(kSizeMessage);
    const std::uint64_t expected = std::uint64_t(*size * *size * *size);
    if (rows != expected)
        throw ParseError("The LUT says " + std::to_string(*size) + "³ but has " + std::to_string(rows) + " rows.");
    const bool finite = std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
    bool domainUsable = true;
    for (size_t c = 0; c < 3; ++c)
        domainUsable =
            domainUsable && std::isfinite(domainMin[c]) && std::isfinite(domainMax[c]) && domainMax[c] > domainMin[c];
    if (!finite || !domainUsable)
        throw ParseError(kValuesMessage);
    return CubeLUT(int(*size), domainMin, domainMax, std::move(values));
}
