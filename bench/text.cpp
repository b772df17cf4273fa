/*
 * Builds strings for reports, with widths measured in characters instead of bytes. Padding and
 * wrapping both rely on displayWidth, so accented text lines up with plain text.
 */
#include "text.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

// Sized to the text: a fixed buffer would cut long file names and kernel
// lists short without a word.
std::string format(const char *pattern, ...)
{
    // The measuring pass uses up `args`, so the writing pass needs its own copy.
    va_list args, again;
    va_start(args, pattern);
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, pattern, args);
    va_end(args);
    // vsnprintf returns a negative length on an error, which gives an empty string here.
    std::string text(length > 0 ? length : 0, '\0');
    if (length > 0)
        std::vsnprintf(text.data(), text.size() + 1, pattern, again);
    va_end(again);
    return text;
}

std::string plural(long long count, const char *one, const char *many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// An é is the bytes c3 a9; a9 is a continuation byte, so the count is 1.
int displayWidth(const std::string &text)
{
    int n = 0;
    for (unsigned char c : text)
        n += (c & 0xc0) != 0x80; // count the first byte of each UTF-8 character
    return n;
}

// Text already wider than `width` comes back whole; the max keeps a negative count from turning
// into a huge size.
std::string padRight(const std::string &text, int width)
{
    return text + std::string(std::max(0, width - displayWidth(text)), ' ');
}

std::string padLeft(const std::string &text, int width)
{
    return std::string(std::max(0, width - displayWidth(text)), ' ') + text;
}

std::string wrapText(const std::string &text, int width, int indent)
{
    std::string out, line;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string word = text.substr(start, end - start);
        // At width 5 and indent 2, "aa bb cc" becomes "aa bb" and "  cc". Words are never split,
        // so one longer than the width overruns its line.
        if (!line.empty() && displayWidth(line) + 1 + displayWidth(word) > width) {
            out += line + "\n";
            line = std::string(indent, ' ') + word;
        } else {
            line += (line.empty() ? "" : " ") + word;
        }
        start = end + 1;
    }
    return out + line;
}
