// Small helpers for writing text: printf into a string, counts in words,
// padding and wrapping that count UTF-8 characters. Imports nothing of the
// bench, so that every room may use it.
#pragma once

#include <string>

// printf into a std::string.
std::string format(const char *pattern, ...) __attribute__((format(printf, 1, 2)));

// "1 frame", "2 frames".
std::string plural(long long count, const char *one, const char *many);

// Characters in text (UTF-8 aware).
int displayWidth(const std::string &text);

// Text padded with spaces to `width` characters (UTF-8 aware), on the
// right or on the left.
std::string padRight(const std::string &text, int width);
std::string padLeft(const std::string &text, int width);

// Text broken into lines of at most `width` characters at spaces, the
// lines after the first indented by `indent` spaces.
std::string wrapText(const std::string &text, int width, int indent);
