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

// Unicode's format characters (category Cf: the bidirectional controls
// such as U+202E, zero-width characters, the byte order mark, tags) and its
// separators other than the ASCII space (Zs, Zl U+2028, Zp U+2029), as of
// Unicode 15.1: shown raw they reorder or break the line around them, or
// hide in it.
struct Range {
    unsigned first, last;
};
constexpr Range INVISIBLE[] = {
    {0x00a0, 0x00a0},   {0x00ad, 0x00ad},   {0x0600, 0x0605},   {0x061c, 0x061c},   {0x06dd, 0x06dd},
    {0x070f, 0x070f},   {0x0890, 0x0891},   {0x08e2, 0x08e2},   {0x1680, 0x1680},   {0x180e, 0x180e},
    {0x2000, 0x200f},   {0x2028, 0x202f},   {0x205f, 0x2064},   {0x2066, 0x206f},   {0x3000, 0x3000},
    {0xfeff, 0xfeff},   {0xfff9, 0xfffb},   {0x110bd, 0x110bd}, {0x110cd, 0x110cd}, {0x13430, 0x1343f},
    {0x1bca0, 0x1bca3}, {0x1d173, 0x1d17a}, {0xe0001, 0xe0001}, {0xe0020, 0xe007f},
};

bool isInvisible(unsigned codePoint)
{
    for (const Range &r : INVISIBLE)
        if (codePoint >= r.first && codePoint <= r.last)
            return true;
    return false;
}

// The code point of the valid UTF-8 character of n bytes at text[k].
unsigned codePointAt(const std::string &text, size_t k, size_t n)
{
    static const unsigned LEAD_MASK[] = {0, 0x7f, 0x1f, 0x0f, 0x07};
    unsigned cp = static_cast<unsigned char>(text[k]) & LEAD_MASK[n];
    for (size_t j = 1; j < n; j++)
        cp = cp << 6 | (static_cast<unsigned char>(text[k + j]) & 0x3f);
    return cp;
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
// character written by `plain`; with `spaces`, line breaks and tabs too.
template <typename Plain>
std::string withVisibleEscapes(const std::string &text, Plain plain, bool spaces = false)
{
    std::string out;
    for (size_t k = 0; k < text.size();) {
        const unsigned char c = text[k];
        const size_t n = characterLength(text, k);
        if (n == 0) {
            out += hexEscape("\\x", c, 2);
            k++;
        } else if (n == 1) {
            const bool space = c == '\n' || c == '\r' || c == '\t';
            if ((c < 0x20 && !(spaces && space)) || c == 0x7f)
                out += controlEscape(c);
            else
                plain(static_cast<char>(c), &out);
            k++;
        } else {
            const unsigned cp = codePointAt(text, k, n);
            if (cp < 0xa0 || isInvisible(cp)) // C1 (U+0080 to U+009F), or the characters above
                out += cp > 0xffff ? hexEscape("\\U", cp, 8) : hexEscape("\\u", cp, 4);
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
    return withVisibleEscapes(text, [](char c, std::string *out) {
        switch (c) {
        case '&': *out += "&amp;"; break;
        case '<': *out += "&lt;"; break;
        case '>': *out += "&gt;"; break;
        case '"': *out += "&quot;"; break;
        default: *out += c;
        }
    }, true);
}
