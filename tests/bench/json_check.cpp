/*
 * Walks the text by recursive descent with one position that only moves forward; nothing is built
 * or converted. value() picks a rule from the next character, and sequence() calls value() again
 * for each element, so nesting becomes call depth. A rule that fails returns false, its callers
 * pass that up at once, and the first message recorded is what jsonProblem() returns.
 */
#include "json_check.h"

#include <cctype>
#include <cstring>

namespace {

struct Parser {
    explicit Parser(const std::string &text) : s(text) {}

    // A reference, not a copy: the text must outlive the parser.
    const std::string &s;
    size_t i = 0;
    std::string problem;

    bool fail(const char *what)
    {
        // The first failure wins. A bad escape in a key is reported as such, although sequence()
        // then calls fail("key expected") on its way out.
        if (problem.empty())
            problem = std::string(what) + " at offset " + std::to_string(i);
        return false;
    }
    void space()
    {
        while (i < s.size() && std::strchr(" \t\r\n", s[i]))
            i++;
    }
    bool literal(const char *word)
    {
        const size_t n = std::strlen(word);
        // compare() cuts the range at the end of the text, so "tru" differs from "true" and
        // nothing past the end is read.
        if (s.compare(i, n, word) != 0)
            return fail("unknown word");
        i += n;
        return true;
    }
    bool string()
    {
        i++; // opening quote
        while (i < s.size() && s[i] != '"') {
            const unsigned char c = static_cast<unsigned char>(s[i]);
            if (c < 0x20)
                return fail("control character in a string");
            if (c == '\\') {
                i++;
                if (i >= s.size())
                    break;
                if (s[i] == 'u') {
                    for (int k = 1; k <= 4; k++)
                        if (i + k >= s.size() || !std::isxdigit(static_cast<unsigned char>(s[i + k])))
                            return fail("bad \\u escape");
                    // Leaves i on the last hex digit; the i++ shared with the other characters
                    // steps past it, as it does for a one-letter escape.
                    i += 4;
                } else if (!std::strchr("\"\\/bfnrt", s[i])) {
                    return fail("bad escape");
                }
            }
            i++;
        }
        if (i >= s.size())
            return fail("unterminated string");
        i++;
        return true;
    }
    bool digits()
    {
        const size_t start = i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
            i++;
        return i > start || fail("digit expected");
    }
    bool number()
    {
        if (s[i] == '-')
            i++;
        // A leading zero stands alone. In "01" the number ends after the 0, and the caller then
        // refuses the 1 as text where a comma, a closing bracket or the end should be.
        if (i < s.size() && s[i] == '0')
            i++;
        else if (!digits())
            return false;
        if (i < s.size() && s[i] == '.') {
            i++;
            if (!digits())
                return false;
        }
        if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
            i++;
            if (i < s.size() && (s[i] == '+' || s[i] == '-'))
                i++;
            if (!digits())
                return false;
        }
        return true;
    }
    bool sequence(char close, bool keyed)
    {
        i++;
        space();
        if (i < s.size() && s[i] == close) {
            i++;
            return true;
        }
        for (;;) {
            space();
            if (keyed) {
                if (i >= s.size() || s[i] != '"' || !string())
                    return fail("key expected");
                space();
                if (i >= s.size() || s[i] != ':')
                    return fail("':' expected");
                i++;
            }
            if (!value())
                return false;
            space();
            if (i < s.size() && s[i] == ',') {
                // Back to the top, where another element is required: "[1,]" fails with "value
                // expected" at the bracket, because only an empty container may close at once.
                i++;
                continue;
            }
            if (i < s.size() && s[i] == close) {
                i++;
                return true;
            }
            return fail("',' or end of container expected");
        }
    }
    bool value()
    {
        space();
        if (i >= s.size())
            return fail("value expected");
        switch (s[i]) {
        case '{':
            return sequence('}', true);
        case '[':
            return sequence(']', false);
        case '"':
            return string();
        case 't':
            return literal("true");
        case 'f':
            return literal("false");
        case 'n':
            return literal("null");
        default:
            if (s[i] == '-' || std::isdigit(static_cast<unsigned char>(s[i])))
                return number();
            return fail("value expected");
        }
    }
};

} // namespace

std::string jsonProblem(const std::string &text)
{
    Parser p(text);
    if (p.value()) {
        p.space();
        // Only asked after a value was read whole, so this message cannot hide an earlier one.
        if (p.i != text.size())
            p.fail("text after the document");
    }
    return p.problem;
}
