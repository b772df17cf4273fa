// Text from a report made safe for what it is written into. Reports come
// from other machines and can hold anything: a CPU name with the terminal's
// escape sequences in it would set its title or clear the screen, and one
// with a '|' or a line break would split a Markdown table. Every text that
// comes from a report, or from the command line, goes through the function
// of the format it goes into; the program's own words need not.
//
// In every format a control character (C0, DEL, and C1,
// U+0080 to U+009F in UTF-8) is shown as a visible escape: "\n", "\r",
// "\t", "\x1b", "\u009b"; so is each of Unicode's format and separator
// characters but the ASCII space (U+202E, which turns the text after it
// right to left, is "\u202e"; U+2028, a line break, "\u2028"; beyond
// U+FFFF, "\U000e0001"), and each byte that is not part of a UTF-8
// character ("\xff"). Everything else is kept as it was.
#pragma once

#include <string>

// For the terminal: the visible escapes, nothing more.
std::string escapeTerminal(const std::string &text);

// For Markdown, in a table cell or running text: the visible escapes, and a
// backslash before each character that could start markup or end the cell
// (\ | * _ ` [ ] ~ < > &), so that raw HTML and links show as text.
std::string escapeMarkdown(const std::string &text);

// For HTML text and attribute values in double quotes: the visible
// escapes but for line breaks and tabs, which HTML shows as spaces, and
// & < > " as entities. A browser shows other control characters as
// nothing and obeys the bidirectional ones, so they are escaped here too.
std::string escapeHtml(const std::string &text);
