/*
 * Converts between bytes and text in groups of three bytes and four characters. encode looks
 * digits up in the alphabet; decode uses the inverse table, built from the same alphabet at
 * compile time, and refuses text that encode would not produce.
 */
#include "platform/defaults/Base64.hpp"

#include <algorithm>
#include <array>

namespace platform::base64 {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kNotBase64 = -1;

constexpr std::array<int, 256> makeReverse()
{
    std::array<int, 256> table{};
    // Zero is the digit of 'A', so characters outside the alphabet need a mark of their own.
    table.fill(kNotBase64);
    for (size_t i = 0; i < kAlphabet.size(); ++i)
        table[std::uint8_t(kAlphabet[i])] = int(i);
    return table;
}
constexpr std::array<int, 256> kReverse = makeReverse();

} // namespace

std::string encode(const std::vector<std::uint8_t>& bytes)
{
    std::string text;
    // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        // Bytes fill 24 bits from the top and absent ones stay zero: the single byte 0x4D gives
        // 0x4D0000, digits 19 and 16, hence "TQ==".
        std::uint32_t group = std::uint32_t(bytes[i]) << 16;
        if (n > 1)
            group |= std::uint32_t(bytes[i + 1]) << 8;
        if (n > 2)
            group |= bytes[i + 2];
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        text += n > 1 ? kAlphabet[(group >> 6) & 63] : '=';
        text += n > 2 ? kAlphabet[group & 63] : '=';
    }
    return text;
}

std::optional<std::vector<std::uint8_t>> decode(std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        // Only the last group may be padded; elsewhere '=' fails the table lookup.
        const size_t padding = last ? size_t(text[i + 3] == '=') + size_t(text[i + 2] == '=') : 0;
        if (padding == 1 && text[i + 2] == '=')
            return std::nullopt; // "x=x=" style padding
        std::uint32_t group = 0;
        for (size_t k = 0; k < 4 - padding; ++k) {
            const int digit = kReverse[std::uint8_t(text[i + k])];
            if (digit == kNotBase64)
                return std::nullopt;
            // "TR==" has digits 19 and 17, which make 0x4D1000; the stray bit under the first byte
            // gets it refused below.
            group |= std::uint32_t(digit) << (18 - 6 * k);
        }
        // The bits below the last byte must be zero, so every byte string has one text.
        if ((padding == 1 && (group & 0xFF) != 0) || (padding == 2 && (group & 0xFFFF) != 0))
            return std::nullopt;
        bytes.push_back(std::uint8_t(group >> 16));
        if (padding < 2)
            bytes.push_back(std::uint8_t(group >> 8));
        if (padding < 1)
            bytes.push_back(std::uint8_t(group));
    }
    return bytes;
}

} // namespace platform::base64
