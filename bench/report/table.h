// A table of a report, built once and drawn by each format: the terminal's
// text, Markdown and HTML differ only in how they write a heading, a row
// and a cell. Each format writes every cell through one function of its
// own (textCell, markdownCell, htmlCell), the one place it escapes text.
#pragma once

#include <string>
#include <vector>

enum Align { ALIGN_LEFT, ALIGN_RIGHT };

struct TableColumn {
    std::string title;
    std::string unit;           // "" when the title says it
    int width = 0;              // in the terminal, characters; longer cells stick out
    Align align = ALIGN_RIGHT;
    bool wideOnly = false;      // in the terminal only with --wide
    bool titledInText = true;   // false: the terminal leaves the title blank (the rows say it)
    bool onceInText = false;    // the terminal writes a value only where it changes from the row above
    int gap = 1;                // spaces before the column in the terminal
};

struct TableRow {
    std::vector<std::string> cells; // one per column
    std::string textKey;            // the terminal's cell for the key columns (Table::textKeyColumns)
    std::string mark;               // what sets the row apart in HTML ("faster", "slower"), or ""
};

struct Table {
    std::string title;     // the heading; "" when the report writes its own
    std::string textTitle; // the terminal's heading, when it says more than `title`
    std::string id;        // of the HTML table
    std::vector<TableColumn> columns;
    std::vector<TableRow> rows;
    std::string legend;    // what the columns mean, below the table; may be ""
    // The terminal may write the first textKeyColumns columns as one, the
    // textKey column, with each row's textKey in it.
    int textKeyColumns = 0;
    TableColumn textKey;
};

// The table as the terminal shows it: heading, titles, units (when a
// column has one), rows and legend, each line ended by a newline.
std::string textTable(const Table &table, bool wide = false);

// As Markdown: "### heading" after a blank line, the table, and the legend
// as a paragraph.
std::string markdownTable(const Table &table);

// As HTML: <h2> heading, <table> with the table's id, the legend as a
// <p class="legend">.
std::string htmlTable(const Table &table);

// One cell, or one line of text, as each format writes it, escaped as
// report/escape.h says: the terminal shows control characters as visible
// escapes (and writes the times sign as x); Markdown does too, and escapes
// what could start markup or end the cell; HTML escapes its special
// characters.
std::string textCell(const std::string &text);
std::string markdownCell(const std::string &text);
std::string htmlCell(const std::string &text);

// The program's own sentences as one line of Markdown: their line breaks
// are only where the terminal wraps them.
std::string markdownLine(std::string text);
