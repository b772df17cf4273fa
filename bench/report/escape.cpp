/*
 * Rewrites text so that a terminal, a Markdown table or an HTML page shows its special characters
 * as characters. The terminal and Markdown functions share one walk over the UTF-8 characters,
 * which writes control characters and malformed bytes as visible escapes and hands other ASCII
 * characters to a callback; the Markdown callback puts a backslash before markup. The HTML
 * function has its own loop over the bytes and passes control characters and malformed bytes
 * through unchanged.
 */
#include "report/escape.h"

#include <cstdio>
#include <cstring>

namespace {

// The length of the UTF-8 character at text[k], or 0 when the bytes there
// are not one (a stray continuation byte, a sequence cut short, an overlong
// form, a surrogate, beyond U+10FFFF).
size_t characterLength(const std::string &text, size_t k)
{
    const unsigned char c = text[k];
    // 0xc0, 0xc1 and bytes from 0xf5 up begin no valid character, so they get 0 just like a stray
    // continuation byte. 0xe2, for one, announces three bytes.
    const size_t n = c < 0x80 ? 1 : c >= 0xc2 && c < 0xe0 ? 2 : c >= 0xe0 && c < 0xf0 ? 3 : c >= 0xf0 && c < 0xf5 ? 4 : 0;
    // This must come before the reads below: with n bytes announced, text[k + n - 1] has to exist.
    if (n == 0 || k + n > text.size())
        return 0;
    for (size_t j = 1; j < n; j++)
        if ((static_cast<unsigned char>(text[k + j]) & 0xc0) != 0x80)
            return 0;
    // The second byte alone gives away the remaining bad forms: 0xe0 0x80 is overlong, 0xed 0xa0 a
    // surrogate, 0xf4 0x90 beyond U+10FFFF.
    const unsigned char next = text.size() > k + 1 ? text[k + 1] : 0;
    if ((c == 0xe0 && next < 0xa0) || (c == 0xed && next >= 0xa0) || (c == 0xf0 && next < 0x90) ||
        (c == 0xf4 && next >= 0x90))
        return 0;
    return n;
}

std::string hexEscape(const char *prefix, unsigned value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "%s%0*x", prefix, digits, value);
    return text;
}

std::string controlEscape(unsigned char c)
{
    switch (c) {
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    default: return hexEscape("\\x", c, 2);
    }
}

// The text with the visible escapes of the header, each other ASCII
// character written by `plain`.
template <typename Plain>
std::string withVisibleEscapes(const std::string &text, Plain plain)
{
    std::string out;
    for (size_t k = 0; k < text.size();) {
        const unsigned char c = text[k];
        const size_t n = characterLength(text, k);
        if (n == 0) {
            out += hexEscape("\\x", c, 2);
            // Step over one byte, not the length the lead byte announced, so that what follows is
            // judged afresh: 0xe2 then 'A' gives "\xe2A".
            k++;
        } else if (n == 1) {
            if (c < 0x20 || c == 0x7f)
                out += controlEscape(c);
            else
                plain(static_cast<char>(c), &out);
            k++;
        } else {
            const unsigned second = static_cast<unsigned char>(text[k + 1]);
            if (c == 0xc2 && second < 0xa0) // U+0080 to U+009F
                out += hexEscape("\\u", second, 4);
            else
                out.append(text, k, n);
            k += n;
        }
    }
    return out;
}

} // namespace

std::string escapeTerminal(const std::string &text)
{
    return withVisibleEscapes(text, [](char c, std::string *out) { *out += c; });
}

std::string escapeMarkdown(const std::string &text)
{
    return withVisibleEscapes(text, [](char c, std::string *out) {
        // strchr would also find the terminating null, but a null character never gets here: it is
        // below 0x20 and goes to controlEscape.
        if (std::strchr("\\|*_`[]~<>&", c) != nullptr)
            *out += '\\';
        *out += c;
    });
}

std::string escapeHtml(const std::string &text)
{
    std::string out;
    for (char c : text) {
        // One pass over the input, so the '&' of an entity just written is not escaped again.
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}
