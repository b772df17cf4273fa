/*
 * Draws a Table in three ways, as padded text, as Markdown and as HTML, and returns each as one
 * string. The terminal's path first picks the columns to show, then sends the titles, the units
 * and every row through the same line builder, which keeps them aligned. The other two formats
 * walk all columns and each row's cells in stored order, and ignore the terminal's settings such
 * as width, gap, wideOnly and the key column. The table is only read, so one table can be handed
 * to all three.
 */
#include "report/table.h"

#include "report/escape.h"
#include "text.h"

#include <algorithm>

namespace {

// A column the terminal shows, and where its cells come from: the key of
// the row (column < 0) or one of its cells.
struct Shown {
    const TableColumn *column;
    int index;
};

// The result points into the table's columns, so the table must outlive it. With textKeyColumns 3
// and eight columns, the key comes first with index -1, then columns 3 to 7.
std::vector<Shown> shownInText(const Table &t, bool wide)
{
    std::vector<Shown> shown;
    if (t.textKeyColumns > 0)
        shown.push_back({&t.textKey, -1});
    for (size_t c = t.textKeyColumns; c < t.columns.size(); c++)
        if (!t.columns[c].wideOnly || wide)
            shown.push_back({&t.columns[c], static_cast<int>(c)});
    return shown;
}

// One line of the terminal's table, `textOf` giving each shown column's text.
template <typename TextOf> std::string textLine(const std::vector<Shown> &shown, TextOf textOf)
{
    std::string line;
    for (size_t k = 0; k < shown.size(); k++) {
        const TableColumn &col = *shown[k].column;
        if (k > 0)
            line += std::string(col.gap, ' ');
        // Escaping comes before padding, because an escape can be longer than what it replaces and
        // the padding has to count it.
        const std::string text = textCell(textOf(shown[k]));
        line += col.align == ALIGN_LEFT ? padRight(text, col.width) : padLeft(text, col.width);
    }
    return line;
}

// A row needs a cell for every column shown: the index is not checked.
std::string cellOf(const TableRow &row, const Shown &s)
{
    return s.index < 0 ? row.textKey : row.cells[s.index];
}

} // namespace

std::string textTable(const Table &t, bool wide)
{
    const std::vector<Shown> shown = shownInText(t, wide);
    std::string out;
    const std::string &title = t.textTitle.empty() ? t.title : t.textTitle;
    if (!title.empty())
        out += escapeTerminal(title) + "\n";
    // A blank title is still padded to its column's width, so the titles after it keep their
    // place.
    out += textLine(shown, [](const Shown &s) { return s.column->titledInText ? s.column->title : ""; }) + "\n";
    bool units = false;
    // Only shown columns count: a unit on a hidden wideOnly column adds no line.
    for (const Shown &s : shown)
        units |= !s.column->unit.empty();
    if (units) {
        std::string line = textLine(shown, [](const Shown &s) { return s.column->unit; });
        // Columns without a unit at the right end leave only padding, which is cut here.
        line.erase(line.find_last_not_of(' ') + 1);
        out += line + "\n";
    }
    for (size_t r = 0; r < t.rows.size(); r++) {
        out += textLine(shown, [&](const Shown &s) {
            const std::string text = cellOf(t.rows[r], s);
            // Compared with the value of the row above, not with what was written there: a, a, b,
            // a comes out as a, blank, b, a.
            const bool repeated = s.column->onceInText && r > 0 && cellOf(t.rows[r - 1], s) == text;
            return repeated ? std::string() : text;
        });
        out += "\n";
    }
    if (!t.legend.empty())
        out += t.legend + "\n";
    return out;
}

std::string markdownTable(const Table &t)
{
    // The heading and the rule below it grow in the same loop, so they have equally many cells.
    std::string out, head = "|", rule = "|";
    if (!t.title.empty())
        out += "\n### " + markdownCell(t.title) + "\n\n";
    for (const TableColumn &col : t.columns) {
        head += " " + markdownCell(col.unit.empty() ? col.title : col.title + " (" + col.unit + ")") + " |";
        rule += col.align == ALIGN_LEFT ? "---|" : "---:|";
    }
    out += head + "\n" + rule + "\n";
    for (const TableRow &row : t.rows) {
        out += "|";
        for (const std::string &cell : row.cells)
            out += " " + markdownCell(cell) + " |";
        out += "\n";
    }
    if (!t.legend.empty())
        out += "\n" + markdownLine(t.legend) + "\n";
    return out;
}

std::string htmlTable(const Table &t)
{
    std::string out;
    if (!t.title.empty())
        out += "<h2>" + htmlCell(t.title) + "</h2>\n";
    out += "<table id=\"" + htmlCell(t.id) + "\">\n<tr>";
    for (const TableColumn &col : t.columns)
        out += "<th>" + htmlCell(col.unit.empty() ? col.title : col.title + ", " + col.unit) + "</th>";
    out += "</tr>\n";
    for (const TableRow &row : t.rows) {
        out += row.mark.empty() ? "<tr>" : "<tr class=\"" + htmlCell(row.mark) + "\">";
        for (const std::string &cell : row.cells)
            out += "<td>" + htmlCell(cell) + "</td>";
        out += "</tr>\n";
    }
    out += "</table>\n";
    if (!t.legend.empty())
        out += "<p class=\"legend\">" + htmlCell(t.legend) + "</p>\n";
    return out;
}

std::string textCell(const std::string &text)
{
    static const std::string times = "×";
    std::string out = text;
    // "3.10×" becomes "3.10x". The search resumes at at + 1, just past the one-byte x.
    for (size_t at = out.find(times); at != std::string::npos; at = out.find(times, at + 1))
        out.replace(at, times.size(), "x");
    return escapeTerminal(out);
}

std::string markdownCell(const std::string &text)
{
    return escapeMarkdown(text);
}

std::string markdownLine(std::string text)
{
    // Done before the escaping, which would turn a line break into a visible escape.
    std::replace(text.begin(), text.end(), '\n', ' ');
    return escapeMarkdown(text);
}

std::string htmlCell(const std::string &text)
{
    return escapeHtml(text);
}
