// The tables of a score and of a comparison of scores, drawn alike for
// the terminal, Markdown and HTML.
#pragma once

#include <string>
#include <vector>

struct ScoreTable {
    std::string id;                             // the HTML table's id
    std::vector<std::string> head;
    std::vector<bool> leftAligned;              // per column; numbers read from the right
    std::vector<std::vector<std::string>> rows; // as many cells as head
};

// Columns padded to their widest cell, two spaces apart.
std::string tableText(const ScoreTable &table);
// A pipe table; | and line breaks in a cell escaped.
std::string tableMarkdown(const ScoreTable &table);
std::string tableHtml(const ScoreTable &table);

// Text for one Markdown cell or line: | escaped, line breaks as spaces.
std::string markdownCell(const std::string &text);
