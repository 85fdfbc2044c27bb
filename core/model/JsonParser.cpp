/*
 * Turns JSON text into a Value by recursive descent: the grammar rules are methods that share one
 * cursor, m_p, move it past what they accept and return false at the first error. A failure
 * travels up through the callers and ends as an empty optional, so a half-filled Value is not
 * handed out. Nesting depth is passed down as an argument and checked on entering an object or
 * array. Elements of the streamed array leave through the sink as they are completed, so those
 * delivered before a later syntax error have already reached it.
 */
#include "core/model/JsonParser.hpp"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <locale.h>

#include "core/model/HexDigit.hpp"
#include "core/model/Utf8.hpp"

namespace json::detail {

namespace {

// The four blanks JSON allows; std::isspace would also take vertical tab and form feed and depends
// on the locale.
bool isWhitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The range picks the length, and each byte after the first carries six bits: 0x20AC takes the
// three-byte branch and gives E2 82 AC. Surrogates are not tested here because unicodeEscape() has
// already combined or rejected them.
void appendUtf8(std::string& out, std::uint32_t codepoint)
{
    if (codepoint < 0x80) {
        out.push_back(char(codepoint));
    } else if (codepoint < 0x800) {
        out.push_back(char(0xC0 | (codepoint >> 6)));
        out.push_back(char(0x80 | (codepoint & 0x3F)));
    } else if (codepoint < 0x10000) {
        out.push_back(char(0xE0 | (codepoint >> 12)));
        out.push_back(char(0x80 | ((codepoint >> 6) & 0x3F)));
        out.push_back(char(0x80 | (codepoint & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (codepoint >> 18)));
        out.push_back(char(0x80 | ((codepoint >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((codepoint >> 6) & 0x3F)));
        out.push_back(char(0x80 | (codepoint & 0x3F)));
    }
}

// Numbers whose double is out of from_chars' range: strtod in the C locale gives what the
// process-locale-independent reading gives (zero or a subnormal on underflow, infinity on overflow).
double outOfRangeDouble(const char* first, const char* last)
{
    // Created on first use and kept for the rest of the process, so later calls pay nothing for
    // it.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    // strtod_l reads up to a terminator, which a view into the text does not promise, hence the
    // copy.
    const std::string token(first, last);
    return strtod_l(token.c_str(), nullptr, cLocale);
}

class Parser {
public:
    Parser(std::string_view text, size_t maxDepth, std::string_view streamedKey, ElementSink* sink)
        : m_p(text.data()), m_end(text.data() + text.size()), m_maxDepth(maxDepth), m_streamedKey(streamedKey),
          m_sink(sink)
    {
    }

    // The root is read at depth 0 and each container adds one, so a maxDepth of 1 admits [1] but
    // not [[1]], and 0 admits scalars only. Empty text fails in value().
    std::optional<Value> document()
    {
        if (!skipByteOrderMark())
            return std::nullopt;
        Value root;
        skipWhitespace();
        if (!value(root, 0))
            return std::nullopt;
        // Only whitespace may follow the root; a second value makes the whole text fail.
        skipWhitespace();
        if (m_p != m_end)
            return std::nullopt;
        return root;
    }

private:
    // A lead byte 0xEF must begin the whole mark.
    bool skipByteOrderMark()
    {
        if (m_p == m_end || static_cast<unsigned char>(*m_p) != 0xEF)
            return true;
        // The length is tested first so that m_p[1] and m_p[2] stay inside the text.
        if (m_end - m_p < 3 || static_cast<unsigned char>(m_p[1]) != 0xBB || static_cast<unsigned char>(m_p[2]) != 0xBF)
            return false;
        m_p += 3;
        return true;
    }

    void skipWhitespace()
    {
        while (m_p != m_end && isWhitespace(*m_p))
            ++m_p;
    }

    bool consume(char c)
    {
        if (m_p == m_end || *m_p != c)
            return false;
        ++m_p;
        return true;
    }

    // The length test must precede memcmp, which would otherwise read past m_end. What follows the
    // word is left to the caller: in truex, the x fails the next test for a comma, a bracket or
    // the end.
    bool literal(std::string_view word)
    {
        if (size_t(m_end - m_p) < word.size() || std::memcmp(m_p, word.data(), word.size()) != 0)
            return false;
        m_p += word.size();
        return true;
    }

    // Callers skip whitespace first, so one character selects the rule. Anything unrecognised goes
    // to number(), which rejects it; that is how the bracket in [1,] fails.
    bool value(Value& out, size_t depth)
    {
        if (m_p == m_end)
            return false;
        switch (*m_p) {
        case '{': return object(out, depth + 1);
        case '[': return array(out, depth + 1);
        case '"': {
            std::string text;
            if (!string(text))
                return false;
            out = std::move(text);
            return true;
        }
        // The value is set before the word is checked; on a mismatch the whole parse fails and the
        // value is dropped with it.
        case 't': out = true; return literal("true");
        case 'f': out = false; return literal("false");
        case 'n': out = nullptr; return literal("null");
        default: return number(out);
        }
    }

    bool object(Value& out, size_t depth)
    {
        if (depth > m_maxDepth)
            return false;
        ++m_p;
        out = Value::object();
        auto& members = out.get_ref<Value::object_t&>();
        skipWhitespace();
        if (consume('}'))
            return true;
        std::string key;
        for (;;) {
            key.clear();
            // string() relies on this test for the opening quote. It also runs after a comma, so a
            // trailing comma before the closing brace is an error.
            if (m_p == m_end || *m_p != '"' || !string(key))
                return false;
            skipWhitespace();
            if (!consume(':'))
                return false;
            skipWhitespace();
            // Keys come sorted in our own files, so the end is the right hint.
            const bool streamed = m_sink && depth == 1 && key == m_streamedKey;
            // A wrong hint costs only time. For a key already present the existing slot comes back
            // and is overwritten, so the last duplicate wins. The slot stays valid during the
            // nested parse because map nodes do not move.
            Value& slot = members.try_emplace(members.end(), key)->second;
            if (!(streamed ? streamedValue(slot, depth) : value(slot, depth)))
                return false;
            skipWhitespace();
            if (consume('}'))
                return true;
            if (!consume(','))
                return false;
            skipWhitespace();
        }
    }

    bool array(Value& out, size_t depth)
    {
        if (depth > m_maxDepth)
            return false;
        ++m_p;
        out = Value::array();
        auto& elements = out.get_ref<Value::array_t&>();
        // Each reference from emplace_back is used only until its element is parsed, since the
        // next emplace_back may move the storage.
        return elementsOf(
            depth, [&elements]() -> Value& { return elements.emplace_back(); }, [] {});
    }

    // The value under the streamed key: an array's elements go to the sink one by one.
    bool streamedValue(Value& slot, size_t depth)
    {
        // Comes before the type test, so a repeated key discards earlier elements even when its
        // new value is no array. With "a" streamed, {"a":[1,2],"a":[3]} gives restart, 1, 2,
        // restart, 3.
        m_sink->restart();
        if (m_p == m_end || *m_p != '[')
            return value(slot, depth);
        // The same limit as in array(), which this path bypasses.
        if (depth + 1 > m_maxDepth)
            return false;
        ++m_p;
        slot = Value::array();
        // One Value serves all elements; it is reset to null before each parse because the sink
        // may have moved its content away.
        Value element;
        return elementsOf(
            depth + 1, [&element]() -> Value& { return element = Value(); },
            [this, &element] { m_sink->element(std::move(element)); });
    }

    // After '[': the elements up to ']', each parsed into next() and then announced by done().
    template<class Next, class Done> bool elementsOf(size_t depth, Next next, Done done)
    {
        skipWhitespace();
        if (consume(']'))
            return true;
        for (;;) {
            if (!value(next(), depth))
                return false;
            done();
            skipWhitespace();
            if (consume(']'))
                return true;
            if (!consume(','))
                return false;
            skipWhitespace();
        }
    }

    // After an opening quote has been seen at m_p.
    bool string(std::string& out)
    {
        ++m_p;
        // Start of the bytes not yet copied. They are appended in one piece at the closing quote
        // or before an escape, instead of byte by byte.
        const char* run = m_p;
        while (m_p != m_end) {
            const unsigned char c = static_cast<unsigned char>(*m_p);
            if (c == '"') {
                out.append(run, m_p);
                ++m_p;
                return true;
            }
            if (c == '\\') {
                out.append(run, m_p);
                if (!escape(out))
                    return false;
                run = m_p;
            } else if (c < 0x20) {
                return false;
            } else if (c < 0x80) {
                ++m_p;
            } else {
                // A length of 0 marks a malformed sequence and rejects the text. An accepted
                // sequence is stepped over whole and stays in the run.
                const size_t length = utf8::sequenceLength(std::string_view(m_p, size_t(m_end - m_p)), 0);
                if (length == 0)
                    return false;
                m_p += length;
            }
        }
        return false;
    }

    // After a backslash at m_p.
    bool escape(std::string& out)
    {
        ++m_p;
        if (m_p == m_end)
            return false;
        const char c = *m_p++;
        switch (c) {
        case '"': out.push_back('"'); return true;
        case '\\': out.push_back('\\'); return true;
        case '/': out.push_back('/'); return true;
        case 'b': out.push_back('\b'); return true;
        case 'f': out.push_back('\f'); return true;
        case 'n': out.push_back('\n'); return true;
        case 'r': out.push_back('\r'); return true;
        case 't': out.push_back('\t'); return true;
        case 'u': return unicodeEscape(out);
        default: return false;
        }
    }

    // Four hex digits at m_p, or -1.
    int codeUnit()
    {
        if (m_end - m_p < 4)
            return -1;
        int unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hex_digit::value(m_p[i]);
            if (digit < 0)
                return -1;
            // The digits 00e9 build up as 0, 0, 14, 233.
            unit = unit * 16 + digit;
        }
        m_p += 4;
        return unit;
    }

    // After "\u": one code unit, or a high and a low surrogate.
    bool unicodeEscape(std::string& out)
    {
        const int first = codeUnit();
        if (first < 0)
            return false;
        std::uint32_t codepoint = std::uint32_t(first);
        if (first >= 0xD800 && first <= 0xDBFF) {
            if (!(consume('\\') && consume('u')))
                return false;
            // A failed read gives -1, which the range test below rejects together with units that
            // are not low surrogates.
            const int second = codeUnit();
            if (second < 0xDC00 || second > 0xDFFF)
                return false;
            // Each surrogate carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            codepoint = 0x10000 + ((std::uint32_t(first) - 0xD800) << 10) + (std::uint32_t(second) - 0xDC00);
        } else if (first >= 0xDC00 && first <= 0xDFFF) {
            return false;
        }
        appendUtf8(out, codepoint);
        return true;
    }

    bool digits()
    {
        if (m_p == m_end || !isDigit(*m_p))
            return false;
        while (m_p != m_end && isDigit(*m_p))
            ++m_p;
        return true;
    }

    // Checks the grammar first and converts afterwards, because from_chars alone would accept
    // forms such as 01 or 1. that JSON forbids.
    bool number(Value& out)
    {
        const char* first = m_p;
        const bool negative = consume('-');
        if (m_p == m_end || !isDigit(*m_p))
            return false;
        if (*m_p == '0') {
            ++m_p;
            if (m_p != m_end && isDigit(*m_p)) // a leading zero ends the number; a second one cannot follow
                return false;
        } else {
            digits();
        }
        bool integral = true;
        if (consume('.')) {
            integral = false;
            if (!digits())
                return false;
        }
        if (m_p != m_end && (*m_p == 'e' || *m_p == 'E')) {
            ++m_p;
            integral = false;
            if (!consume('+'))
                consume('-');
            if (!digits())
                return false;
        }
        // On failure m_p has not moved, so the same characters are read again as a double:
        // 18446744073709551616, one past the unsigned range, becomes about 1.8446744073709552e19.
        if (integral && integralNumber(out, first, negative))
            return true;
        double result = 0.0;
        const auto [end, error] = std::from_chars(first, m_p, result);
        if (error == std::errc::result_out_of_range)
            result = outOfRangeDouble(first, m_p);
        else if (error != std::errc() || end != m_p)
            return false;
        // 1e400 has become infinity and fails the text, while 1e-400 has become zero and is kept.
        if (!std::isfinite(result))
            return false;
        out = result;
        return true;
    }

    // Integers within 64 bits keep their exact value; others fall back to a double.
    bool integralNumber(Value& out, const char* first, bool negative)
    {
        if (negative) {
            std::int64_t result = 0;
            const auto [end, error] = std::from_chars(first, m_p, result);
            if (error != std::errc() || end != m_p)
                return false;
            out = result;
        } else {
            // Numbers without a minus sign are stored as unsigned, so 5 and -5 end up with
            // different Value types.
            std::uint64_t result = 0;
            const auto [end, error] = std::from_chars(first, m_p, result);
            if (error != std::errc() || end != m_p)
                return false;
            out = result;
        }
        return true;
    }

    // The next unread character. The text is not copied, so it must outlive the parser, as must
    // the characters behind m_streamedKey.
    const char* m_p;
    const char* m_end;
    size_t m_maxDepth;
    std::string_view m_streamedKey;
    // Not owned; null turns streaming off.
    ElementSink* m_sink;
};

} // namespace

std::optional<Value> parseText(std::string_view text, size_t maxDepth, std::string_view streamedKey, ElementSink* sink)
{
    return Parser(text, maxDepth, streamedKey, sink).document();
}

} // namespace json::detail
